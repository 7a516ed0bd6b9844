#pragma once
// Input validators; the table grid checks typed numbers with TRealValidator.
#include <cstdint>
#include <string>

#include "platform/rtl/Object.h"

class TValidator : public TObject {
public:
  TValidator() = default;
  uint16_t Status = 0;
  uint16_t Options = 0;
  virtual void Error() {}
  // Whether the text typed so far is acceptable.
  virtual bool IsValidInput(std::string& S) { (void)S; return true; }
  // Whether the finished text is valid.
  virtual bool IsValid(const std::string& S) { (void)S; return true; }
};

class TRealValidator : public TValidator {
public:
  void Error() override;
  bool IsValidInput(std::string& S) override;
  bool IsValid(const std::string& S) override;
};
