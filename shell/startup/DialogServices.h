#pragma once
// What the shell gives the layers below it of its dialogs: the program's message box, the OK
// box of ShowMessage and the handler of the drivers' notices.
#include "foundation/services/MainWindowServices.h"

// Fills the record's members that the dialogs serve; the others stay as they are. On the
// user-interface thread.
void AddDialogServices(TShellServices& Services);
