#pragma once
// What the shell gives the layers below it of the device screen: the input state, the event
// loop's turn and its input flush, the splash and the screen cursor. The program installs them
// into the shell's services record before the settings start.
#include "foundation/services/MainWindowServices.h"

// Fills the record's members that the screen serves; the others stay as they are.
void AddScreenServices(TShellServices& Services);
