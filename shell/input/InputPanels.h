#pragma once
// Switching the input panels: the numeric keypad (kind 1) and the full keyboard (kind 2) are
// registered at start; dialogs open the kind their edits need, the keyboard buttons toggle the
// panel, and every modal window restores the panel state it found when it opened (push/pop).
// Kind 0 is no panel shown.
#include <cstdint>

#include "platform/sip/InputPanel.h"
#include "platform/win/WindowStyles.h"

extern bool NumericFound;
extern bool FullFound;
extern platform::CLSID NumericIM;
extern platform::CLSID FullIM;
// The rectangle each method was last left at, once captured.
extern platform::RECT NumericRect;
extern platform::RECT FullRect;
extern bool NumericRectSaved;
extern bool FullRectSaved;
// Depth of the saved states; PanelStack[1 .. 100] the kind saved at each depth.
extern int32_t PanelDepth;
extern uint8_t PanelStack[101];

// Registers both input panels and finds their methods. 0, or the code of the first failing
// registration (the system's error when it could not start, 99 for any other failure).
int32_t InitInputPanels();
// 0 when no panel is shown or the panel cannot be asked; 1 while the numeric method found at
// start is current and shown; 2 for any other shown method.
uint8_t CurrentPanelMode();
void SetInputPanel(uint8_t kind, bool show);
// A panel shown is hidden, whatever its kind; else the kind is shown.
void ToggleInputPanel(uint8_t kind);
void SwitchInputPanelIfShown(uint8_t kind);
void PushInputPanel();
// Back to the state saved by the matching push; a pop without a push does nothing.
void PopInputPanel();

// Everything as before InitInputPanels (tests).
void ResetInputPanelState();
