#pragma once
// What the model layers need of the main window: its handle, which receives every notice
// they send or post, and the program's message box. The shell sets both when the main window
// exists.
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
