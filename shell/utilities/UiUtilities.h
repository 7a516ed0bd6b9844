#pragma once
// Small services the panes, diagrams, analysis windows, dialogs and the main window share:
// numbers in controls, drawing and window operations, Unicode clipboard text, typed registry
// values, and the device services that keep the handheld awake and hold the backlight on
// during a triggered measurement. The number texts themselves are foundation's
// (foundation/text/DisplayNumbers.h).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ce/Event.h"
#include "platform/ce/Registry.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Handles.h"
#include "platform/win/WindowStyles.h"

class TControl;
class TComboBox;
class TMenu;

// ---- numbers in controls --------------------------------------------------------------------

// FloatToDigitsText(value, decimals) into an edit, a label or a static text; other controls are
// left alone.
void SetControlNumber(TControl* control, double value, int32_t decimals);
// The number in an edit's or a label's text (other controls give an empty text), a percentage
// of minimum .. maximum for "p%"; ok tells whether it was a number.
double ControlNumber(TControl* control, bool& ok, double minimum, double maximum);

// ---- drawing --------------------------------------------------------------------------------

// The text at the point in the context's font and colours, without a clipping rectangle.
bool DrawTextAt(platform::HDC dc, int32_t x, int32_t y, const std::string& text);
// Moves the context's clip region; 0 when it cannot be read or moved, else the kind of the new
// region. A context without a clip region stays without one.
int32_t OffsetClipRgn(platform::HDC dc, int32_t dx, int32_t dy);
// Deletes the old drawing object when there is one and keeps the new one.
void ReplaceGdiObject(platform::HGDIOBJ& handle, platform::HGDIOBJ newHandle);
// Does nothing.
void DiscardHandle(platform::HGDIOBJ handle);

// ---- windows and controls -------------------------------------------------------------------

// Both corners converted from the window's client coordinates to the screen's, and back.
void ClientRectToScreen(platform::HWND window, platform::RECT& rect);
void ScreenToClientRect(platform::HWND window, platform::RECT& rect);
using TChildWindowCallback = bool (*)(platform::HWND Window, void* Data);
// The first child window, then each next sibling, until the callback answers false.
void ForEachChildWindow(platform::HWND parent, TChildWindowCallback callback, void* data);
// The drop-down is widened to its longest item (plus 4, plus the scroll bar when the list
// scrolls), at most 320 pixels.
void FitComboDropDownWidth(TComboBox* combo);
// Every item of the menu tree enabled, visible and unchecked, through its action when it has
// one; nothing for a nil menu.
void ResetMenuItems(TMenu* menu);
// The text as Unicode text with its terminating zero; false when the clipboard cannot be opened.
bool CopyTextToClipboard(const std::string& text);

// ---- registry -------------------------------------------------------------------------------

// 0 when the key or the 32-bit value cannot be read.
int32_t RegReadInteger(platform::HKEY root, const std::string& key, const std::string& name);
// Empty when the key or the text cannot be read.
std::string RegReadString(platform::HKEY root, const std::string& key, const std::string& name);
// Written when the key opens, or is created when asked.
void RegWriteInteger(platform::HKEY root, const std::string& key, const std::string& name, int32_t value,
                     bool createKey);
void RegDeleteValue(platform::HKEY root, const std::string& key, const std::string& name);
bool RegValueExists(platform::HKEY root, const std::string& key, const std::string& name);

// ---- device services ------------------------------------------------------------------------

// The system's activity event (named by HKEY_LOCAL_MACHINE "SYSTEM\GWE" "ActivityEvent"), made
// at the first call that finds a name and held for the program's life; none without a name.
std::shared_ptr<platform::Event> GetActivityEvent();
// Forgets the activity event (tests).
void ResetActivityEvent();
// Resets the system's idle timer, then signals the activity event when there is one.
void KeepDeviceAwake();
// Battery and external-power time-outs in seconds (battery <= 0 or external = 0: off). With
// saveOld the current values are kept in "KestoOld" values first, unless a kept copy exists.
void SuspendBacklightTimeouts(int32_t battery, int32_t external, bool saveOld);
// The kept values come back and the copies are deleted.
void RestoreBacklightTimeouts();

// ---- debug log ------------------------------------------------------------------------------

// Hands the text to the DebugLog service (shell/utilities/WindowServices.h); without one it does
// nothing, as the program starts.
void DebugLog(const std::string& text);
