#pragma once
// What the model layers need of the main window: its handle, which receives every notice
// they send or post, the program's message box, the status line, the run flags, the input
// state and the message pump. The shell installs the handlers when the main window exists;
// until then each service answers as if nothing were there.
#include <cstdint>
#include <functional>
#include <string>

#include "Handles.h"

platform::HWND MainWindowHandle();
void SetMainWindowHandle(platform::HWND Handle);

// The program's message box, with the flags and answers of the platform's message box (flags 0:
// no icon, an OK button; answer 1: OK). Answers 0 when no box can be shown (before the shell
// has installed its handler).
int MessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags);
using TMessageBoxHandler =
    std::function<int(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags)>;
// The shell's box; tests install their own. An empty handler removes it.
void SetMessageBoxHandler(TMessageBoxHandler Handler);

// The program's message box with the application title as caption and one OK button; returns
// when the user closes it. Shows nothing before the shell has installed its handler.
void ShowMessage(const std::string& Text);
using TShowMessageHandler = std::function<void(const std::string& Text)>;
// The shell's box; tests install their own. An empty handler removes it.
void SetShowMessageHandler(TShowMessageHandler Handler);

// Shows Text in the status label of the main window's bottom bar; an empty text hides the
// label. Nothing happens before the shell has installed its handler.
void SetStatusText(const std::string& Text);
using TStatusTextHandler = std::function<void(const std::string& Text)>;
// The shell's label; tests install their own. An empty handler removes it.
void SetStatusTextHandler(TStatusTextHandler Handler);

// Nesting of the table-changed notices: a begin at depth 0 starts collecting them, the matching
// end hands each collected table once to the panes. Nothing happens before the shell has
// installed its handler.
void RememberChanges(bool Begin);
using TRememberChangesHandler = std::function<void(bool Begin)>;
// The main window's collector; tests install their own. An empty handler removes it.
void SetRememberChangesHandler(TRememberChangesHandler Handler);

// True normally; while false the main window ignores the measurement's row notices.
extern bool MeasurementChangeFlag;
// The run is to stop: set by Escape, the stop button and the driver; cleared when a run starts.
extern bool StopRequested;
// The run in progress was started to go quickly, without screen updates.
extern bool QuickRun;

// Whether a key (virtual key code) is down at this moment, and whether the primary stylus or
// mouse button is down, swapped buttons honoured. Both answer false until the shell's input
// layer has installed its handlers.
bool AsyncKeyDown(int VirtualKey);
bool PrimaryMouseButtonDown();
using TKeyStateHandler = std::function<bool(int VirtualKey)>;
using TButtonStateHandler = std::function<bool()>;
// Tests install their own. An empty handler removes it.
void SetKeyStateHandler(TKeyStateHandler Handler);
void SetPrimaryButtonHandler(TButtonStateHandler Handler);

// Whether a tap stops a quick run: never.
bool StopOnClick();

// One turn of the application's message handling: our queue is drained, then the event loop
// gets its turn through the hook the shell installs (none: only our queue).
void ProcessMessages();
// An empty hook removes it.
void SetEventLoopHook(std::function<void()> Hook);
