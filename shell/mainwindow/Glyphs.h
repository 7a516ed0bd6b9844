#pragma once
// The main window's button pictures, drawn by the program: the six category pictures of the
// tool bars, the bottom bar's buttons and the spin buttons' plus and minus.
#include <memory>
#include <string>

#include "platform/lcl/Graphics.h"

// By name: "activity", "sensors", "diagram", "table", "text", "picture", "run", "stop",
// "settings", "newactivity", "step", "stopdelay", "keyboard", "sound", "screen", "battery",
// "exit", "play", "backspace", "plus", "minus". The bottom-left pixel holds the transparent colour.
std::unique_ptr<TBitmap> MakeGlyph(const std::string& Name, int Size = 18);
