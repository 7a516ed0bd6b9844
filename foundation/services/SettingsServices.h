#pragma once
// What the foundation needs of the settings unit: the program folder, from which the language
// and keyword-text files are opened. The settings loader sets it at start-up.
#include <string>

// The device path of the program folder, without a trailing "\" ("\AppFlash\KestoCE"): the one
// set, else the folder of the running program.
std::string ProgramFolder();
// An empty folder returns to the folder of the running program.
void SetProgramFolder(const std::string& Folder);
