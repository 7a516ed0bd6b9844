#pragma once
// 8-bit texts in the Windows and DOS code pages of a language's charset, and UTF-8.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Byte -> UTF-16 unit.
using TCodePageTable = std::array<char16_t, 256>;
// UTF-16 unit -> byte ("?" for a character the code page lacks).
using TUnicodeToByteMap = std::array<uint8_t, 65536>;
// Byte -> byte between a Windows code page and its DOS code page.
using TByteMap = std::array<uint8_t, 256>;

// The Windows code page of a charset (0 -> 1252, 238 -> 1250, ...); -1 for any other charset.
int CharsetToCodePage(uint8_t charset);
// One of the nine tables (1250, 1251, 1252, 1253, 1254, 1257, 437, 852, 866); nullptr otherwise.
const TCodePageTable* CodePageTable(int codePage);
// The Windows and DOS tables chosen for a charset (1252 and 437 for any charset without its own).
const TCodePageTable& WindowsTableOfCharset(uint8_t charset);
const TCodePageTable& DosTableOfCharset(uint8_t charset);

// Fills the caller's storage with the tables of a charset.
void BuildCharsetTables(uint8_t charset, const TCodePageTable*& table, TUnicodeToByteMap& unicodeMap,
                        TByteMap& dosToWindows, TByteMap& windowsToDos);

// The charset of the current language (starts as 1, the system's default).
uint8_t CurrentCharset();
// Makes charset current: the program's tables and the shared font record follow it.
void SetCharset(uint8_t charset);

// A null table or map means the program's own.
std::string CodePageToUtf8(std::string_view text, const TCodePageTable* table = nullptr);
// One byte per character. A malformed or cut-off sequence becomes one "?" and the conversion
// goes on after it; characters above U+FFFF become "?".
std::string Utf8ToCodePage(std::string_view text, const TUnicodeToByteMap* map = nullptr);
std::string AnsiToOem(std::string_view text, const TByteMap* windowsToDos = nullptr);
std::string OemToAnsi(std::string_view text, const TByteMap* dosToWindows = nullptr);

// UTF-8 <-> UTF-16 for the system's wide-character calls; a malformed sequence (an unpaired
// surrogate in UTF-16) becomes the replacement character.
std::u16string Utf8ToUtf16(std::string_view text, char16_t replacement = 0xFFFD);
std::string Utf16ToUtf8(std::u16string_view text, char16_t replacement = 0xFFFD);
