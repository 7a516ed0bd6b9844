#pragma once
// The shell's services as the tests install them.
#include <functional>
#include <utility>

#include "foundation/services/MainWindowServices.h"

namespace harness {

// Changes some members of the installed services and installs the result.
inline void ChangeServices(const std::function<void(TShellServices&)>& Change) {
  TShellServices services = *ShellServices();
  Change(services);
  InstallShellServices(std::move(services));
}

}  // namespace harness
