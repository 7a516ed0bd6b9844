#pragma once
// While it lives, the texts of the exceptions handed to the window system's handler; the services
// before it come back after it.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/WinServices.h"

class ReportedExceptions {
public:
  ReportedExceptions() : previous_(platform::WinServices()) {
    platform::ChangeWinServices([this](platform::TWinServices& services) {
      services.Exceptions = [this](std::exception_ptr e) { Texts.push_back(platform::ExceptionText(e)); };
    });
  }
  ~ReportedExceptions() { platform::InstallWinServices(*previous_); }
  ReportedExceptions(const ReportedExceptions&) = delete;
  ReportedExceptions& operator=(const ReportedExceptions&) = delete;

  std::vector<std::string> Texts;

private:
  std::shared_ptr<const platform::TWinServices> previous_;
};
