/*
 * Reads the title and hint pauses from a freshly constructed TApplication, so the reset follows
 * its constructor, and clears form and handlers directly.
 */
#include "platform/lcl/LclState.h"

#include "platform/lcl/Forms.h"

namespace platform {

void ResetLclState() {
  const TApplication made(nullptr);
  Application->MainForm = nullptr;
  Application->Title = made.Title;
  Application->HintPause = made.HintPause;
  Application->HintHidePause = made.HintHidePause;
  Application->OnException = nullptr;
  Application->OnIdle = nullptr;
  Application->ShowExceptionBox = nullptr;
  Screen->SetCursor(crDefault);
}

}  // namespace platform
