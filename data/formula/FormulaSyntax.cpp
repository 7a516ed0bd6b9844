#include "data/formula/FormulaSyntax.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "data/formula/FormulaEvaluator.h"
#include "foundation/text/KeywordScanner.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/ScopedValue.h"
#include "platform/rtl/StringList.h"

namespace {
uint16_t gFormulaErrorPosition = 0;
uint8_t gFormulaErrorCode = fecNone;
}  // namespace

uint16_t FormulaErrorPosition() { return gFormulaErrorPosition; }
uint8_t FormulaErrorCode() { return gFormulaErrorCode; }
void ClearFormulaError() {
  gFormulaErrorPosition = 0;
  gFormulaErrorCode = fecNone;
}

namespace {

bool gNameQuoted = false;

}  // namespace

bool FormulaNameQuoted() { return gNameQuoted; }

std::string FormulaNameOf(const std::string& Identifier, bool& Quoted) {
  std::string name;
  Quoted = false;
  for (size_t at = 0; at < Identifier.size();) {
    const char c = Identifier[at];
    if (c != '[' && c != '{') {
      name += c;
      ++at;
      continue;
    }
    Quoted = true;
    const size_t close = Identifier.find(c == '[' ? ']' : '}', at + 1);
    name.append(Identifier, at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    at = close == std::string::npos ? Identifier.size() : close + 1;
  }
  return name;
}

namespace {

constexpr uint32_t MessageBoxExclamation = 0x30;

struct TGeneralFunction {
  uint8_t Keyword;
  uint8_t Symbol;
  uint8_t Opcode;
  int8_t Args;  // -1: any number, at least one
};

// In the order in which a name is compared with them.
constexpr std::array<TGeneralFunction, 22> GeneralFunctions{{
    {51, 13, fopSin, 1},      {52, 14, fopCos, 1},     {53, 15, fopTan, 1},       {54, 16, fopArcSin, 1},
    {55, 17, fopArcCos, 1},   {56, 18, fopArcTan, 1},  {46, 19, fopSquare, 1},    {47, 20, fopSqrt, 1},
    {49, 21, fopLn, 1},       {50, 22, fopLog, 1},     {48, 23, fopExp, 1},       {57, 24, fopInt, 1},
    {80, 25, fopRound, 1},    {58, 26, fopAbs, 1},     {64, 27, fopRandom, 0},    {78, 28, fopMax, -1},
    {77, 29, fopMin, -1},     {75, 30, fopSign, 1},    {76, 31, fopFactorial, 1}, {14, fsymPi, fopPi, 0},
    {94, 32, fopPulse, 4},    {95, 33, fopPulseTrain, 5},
}};

const TGeneralFunction* FunctionOfSymbol(uint8_t symbol) {
  for (const auto& f : GeneralFunctions)
    if (f.Symbol == symbol) return &f;
  return nullptr;
}

// Keywords of the table side, which it recognises before any column name.
constexpr std::array<uint8_t, 15> TableKeywords{71,  87,  101, 102, 108, 103, 109, 104,
                                                113, 112, 114, 105, 111, 106, 107};

// The table keyword written for a code of name kind 0; 0 for a code without one.
uint8_t TableKeywordOfCode(uint8_t code) {
  switch (code) {
    case 0xC1: return 87;
    case 0xC2: return 71;
    case 0xC3: return 101;
  }
  switch (code & 0xF8) {
    case 0x80: return 114;
    case 0x98: return 107;
    case 0xA0: return 102;
    case 0xA8: return 106;
    case 0xB0: return 103;
    case 0xB8: return 111;
    case 0xC8: return 113;
    case 0xD0: return 108;
    case 0xD8: return 112;
    case 0xE0: return 109;
    case 0xE8: return 104;
    case 0xF0: return 105;
  }
  return 0;
}

// The prefix keyword of a column reference written as a name: 0 for the plain column, or the
// keyword of a function that is also written as a prefix of the column name.
bool PrefixOfColumnForm(uint8_t form, uint8_t& keyword) {
  switch (form) {
    case 0x90: keyword = 0; return true;
    case 0xA0: keyword = 102; return true;
    case 0xB0: keyword = 103; return true;
    case 0xD0: keyword = 108; return true;
  }
  return false;
}

std::string KeywordText(const lanTXTtype* texts, int n) { return texts ? texts->Text(n) : std::string(); }

// The first character of keyword text 44, "." when there is none.
std::string SeparatorText(const lanTXTtype* texts) {
  const std::string t = KeywordText(texts, 44);
  if (t.empty()) return ".";
  return t.substr(0, CharAt(t, 0).Length);
}

// What the scanner needs of a keyword set, prepared once per check or translation.
struct TKeywordSet {
  const lanTXTtype* Texts;
  std::array<std::string, GeneralFunctions.size()> Functions;  // upper-cased
  char32_t Separator;

  explicit TKeywordSet(const lanTXTtype* texts) : Texts(texts) {
    for (size_t i = 0; i < GeneralFunctions.size(); ++i)
      Functions[i] = UpperText(KeywordText(texts, GeneralFunctions[i].Keyword));
    const std::string sep = SeparatorText(texts);
    Separator = CharAt(sep, 0).Code;
  }
};

const lanTXTtype* OrCurrent(const lanTXTtype* texts) { return texts ? texts : CurrentKeywordTexts(); }

constexpr char32_t EndChar = 0xFFFFFFFF;

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

class TScanner {
public:
  TScanner(std::string_view text, const TKeywordSet& keywords, FormulaIdentifierCallback callback, bool skipBlanks)
      : text_(text), keywords_(keywords), callback_(callback), skipBlanks_(skipBlanks) {
    Decode();
  }

  // After a symbol: the offset of the character that follows it.
  size_t Position() const { return pos_; }
  uint8_t Symbol() const { return symbol_; }
  double Number() const { return number_; }
  uint8_t IdentifierCode() const { return idCode_; }
  const TGeneralFunction& Function() const { return GeneralFunctions[function_]; }
  int32_t ArgCount() const { return argCount_; }
  int32_t ColumnArgs() const { return columnArgs_; }
  int32_t Optional() const { return optional_; }
  uint8_t NameKind() const { return nameKind_; }
  const std::string& Name() const { return name_; }

  uint8_t Error() const { return error_; }
  size_t ErrorOffset() const { return errorOffset_; }
  uint8_t ErrorSymbol() const { return errorSymbol_; }
  const std::string& ErrorName() const { return errorName_; }

  void ReadSymbol() {
    do {
      start_ = pos_;
      if (ch_ == EndChar) {
        symbol_ = fsymEnd;
      } else if (ch_ == ' ') {
        symbol_ = fsymBlank;
        Advance();
      } else if (ch_ == '\'') {
        Advance();
        while (ch_ != EndChar && ch_ != '\'') Advance();
        Advance();
        symbol_ = fsymBlank;
      } else if (uint8_t s = SingleCharSymbol(ch_)) {
        symbol_ = s;
        Advance();
      } else if (IsNameStartChar(ch_)) {
        ReadName();
      } else if (IsDigit(ch_)) {
        ReadNumber();
      } else {
        symbol_ = fsymError;
        Advance();
      }
    } while (symbol_ == fsymBlank && skipBlanks_);
  }

  // Only the first error counts; it ends the scan.
  void Raise(uint8_t code, uint8_t symbolNamed = 0, const std::string& name = {}) {
    if (error_) return;
    error_ = code;
    errorOffset_ = start_;
    errorSymbol_ = symbolNamed;
    errorName_ = name;
    symbol_ = fsymEnd;
    ch_ = EndChar;
  }

  // A scan that stops before the whole text is read.
  void RaiseAt(uint8_t code, size_t offset) {
    start_ = offset;
    Raise(code);
  }

private:
  static uint8_t SingleCharSymbol(char32_t c) {
    switch (c) {
      case '(': return fsymOpen;
      case ')': return fsymClose;
      case '*': return fsymTimes;
      case '+': return fsymPlus;
      case '-': return fsymMinus;
      case '/': return fsymDivide;
      case ';': return fsymSeparator;
      case '^': return fsymPower;
    }
    return 0;
  }

  void Decode() {
    if (pos_ >= text_.size()) {
      pos_ = text_.size();
      ch_ = EndChar;
      len_ = 0;
      return;
    }
    const TTextChar c = CharAt(text_, pos_);
    ch_ = c.Code;
    len_ = c.Length;
  }

  void Advance() {
    if (error_) {
      ch_ = EndChar;
      return;
    }
    pos_ += len_;
    Decode();
  }

  void Take(std::string& into) {
    into.append(text_.substr(pos_, len_));
    Advance();
  }

  void ReadName() {
    std::string name;
    bool quoted = false;
    while (ch_ != EndChar && !IsNameEndChar(ch_)) {
      if (ch_ == '[' || ch_ == '{') {
        quoted = true;
        const char32_t closer = ch_ == '[' ? ']' : '}';
        Advance();
        while (ch_ != EndChar && ch_ != closer) Take(name);
        Advance();
      } else {
        Take(name);
      }
    }
    name_ = name;
    const std::string upper = UpperText(name);
    // A name in brackets is a column's name even when it is spelt like a function.
    for (size_t i = 0; i < GeneralFunctions.size() && !quoted; ++i) {
      // An empty keyword text stands for no keyword.
      if (!keywords_.Functions[i].empty() && keywords_.Functions[i] == upper) {
        function_ = i;
        symbol_ = GeneralFunctions[i].Symbol;
        return;
      }
    }
    argCount_ = 1;
    columnArgs_ = 0;
    optional_ = -1;
    nameKind_ = fnkKeyword;
    if (!callback_) {
      idCode_ = 0;
      symbol_ = fsymIdentifier;
      return;
    }
    uint8_t code = UnknownIdentifier;
    {
      TScopedValue<bool> asked(gNameQuoted, quoted);
      code = callback_(name, argCount_, columnArgs_, optional_, keywords_.Texts, nameKind_);
    }
    if (code == UnknownIdentifier) {
      Raise(fecUnknownName, 0, name);
      symbol_ = fsymError;
      return;
    }
    idCode_ = code;
    symbol_ = fsymIdentifier;
  }

  void BadNumber() {
    Raise(fecBadNumber);
    symbol_ = fsymError;
  }

  void ReadNumber() {
    constexpr uint64_t Limit = 100000000000000000ull;  // 1e17
    uint64_t v = 0;
    int64_t e = 0;
    while (IsDigit(ch_)) {
      if (v < Limit)
        v = v * 10 + (ch_ - '0');
      else
        ++e;
      Advance();
    }
    if (ch_ == '.' || ch_ == keywords_.Separator) {
      Advance();
      if (!IsDigit(ch_)) return BadNumber();
      while (IsDigit(ch_)) {
        if (v < Limit) {
          v = v * 10 + (ch_ - '0');
          --e;
        }
        Advance();
      }
    }
    if (ch_ == 'e' || ch_ == 'E') {
      Advance();
      bool negative = false;
      if (ch_ == '+') {
        Advance();
      } else if (ch_ == '-') {
        negative = true;
        Advance();
      }
      if (!IsDigit(ch_)) return BadNumber();
      // Beyond this any exponent is out of range whatever the digits.
      constexpr int64_t ExponentCap = 1000000;
      int64_t x = 0;
      while (IsDigit(ch_)) {
        x = x * 10 + (ch_ - '0');
        if (x > ExponentCap) x = ExponentCap;
        Advance();
      }
      e += negative ? -x : x;
    }
    if (e < -323) {
      number_ = 0.0;
    } else if (e > 307) {
      return BadNumber();  // also for a zero mantissa: the exponent alone is out of range
    } else if (v == 0) {
      number_ = 0.0;
    } else {
      // V times ten to the power E, correctly rounded.
      // At most 18 digits, "e" and a small exponent.
      char buffer[48];
      char* const mantissaEnd = std::to_chars(buffer, buffer + 24, v).ptr;
      *mantissaEnd = 'e';
      char* const end = std::to_chars(mantissaEnd + 1, buffer + sizeof buffer, e).ptr;
      double value = 0.0;
      const auto parsed = std::from_chars(buffer, end, value);
      // Only a value beyond the largest double is out of range here.
      if (parsed.ec != std::errc()) return BadNumber();
      number_ = value;
    }
    symbol_ = fsymNumber;
  }

  std::string_view text_;
  const TKeywordSet& keywords_;
  FormulaIdentifierCallback callback_;
  bool skipBlanks_;

  size_t pos_ = 0;  // offset of the current character
  size_t len_ = 0;  // its length in bytes
  char32_t ch_ = EndChar;
  size_t start_ = 0;  // offset where the current symbol began
  uint8_t symbol_ = fsymEnd;
  double number_ = 0.0;
  uint8_t idCode_ = 0;
  size_t function_ = 0;
  int32_t argCount_ = 1;
  int32_t columnArgs_ = 0;
  int32_t optional_ = -1;
  uint8_t nameKind_ = fnkKeyword;
  std::string name_;

  uint8_t error_ = fecNone;
  size_t errorOffset_ = 0;
  uint8_t errorSymbol_ = 0;
  std::string errorName_;
};

// The grammar, appending byte code as it goes.
class TParser {
public:
  TParser(TScanner& scanner, std::string& code, FormulaTokenCallback tokenCallback)
      : s_(scanner), code_(code), tokenCallback_(tokenCallback) {}

  void Formula() {
    s_.ReadSymbol();
    Expression();
    Expect(fsymEnd);
  }

private:
  void Read() { s_.ReadSymbol(); }

  void Expect(uint8_t symbol) {
    if (s_.Symbol() != symbol)
      s_.Raise(fecExpected, symbol);
    else
      Read();
  }

  void Append(uint8_t byte) { code_.push_back(static_cast<char>(byte)); }

  void Expression() {
    Term();
    while (s_.Symbol() == fsymPlus || s_.Symbol() == fsymMinus) {
      const uint8_t op = s_.Symbol() == fsymPlus ? fopAdd : fopSubtract;
      Read();
      Term();
      Append(op);
    }
  }

  void Term() {
    Factor();
    while (s_.Symbol() == fsymTimes || s_.Symbol() == fsymDivide) {
      const uint8_t op = s_.Symbol() == fsymTimes ? fopMultiply : fopDivide;
      Read();
      Factor();
      Append(op);
    }
  }

  // Every nesting of the grammar passes through here, so the depth is bounded here.
  void Factor() {
    if (depth_ >= MaxFormulaNesting) return s_.Raise(fecTooComplex);
    ++depth_;
    const uint8_t symbol = s_.Symbol();
    if (symbol == fsymNumber) {
      AppendFormulaNumber(code_, s_.Number());
      Read();
    } else if (symbol == fsymIdentifier || (symbol >= fsymFirstFunction && symbol <= fsymLastFunction)) {
      Call();
    } else if (symbol == fsymPlus) {
      Read();
      Factor();
    } else if (symbol == fsymMinus) {
      Read();
      Factor();
      Append(fopNegate);
    } else if (symbol == fsymOpen) {
      Read();
      Expression();
      Expect(fsymClose);
    } else if (symbol == fsymPi) {
      Append(fopPi);
      Read();
    } else {
      s_.Raise(fecMisplaced, symbol);
    }
    if (s_.Symbol() == fsymPower) {
      Read();
      Factor();
      Append(fopPower);
    }
    --depth_;
  }

  void Call() {
    const bool general = s_.Symbol() != fsymIdentifier;
    int32_t n, k, optional;
    uint8_t code;
    bool column = false;
    if (general) {
      n = s_.Function().Args;
      k = 0;
      optional = -1;
      code = s_.Function().Opcode;
    } else {
      column = s_.NameKind() == fnkColumnByName || s_.NameKind() == fnkColumnByNumber;
      n = column ? 0 : s_.ArgCount();
      k = s_.ColumnArgs();
      optional = s_.Optional();
      code = s_.IdentifierCode();
    }
    Read();
    if (n < 0) {
      Expect(fsymOpen);
      Expression();
      double count = 1;
      while (s_.Symbol() == fsymSeparator && !s_.Error()) {
        Read();
        Expression();
        ++count;
      }
      Expect(fsymClose);
      AppendFormulaNumber(code_, count);
    } else if (n > 0) {
      Expect(fsymOpen);
      int32_t given = n;
      for (int32_t arg = 1; arg <= n && !s_.Error(); ++arg) {
        if (k > 0) {
          if (s_.Symbol() == fsymIdentifier && (s_.IdentifierCode() & 0xF8) == 0x90) {
            if (tokenCallback_) code = tokenCallback_(code, s_.IdentifierCode());
            --k;
            Read();
          } else {
            s_.Raise(fecNoColumnArgument);
          }
        } else {
          Expression();
        }
        if (arg == optional && s_.Symbol() == fsymClose) {
          Read();
          given = optional;
          break;
        }
        Expect(arg == n ? fsymClose : fsymSeparator);
      }
      if (optional > 0) AppendFormulaNumber(code_, given);
    } else if (column && (code & 0xF8) == 0xA0) {
      // The difference written as a prefix of the column name is the difference function with
      // its one argument: its count belongs on the stack, where the table looks for it.
      AppendFormulaNumber(code_, 1);
    }
    Append(general ? code : static_cast<uint8_t>(code | 0x80));
  }

  TScanner& s_;
  std::string& code_;
  FormulaTokenCallback tokenCallback_;
  int depth_ = 0;
};

// Formula symbols as error messages name them.
std::string SymbolName(uint8_t symbol, const lanTXTtype* texts) {
  uint8_t shared;
  switch (symbol) {
    case fsymBlank: shared = 0; break;
    case fsymError: shared = 39; break;
    case fsymNumber: shared = 3; break;
    case fsymPlus: shared = 4; break;
    case fsymMinus: shared = 5; break;
    case fsymTimes: shared = 8; break;
    case fsymDivide: shared = 9; break;
    case fsymOpen: shared = 20; break;
    case fsymClose: shared = 21; break;
    case fsymPower: shared = 11; break;
    case fsymSeparator: shared = 37; break;
    case fsymEnd: shared = 38; break;
    default: shared = 2; break;  // identifiers and functions: a name
  }
  if (shared <= 3) return LstrPlain(static_cast<uint16_t>(11116 + shared));
  if (shared >= 37 && shared <= 41) return LstrPlain(static_cast<uint16_t>(11083 + shared));
  return KeywordText(texts, shared + 1);
}

uint16_t ErrorTextNumber(uint8_t code) {
  switch (code) {
    case 2: return 11107;
    case fecBadNumber: return 11108;
    case 4: return 11109;
    case 5: return 11110;
    case fecExpected: return 11111;
    case fecMisplaced: return 11112;
    case 8: return 11113;
    case 9: return 11114;
  }
  return 11115;
}

std::string ErrorText(const TScanner& s, const lanTXTtype* texts) {
  std::string prefix, text;
  switch (s.Error()) {
    case fecExpected:
    case fecMisplaced:
      prefix = '"';
      prefix += SymbolName(s.ErrorSymbol(), texts);
      prefix += '"';
      text = LstrPlain(ErrorTextNumber(s.Error()));
      break;
    case fecUnknownName:
      text = LstrPlain(361);
      text += " \"";
      text += s.ErrorName();
      text += '"';
      break;
    case fecNoColumnArgument:
      text = LstrPlain(498);
      break;
    default:
      text = LstrPlain(ErrorTextNumber(s.Error()));
      break;
  }
  prefix += ' ';
  prefix += text;
  return prefix;
}

// The table side's keywords of a language, upper-cased.
using TTableWords = std::array<std::string, TableKeywords.size()>;

// Whether Name, written as Quoted, reads back in the target language as column `column` in the
// form `form`: not a keyword of either the formula language or the table side, and not found
// first as another column (or another form) by the table's lookup over Names.
bool ReadsBackAs(const std::string& name, const std::string& quoted, int column, uint8_t form, const TKeywordSet& to,
                 const TTableWords& words, const TStringList& names) {
  TScanner scan(quoted, to, nullptr, false);
  scan.ReadSymbol();
  if (scan.Symbol() != fsymIdentifier || scan.Name() != name || scan.Position() != quoted.size()) return false;
  // The table side reads its words also in brackets.
  const std::string upper = UpperText(name);
  for (const std::string& keyword : words)
    if (!keyword.empty() && keyword == upper) return false;
  static constexpr std::array<std::pair<uint8_t, uint8_t>, 3> prefixed{{{108, 0xD0}, {102, 0xA0}, {103, 0xB0}}};
  for (int j = 0; j < names.Count(); ++j) {
    const std::string& nj = names[j];
    if (name == nj) return j == column && form == 0x90;
    for (const auto& [keyword, code] : prefixed) {
      const std::string prefix = KeywordText(to.Texts, keyword);
      if (prefix.empty() || name.size() <= prefix.size()) continue;
      if (UpperText(std::string_view(name).substr(0, prefix.size())) == UpperText(prefix) &&
          name.compare(prefix.size(), std::string::npos, nj) == 0)
        return j == column && form == code;
    }
  }
  return false;
}

// A column reference in the new language.
std::string ColumnReference(const TScanner& token, std::string_view tokenText, const TKeywordSet& to,
                            const TTableWords& words, const TStringList* names) {
  const uint8_t code = token.IdentifierCode();
  const uint8_t form = code & 0xF8;
  const int column = code & 7;
  uint8_t prefixKeyword = 0;
  if (!PrefixOfColumnForm(form, prefixKeyword)) return std::string(tokenText);
  const std::string prefix = prefixKeyword ? KeywordText(to.Texts, prefixKeyword) : std::string();
  // Without its word the function cannot be written: copied, it fails the check rather than
  // reading as the plain column.
  if (prefixKeyword && prefix.empty()) return std::string(tokenText);
  // Without a label word the number form would be a bare number: the name form must serve.
  const std::string label = KeywordText(to.Texts, 110);
  if (token.NameKind() == fnkColumnByName || label.empty()) {
    if (!names || column >= names->Count()) return std::string(tokenText);
    const std::string name = prefix + (*names)[column];
    // Plain or quoted as names need it; a name that is a word of the new language in brackets.
    std::vector<std::string> candidates{QuoteColumnName(name)};
    if (name.find(']') == std::string::npos)
      candidates.push_back("[" + name + "]");
    else if (name.find('}') == std::string::npos)
      candidates.push_back("{" + name + "}");
    for (const std::string& candidate : candidates)
      if (ReadsBackAs(name, candidate, column, form, to, words, *names)) return candidate;
    if (label.empty()) return std::string(tokenText);
  }
  return prefix + label + std::to_string(column + 1);
}

}  // namespace

bool CheckFormula(const std::string& Text, std::string& Code, FormulaIdentifierCallback IdentifierCallback,
                  FormulaTokenCallback TokenCallback, const lanTXTtype* Texts) {
  Code.clear();
  ClearFormulaError();
  Texts = OrCurrent(Texts);
  const TKeywordSet keywords(Texts);
  TScanner scanner(Text, keywords, IdentifierCallback, true);
  if (Text.size() > MaxFormulaLength) {
    scanner.RaiseAt(fecTooComplex, MaxFormulaLength);
  } else {
    TParser parser(scanner, Code, TokenCallback);
    parser.Formula();
  }
  if (!scanner.Error()) return true;
  // A failed check leaves no code that could be run by mistake.
  Code.clear();
  gFormulaErrorCode = scanner.Error();
  gFormulaErrorPosition = static_cast<uint16_t>(scanner.ErrorOffset() + 1);
  MessageBox(MainWindowHandle(), ErrorText(scanner, Texts), LstrPlain(362), MessageBoxExclamation);
  return false;
}

uint8_t NextFormulaToken(std::string& Text, std::string& Identifier, std::string& TokenText, const lanTXTtype* Texts,
                         FormulaIdentifierCallback IdentifierCallback) {
  const TKeywordSet keywords(OrCurrent(Texts));
  TScanner scanner(Text, keywords, IdentifierCallback, false);
  scanner.ReadSymbol();
  TokenText = Text.substr(0, scanner.Position());
  Text.erase(0, scanner.Position());
  Identifier = scanner.Symbol() == fsymIdentifier ? TokenText : std::string();
  return scanner.Symbol();
}

void TranslateFormula(std::string& Result, const std::string& Text, FormulaIdentifierCallback IdentifierCallback,
                      const lanTXTtype* FromTexts, const lanTXTtype* ToTexts, const TStringList* ColumnNames) {
  std::string result;
  const TKeywordSet from(FromTexts);
  const TKeywordSet to(ToTexts);
  TTableWords tableWords;
  for (size_t i = 0; i < TableKeywords.size(); ++i) tableWords[i] = UpperText(KeywordText(ToTexts, TableKeywords[i]));
  const std::string fromSeparator = SeparatorText(FromTexts);
  const std::string toSeparator = SeparatorText(ToTexts);
  const std::string_view text(Text);
  size_t offset = 0;
  for (;;) {
    TScanner token(text.substr(offset), from, IdentifierCallback, false);
    token.ReadSymbol();
    const std::string_view tokenText = text.substr(offset, token.Position());
    offset += token.Position();
    const uint8_t symbol = token.Symbol();
    if (symbol == fsymEnd) break;
    if (symbol == fsymNumber) {
      std::string number(tokenText);
      size_t at = number.find(fromSeparator);
      size_t length = fromSeparator.size();
      if (at == std::string::npos) {
        at = number.find('.');
        length = 1;
      }
      if (at != std::string::npos) number.replace(at, length, toSeparator);
      result += number;
    } else if (symbol == fsymIdentifier) {
      switch (token.NameKind()) {
        case fnkKeyword: {
          const uint8_t keyword = TableKeywordOfCode(token.IdentifierCode());
          const std::string word = keyword ? KeywordText(ToTexts, keyword) : std::string();
          result += word.empty() ? std::string(tokenText) : word;
          break;
        }
        case fnkColumnByName:
        case fnkColumnByNumber:
          result += ColumnReference(token, tokenText, to, tableWords, ColumnNames);
          break;
        default:
          result += tokenText;
          break;
      }
    } else if (symbol >= fsymFirstFunction && symbol <= fsymPi) {
      const std::string word = KeywordText(ToTexts, FunctionOfSymbol(symbol)->Keyword);
      result += word.empty() ? std::string(tokenText) : word;
    } else {
      result += tokenText;
    }
  }
  Result = std::move(result);
}

std::string QuoteColumnName(const std::string& AName) {
  // Characters, not bytes: the bytes of a letter such as "ö" must not count as name ends. The
  // brackets a name may hold are characters of names only inside a bracketed name.
  auto isNameChar = [](char32_t c) {
    return !IsNameEndChar(c) && c != '[' && c != ']' && c != '{' && c != '}';
  };
  // A name must also begin with a character that begins names: a digit or a "#", "$", "@"
  // in front would not be read as a name.
  bool plain = true;
  for (size_t at = 0; plain && at < AName.size();) {
    const TTextChar c = CharAt(AName, at);
    plain = isNameChar(c.Code) && (at > 0 || IsNameStartChar(c.Code));
    at += c.Length;
  }
  if (plain) return AName;
  if (AName.find(']') != std::string::npos) return "{" + AName + "}";
  return "[" + AName + "]";
}
