#pragma once
// The library's texts are UTF-16 at its interface and in its records, UTF-8 towards the platform.
#include <string>
#include <string_view>

namespace bexil {

// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// A zero-terminated UTF-16 text of at most `limit` characters; false (and `out` empty) for a
// null pointer or a longer text.
bool ReadWideText(const char16_t* text, std::size_t limit, std::u16string& out);

}  // namespace bexil
