#pragma once
// The character set of an activity or result file follows the activity's language: the
// language's text file names it, so a file reads back the same on any device.
#include <string>

class tBinaryConfigFile;

// Sets the file's character set from key "20000" of the language file "K6-" + code + ".LAF" in
// the program folder; leaves it as it is when the setting UseActivityLangugeForUTF8 is off, for
// no code, "en" and "EN", a code that cannot be part of a file name, and a missing, empty or
// negative entry.
void SelectFileCharset(tBinaryConfigFile& File, const std::string& Code);
