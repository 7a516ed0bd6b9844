#pragma once
// The record handed to every conversion: 68 words P0..P67, each an integer or a float by its
// place; rewritten before every conversion.
#include <cstdint>

namespace bexil {

struct ConversionParameters {
  std::uint32_t P[68];
};
static_assert(sizeof(ConversionParameters) == 272);

}  // namespace bexil
