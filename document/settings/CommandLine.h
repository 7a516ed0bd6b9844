#pragma once
// The device program's command line (switches "/S", "/X", "/A" and one document to open), the
// settings module's start and end, and the program's UTF-8/UTF-16 conversions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stored once by main (tests set their own): word 0 is the program's file name, then the
// parameters, each taken as UTF-8.
void SetCommandLine(std::vector<std::string> Words);
void SetCommandLine(int argc, const char* const* argv);
// The parameters 1 .. count.
int ParamCount();
// Word Index of the command line; empty outside 0 .. ParamCount().
std::string ParamStr(int Index);

// The number of the first parameter that begins with Switch, both upper-cased; 0 when none.
int FindSwitch(std::string_view Switch);
// What follows the switch in its parameter, at most 255 characters; empty when it is absent.
std::string GetSwitchText(std::string_view Switch);
// GetSwitchText as a decimal integer; Default when that is empty or no integer.
int32_t GetSwitchInteger(std::string_view Switch, int32_t Default);
// The first parameter that does not begin with "/", as a full device name (a name without a
// leading "\" is taken from the device root); empty when there is none.
std::string FirstFileParameter();

// What the main window's start handler does with the start document, by its extension.
enum class TStartDocumentKind { None, Project, Activity, Unknown };
// None for an empty name; ".kpr" and ".qxs" are projects, ".qxa" and ".qxr" activities or
// results, any case.
TStartDocumentKind StartDocumentKind(std::string_view Document);

// The settings module's start: the splash unless "/S" is given, then the settings. False when
// they cannot be loaded (the program then ends with exit code 3 and FinaliseSettings does not
// run); the failure has shown its own message.
bool InitialiseSettings();
// The settings module's end at a normal program end: the local settings are saved, then the
// folder texts are released.
void FinaliseSettings();

// The program's implicit 8-bit/16-bit conversions are the UTF-8 routines below everywhere: there
// is nothing to install, the call stays for the main window's creation.
void InstallUtf8StringHooks();
// A malformed sequence becomes "?".
std::u16string Utf8ToWideMove(std::string_view Source);
std::u16string Utf8ToUnicodeMove(std::string_view Source);
std::string WideToUtf8Move(std::u16string_view Source);
