#pragma once
// The keyword scanner: the first symbol of a text in the user's language (a name, a number, a
// quoted text, a keyword of the keyword texts), and the program-wide symbol table that numbers
// every other name. Names may be written with the layout characters of sub- and superscripts;
// such a name is brought into one canonical form before it is looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class lanTXTtype;

// Layout characters inside names.
constexpr char SubscriptRow = 14;
constexpr char SuperscriptRow = 15;
constexpr char NormalRow = 18;
constexpr char ColumnBack = 20;
constexpr char EndOfText = 26;

// Character classes, by code point: a UTF-8 character is classified as a whole, so the bytes of
// a letter such as "ö" never end a name. A byte that starts no valid UTF-8 sequence counts as
// the character of that byte value.
bool IsNameStartChar(char32_t C);
// A name goes on until one of these.
bool IsNameEndChar(char32_t C);

// The character at Pos (Pos < Text.size()): its code point and its length in bytes (1 for a
// malformed byte).
struct TTextChar {
  char32_t Code;
  size_t Length;
};
TTextChar CharAt(std::string_view Text, size_t Pos);

// Symbol classes of GetFirstSymbol (keyword classes are their symbol codes: 1, 6, 7, 10, 22..36, 44).
enum : uint8_t {
  symQuotedText = 0,
  symName = 2,
  symNumber = 3,
  symEnd = 38,
  symOther = 39,
};

// Reads the first symbol of Text and removes what it consumed from Text; Name gets the name or
// the number, Consumed the removed characters. Code gets a keyword's symbol code, a function
// index (-1 for none) when Texts is given, or else the name's number in the symbol table.
// Texts nil means the current keyword texts.
uint8_t GetFirstSymbol(std::string& Text, std::string& Name, std::string& Consumed, int32_t& Code,
                       const lanTXTtype* Texts);

// Finds Name in the symbol table, or enters it with the next number (Kind 1).
void LookupName(const std::string& Name, uint8_t& Kind, int32_t& Number);

// The canonical byte form of a name with layout characters; the name itself when its layout
// does not fit 40 columns or the form would exceed 255 bytes.
std::string CanonicalName(const std::string& Name);
