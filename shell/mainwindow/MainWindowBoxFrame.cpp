// The box window of the open activity on the device screen: one frame over the model, made when
// the activity gets its box window and replaced with it; it shows itself when the model does.
#include "interface/boxwindow/BoxWindow.h"
#include "shell/boxwindow/BoxWindowFrame.h"
#include "shell/mainwindow/MainWindowU.h"

void TMainWindow::FollowBoxWindow() {
  TBoxWindow* box = BoxWindow();
  // A frame whose model went has let go of it.
  if (boxFrame_ && box && boxFrame_->Box() == box) return;
  delete boxFrame_;
  boxFrame_ = box ? new TBoxWindowFrame(*box) : nullptr;
}

void TMainWindow::FreeBoxWindowFrame() {
  delete boxFrame_;
  boxFrame_ = nullptr;
}
