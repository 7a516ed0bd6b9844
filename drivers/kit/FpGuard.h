#pragma once
// Masks every floating-point exception for its lifetime and puts the caller's environment back
// afterwards, so that the hardware access library never traps whatever the host unmasked.
#include <fenv.h>

namespace driverkit {

class FpGuard {
public:
  FpGuard() noexcept {
    fegetenv(&saved_);
    fedisableexcept(FE_ALL_EXCEPT);
  }
  ~FpGuard() { fesetenv(&saved_); }
  FpGuard(const FpGuard&) = delete;
  FpGuard& operator=(const FpGuard&) = delete;

private:
  fenv_t saved_;
};

}  // namespace driverkit
