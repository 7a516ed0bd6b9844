#pragma once
// The formula language: scanner, grammar and check that translates a formula text into byte
// code (FormulaEvaluator.h), the token reader used to rewrite formula texts, and the
// translation of a formula text from one language's keyword texts into another's. Every name
// that is not a general keyword goes to the caller's identifier callback: this unit knows
// nothing about tables.
#include <cstddef>
#include <cstdint>
#include <string>

class lanTXTtype;
class TStringList;

// Formula symbols.
enum : uint8_t {
  fsymBlank = 0,  // a blank, or a comment in "'" quotes
  fsymError = 1,  // a character that belongs to no symbol, or a symbol with an error
  fsymNumber = 2,
  fsymIdentifier = 3,  // answered by the identifier callback
  fsymPlus = 4,
  fsymMinus = 5,
  fsymTimes = 6,
  fsymDivide = 7,
  fsymOpen = 8,
  fsymClose = 9,
  fsymPower = 10,
  fsymSeparator = 11,
  fsymEnd = 12,
  fsymFirstFunction = 13,
  fsymLastFunction = 33,
  fsymPi = 34,
};

// How the identifier callback recognised a name.
enum : uint8_t {
  fnkKeyword = 0,
  fnkColumnByName = 1,
  fnkColumnByNumber = 2,
};

// Error codes of the check.
enum : uint8_t {
  fecNone = 0,
  fecBadNumber = 3,
  fecExpected = 6,
  fecMisplaced = 7,
  fecUnknownName = 10,
  fecNoColumnArgument = 11,
  fecTooComplex = 12,  // longer than MaxFormulaLength or nested deeper than MaxFormulaNesting
};

// Formula texts are outside input (they come from files): longer or deeper ones fail the check.
constexpr size_t MaxFormulaLength = 32000;
constexpr int MaxFormulaNesting = 256;

// The identifier callback's answer for a name it does not know.
constexpr uint8_t UnknownIdentifier = 255;

// Asked for every name that is not a general keyword; answers the identifier's code, or 255.
// Before the call ArgCount is 1, ColumnArgs 0, Optional -1 and NameKind 0. ArgCount: 0 none
// (no parentheses), -1 any number; ColumnArgs: how many leading arguments must be plain column
// names; Optional: the count after which the list may end early (-1 never). A name recognised
// as a column (NameKind 1 or 2) takes no argument list.
using FormulaIdentifierCallback = uint8_t (*)(const std::string& Name, int32_t& ArgCount, int32_t& ColumnArgs,
                                              int32_t& Optional, const lanTXTtype* Texts, uint8_t& NameKind);
// While the identifier callback is asked: whether the name was written (wholly or partly) in
// "[...]" or "{...}". Such a name is never a general function, and the table side reads it
// as no keyword of its own either.
bool FormulaNameQuoted();
// The name an identifier symbol's text stands for, without its brackets; Quoted tells whether
// it had any.
std::string FormulaNameOf(const std::string& Identifier, bool& Quoted);

// Joins a column function's code with the code of the column given as its argument.
using FormulaTokenCallback = uint8_t (*)(uint8_t FunctionCode, uint8_t ColumnCode);

// After a failed check: the 1-based position of the symbol at which the error was found (the
// text's length + 1 at its end), and the error code. The formula editor clears them before a
// check.
uint16_t FormulaErrorPosition();
uint8_t FormulaErrorCode();
void ClearFormulaError();

// Translates Text (in the language of Texts; nil for the current keyword texts) into byte
// code. Code is emptied first and holds the code only when the answer is true. A failure is
// shown to the user once, in a message box.
bool CheckFormula(const std::string& Text, std::string& Code, FormulaIdentifierCallback IdentifierCallback,
                  FormulaTokenCallback TokenCallback, const lanTXTtype* Texts);

// Reads one symbol from the start of Text without skipping blanks and removes its characters
// from Text into TokenText; Identifier is TokenText for an identifier, else empty. A blank is a
// symbol of its own, a comment one symbol with its quotes.
uint8_t NextFormulaToken(std::string& Text, std::string& Identifier, std::string& TokenText, const lanTXTtype* Texts,
                         FormulaIdentifierCallback IdentifierCallback);

// Result := Text, written in FromTexts' language, rewritten in ToTexts' language. Entry i of
// ColumnNames is the name the result uses for column i. Never fails: what it does not know it
// copies. A column reference whose name would read back as something else in the new language
// (a keyword, another column's function) is written in the column-number form.
void TranslateFormula(std::string& Result, const std::string& Text, FormulaIdentifierCallback IdentifierCallback,
                      const lanTXTtype* FromTexts, const lanTXTtype* ToTexts, const TStringList* ColumnNames);

// The text by which a formula refers to a column name: the name itself when it is made of name
// characters and begins with one that begins names, otherwise in "[...]" (or "{...}" when it
// holds a "]").
std::string QuoteColumnName(const std::string& AName);
