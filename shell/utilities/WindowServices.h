#pragma once
// What the shell's dialogs and notices need of the main window above them, one member per
// service. The main window changes its own members of the installed record while it lives, a
// test installs its own; an empty member is a service that is not there, and the function that
// calls it answers as its comment says. A new service is one member here and one function that
// calls it.
#include <functional>
#include <memory>
#include <string>

class TBitmap;

namespace shell {

struct TWindowServices {
  // What a driver notice with the stop flag runs (shell/dialogs/DriverNotices.h): the main
  // window's stop command; without it the run's stop request is set.
  std::function<void()> DriverStop = {};
  // The pictures of every spin button of the dialogs (shell/dialogs/KestoDialog.h), kept by the
  // main window; without them the buttons keep their captions' place empty.
  TBitmap* PlusGlyph = nullptr;
  TBitmap* MinusGlyph = nullptr;
  // The program-wide debug-log procedure (DebugLog, shell/utilities/UiUtilities.h): without it a
  // logged text goes nowhere.
  std::function<void(const std::string& Text)> DebugLog = {};
};

// Replaces the installed services whole; an empty record removes them all.
void InstallWindowServices(TWindowServices Services);
// Installs a copy of the installed record with Change applied to it.
void ChangeWindowServices(const std::function<void(TWindowServices&)>& Change);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TWindowServices> WindowServices();

}  // namespace shell
