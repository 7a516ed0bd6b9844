/*
 * Feeds formula texts to the checker, the token reader, the translator and the column-name
 * quoting, and compares the results with byte code, error state and text worked out by hand.
 * English and Second are two keyword sets, the first with a decimal point and the second with a
 * comma; most cases sit in tables that one loop walks. Where a translation could change the
 * meaning, the text is checked before and after and the two byte codes must match. Message boxes,
 * the error code and the column table outlive a single check, so a test that depends on them sets
 * them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/tests/formula/FormulaFixture.h"
#include "foundation/conversion/NumberText.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FormulaSyntaxTest : public FormulaFixture {};

// The code is postfix: operands come first, then their operator, so 1-2-3 closes its first
// subtraction before 3 is loaded, while 2^3^2 loads all three numbers first. A plain column is one
// byte whose low digit is its index from 0: x gives 0x90, y 0x91 and [a b], the sixth column,
// 0x95.
TEST_F(FormulaSyntaxTest, ByteCodeOfFormulas) {
  const struct {
    const char* text;
    // Functions with a free number of arguments push the count last: max(1;2;3) loads 1, 2, 3 and
    // then 3 before its opcode. Functions with a fixed number, such as pulse with four, push no
    // count. For delta, one argument gives count 1, and delta(z;1) gives the argument 1 followed
    // by count 2.
    std::string code;
  } cases[] = {
      {"2*x+1", NumberCode(2) + OpCode(0x90) + OpCode(fopMultiply) + NumberCode(1) + OpCode(fopAdd)},
      // The power binds tighter than a sign and to the right.
      {"-2^2", NumberCode(2) + NumberCode(2) + OpCode(fopPower) + OpCode(fopNegate)},
      {"2^-2", NumberCode(2) + NumberCode(2) + OpCode(fopNegate) + OpCode(fopPower)},
      {"2^3^2", NumberCode(2) + NumberCode(3) + NumberCode(2) + OpCode(fopPower) + OpCode(fopPower)},
      {"1-2-3", NumberCode(1) + NumberCode(2) + OpCode(fopSubtract) + NumberCode(3) + OpCode(fopSubtract)},
      {"8/4*2", NumberCode(8) + NumberCode(4) + OpCode(fopDivide) + NumberCode(2) + OpCode(fopMultiply)},
      {"1+2*3", NumberCode(1) + NumberCode(2) + NumberCode(3) + OpCode(fopMultiply) + OpCode(fopAdd)},
      {"(1+2)*3", NumberCode(1) + NumberCode(2) + OpCode(fopAdd) + NumberCode(3) + OpCode(fopMultiply)},
      {"+y", OpCode(0x91)},
      {"sin(x)^2", OpCode(0x90) + OpCode(fopSin) + NumberCode(2) + OpCode(fopPower)},
      {"SIN(x)", OpCode(0x90) + OpCode(fopSin)},
      {"pi*random", OpCode(fopPi) + OpCode(fopRandom) + OpCode(fopMultiply)},
      {"max(1;2;3)", NumberCode(1) + NumberCode(2) + NumberCode(3) + NumberCode(3) + OpCode(fopMax)},
      {"min(x)", OpCode(0x90) + NumberCode(1) + OpCode(fopMin)},
      {"pulse(x;1;2;4)", OpCode(0x90) + NumberCode(1) + NumberCode(2) + NumberCode(4) + OpCode(fopPulse)},
      {"pulsetrain(x;0;1;4;1)",
       OpCode(0x90) + NumberCode(0) + NumberCode(1) + NumberCode(4) + NumberCode(1) + OpCode(fopPulseTrain)},
      // Blanks and comments between symbols are skipped.
      {" 2 'two' * x 'end", NumberCode(2) + OpCode(0x90) + OpCode(fopMultiply)},
      // Column references: by name, quoted, by number, with a prefix keyword.
      {"[a b]", OpCode(0x95)},
      {"C2+c3", OpCode(0x91) + OpCode(0x92) + OpCode(fopAdd)},
      {"dx", OpCode(0xD0)},
      {"sumy", OpCode(0xB1)},
      {"dC2", OpCode(0xD1)},
      {"deltay", NumberCode(1) + OpCode(0xA1)},  // like delta(y)
      {"deltaC1", NumberCode(1) + OpCode(0xA0)},
      // Column functions: the column joins the code; an optional argument adds the count.
      {"derivative(y)", OpCode(0xE9)},
      {"delta(x)", NumberCode(1) + OpCode(0xA0)},
      {"delta(z;1)", NumberCode(1) + NumberCode(2) + OpCode(0xA2)},
      {"integral(t;0)", NumberCode(0) + OpCode(0xF3)},
      {"row", OpCode(0xC3)},
      {"cell(1;2)", NumberCode(1) + NumberCode(2) + OpCode(0xC2)},
  };
  for (const auto& c : cases) {
    std::string code;
    EXPECT_TRUE(Check(c.text, code)) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  // Looked at once after the loop: a valid formula must not open a message box, whichever row it
  // stands in.
  EXPECT_TRUE(Boxes.empty());
  // One opcode byte and eight bytes of double make nine, which is why a number is read from offset
  // 1.
  EXPECT_EQ(NumberCode(2).size(), 9u);
  // Number code contains zero bytes, so the code has to be handled by its length and not as a
  // zero-terminated string.
  EXPECT_EQ(NumberCode(2)[1], '\0');
  EXPECT_EQ(static_cast<uint8_t>(NumberCode(2)[8]), 0x40);  // 2.0 is 0x4000000000000000, little-endian
}

// The value is read back from the byte code and compared exactly, so the reader must reach the
// same double as the compiler does for the literal. Of the 25 digits in the long integer the first
// 18 are kept and the other seven only scale it, hence 123456789012345678e7. A number too small
// for a double becomes 0 and is no error.
TEST_F(FormulaSyntaxTest, NumbersAreReadInTheLanguagesSeparator) {
  const struct {
    const char* text;
    double value;
    // The last two rows show that the comma language takes 1,5 and 1.5 alike.
    bool second;  // in the language with the comma
  } cases[] = {
      {"0.1", 0.1, false},
      {"9.81", 9.81, false},
      {"007", 7, false},
      {"2.5E+3", 2500, false},
      {"25e-1", 2.5, false},
      {"1e300", 1e300, false},
      {"1e-400", 0, false},
      {"0.0000000000000000000000000000000000000000000001e-300", 0, false},
      {"1e-323", 1e-323, false},
      // Digits beyond the eighteenth count only by their place.
      {"1234567890123456789012345", 123456789012345678e7, false},
      {"1.23456789012345678999", 1.23456789012345678, false},
      {"1e-99999999999999999999999", 0, false},  // an exponent of any length
      {"1,5", 1.5, true},
      {"1.5", 1.5, true},
  };
  for (const auto& c : cases) {
    std::string code;
    // Stops here on failure, because the lines below read from the code that a successful check
    // fills.
    ASSERT_TRUE(Check(c.text, code, c.second ? Second.get() : English.get())) << c.text;
    // The number is read from bytes 1 to 8, so a shorter code must end the test before that read.
    ASSERT_GE(code.size(), 9u) << c.text;
    EXPECT_EQ(ReadFormulaNumber(code.data() + 1), c.value) << c.text;
  }
}

// Positions count from 1, and the end of the text lies one past the last character, so "1+" fails
// at 3. A bad number is reported where it starts: in "2*1.x" that is 3, not the place of the x. An
// exponent that is too large fails even when the digits are zero, as in 0e400.
TEST_F(FormulaSyntaxTest, ErrorsGiveCodePositionAndOneMessage) {
  const struct {
    const char* text;
    uint8_t error;
    uint16_t position;
    // Messages that name a symbol begin with it in quotes; the others begin with a blank, which
    // belongs to the compared text.
    const char* message;
    bool second = false;
  } cases[] = {
      {"", fecMisplaced, 1, "\"end of the formula\" cannot stand here"},
      {"1+", fecMisplaced, 3, "\"end of the formula\" cannot stand here"},
      {"1+*2", fecMisplaced, 3, "\"*\" cannot stand here"},
      {"max()", fecMisplaced, 5, "\")\" cannot stand here"},
      {"1+#", fecMisplaced, 3, "\"unknown character\" cannot stand here"},
      {"(1+2", fecExpected, 5, "\")\" expected"},
      {"2 3", fecExpected, 3, "\"end of the formula\" expected"},
      {"sin x", fecExpected, 5, "\"(\" expected"},
      {"sin(1;2)", fecExpected, 6, "\")\" expected"},
      {"pulse(1;2)", fecExpected, 10, "\"argument separator\" expected"},
      // The random number takes no parentheses.
      {"random(1)", fecExpected, 7, "\"end of the formula\" expected"},
      {"(random(1))", fecExpected, 8, "\")\" expected"},
      {"1.", fecBadNumber, 1, " Invalid number"},
      {"2*1.x", fecBadNumber, 3, " Invalid number"},
      {"1e+", fecBadNumber, 1, " Invalid number"},
      {"1e400", fecBadNumber, 1, " Invalid number"},
      {"0e400", fecBadNumber, 1, " Invalid number"},
      {"18e307", fecBadNumber, 1, " Invalid number"},  // beyond the largest double
      {"x+foo*2", fecUnknownName, 3, " Unknown name \"foo\""},
      {"derivative(2)", fecNoColumnArgument, 12, " A column name is needed here"},
      {"derivative(dx)", fecNoColumnArgument, 12, " A column name is needed here"},
      // A second separator ends the number; where a factor is expected it cannot stand.
      {"1,5,3", fecExpected, 4, "\"end of the formula\" expected", true},
      {"1,5+,3", fecMisplaced, 5, "\"unknown character\" cannot stand here", true},
      // Only the first error counts.
      {"(1+)*foo", fecMisplaced, 4, "\")\" cannot stand here"},
  };
  for (const auto& c : cases) {
    // Boxes and error state carry over from the row before; without clearing both, the count of
    // one box would fail and an old error could pass for the new one.
    Boxes.clear();
    ClearFormulaError();
    // Filled beforehand so that the empty string afterwards proves that a failed check clears the
    // output.
    std::string code = "old";
    EXPECT_FALSE(Check(c.text, code, c.second ? Second.get() : English.get())) << c.text;
    EXPECT_TRUE(code.empty()) << c.text;
    EXPECT_EQ(FormulaErrorCode(), c.error) << c.text;
    EXPECT_EQ(FormulaErrorPosition(), c.position) << c.text;
    // An assertion, because the next lines index the first box. It also rejects a second message
    // for the same formula.
    ASSERT_EQ(Boxes.size(), 1u) << c.text;
    EXPECT_EQ(Boxes[0].Text, c.message) << c.text;
    EXPECT_EQ(Boxes[0].Caption, "Error in the formula");
    EXPECT_EQ(Boxes[0].Flags, 0x30u);
  }
}

TEST_F(FormulaSyntaxTest, LongAndDeepFormulasFailInsteadOfExhaustingTheStack) {
  std::string code;
  // The text starts with one character and grows by two, so its length stays odd. It stops at
  // MaxFormulaLength - 1, and the next "+1" jumps to MaxFormulaLength + 1; the limit itself is not
  // tried.
  std::string sum = "1";
  while (sum.size() < MaxFormulaLength - 1) sum += "+1";
  ASSERT_EQ(sum.size(), MaxFormulaLength - 1);
  EXPECT_TRUE(Check(sum, code));
  sum += "+1";
  EXPECT_FALSE(Check(sum, code));
  EXPECT_EQ(FormulaErrorCode(), fecTooComplex);
  // The position is the first one beyond the limit, which here is also the last character of the
  // text.
  EXPECT_EQ(FormulaErrorPosition(), MaxFormulaLength + 1);
  EXPECT_EQ(Boxes.back().Text, " The formula is too long or too deeply nested");

  // Repeats the opening text, puts the inner text once and repeats the closing text. An empty
  // closing text builds chains: "2^" three times around "2" gives 2^2^2^2.
  auto nested = [](const std::string& open, int depth, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  // The innermost number is one level deeper than the parentheses around it.
  EXPECT_TRUE(Check(nested("(", MaxFormulaNesting - 1, "1", ")"), code));
  // Signs, powers and function calls use up levels just as parentheses do. The error stands at the
  // first symbol past the allowed depth, so its position grows with the characters per level: one
  // for "(" and "-", two for "2^", four for "sin(".
  const struct {
    std::string text;
    uint16_t position;
  } deep[] = {
      {nested("(", MaxFormulaNesting, "1", ")"), MaxFormulaNesting + 1},
      {nested("-", 20000, "1", ""), MaxFormulaNesting + 1},
      {nested("2^", 10000, "2", ""), 2 * MaxFormulaNesting + 1},
      {nested("sin(", 5000, "1", ")"), 4 * MaxFormulaNesting + 1},
  };
  for (const auto& d : deep) {
    // Only the first ten characters go into the failure output, since these texts are thousands of
    // characters long.
    EXPECT_FALSE(Check(d.text, code)) << d.text.substr(0, 10);
    EXPECT_EQ(FormulaErrorCode(), fecTooComplex) << d.text.substr(0, 10);
    EXPECT_EQ(FormulaErrorPosition(), d.position) << d.text.substr(0, 10);
  }
}

TEST_F(FormulaSyntaxTest, TheCurrentKeywordTextsServeWhenNoneAreGiven) {
  // Ownership passes to the global keyword texts, so Second is empty for the rest of this test.
  // The null pointer in the check below then makes it fall back to these texts, and with them to
  // the decimal comma.
  SetKeywordTexts(std::move(Second));
  std::string code;
  EXPECT_TRUE(CheckFormula("sinus(1,5)", code, &TFormulaTestTable::Identifier, &TFormulaTestTable::Token, nullptr));
  EXPECT_EQ(code, NumberCode(1.5) + OpCode(fopSin));
  // Keyword texts and decimal separator are global and would carry over into later tests, so both
  // are put back.
  SetKeywordTexts(nullptr);
  SetDecimalSeparator('.');
}

// The reader cuts one symbol off the front of the text per call and goes on after an error. The
// number 1.5e3 ends where foo begins, foo is one error symbol as a whole, and in "1.y" the
// unfinished "1." is an error while y is still read as a column. A quoted comment counts as a
// blank.
TEST_F(FormulaSyntaxTest, TheTokenReaderTakesOneSymbolAtATime) {
  std::string text = "sin(x) +'c'1.5e3foo 1.y";
  const struct {
    uint8_t symbol;
    const char* token;
  } expected[] = {
      {13, "sin"}, {fsymOpen, "("},   {fsymIdentifier, "x"}, {fsymClose, ")"},   {fsymBlank, " "},
      {fsymPlus, "+"}, {fsymBlank, "'c'"}, {fsymNumber, "1.5e3"}, {fsymError, "foo"}, {fsymBlank, " "},
      {fsymError, "1."}, {fsymIdentifier, "y"}, {fsymEnd, ""},
  };
  for (const auto& e : expected) {
    // The old content shows whether the reader empties the identifier for symbols that are not
    // columns.
    std::string identifier = "stale", token;
    const uint8_t symbol = NextFormulaToken(text, identifier, token, English.get(), &TFormulaTestTable::Identifier);
    EXPECT_EQ(symbol, e.symbol) << e.token;
    EXPECT_EQ(token, e.token);
    EXPECT_EQ(identifier, symbol == fsymIdentifier ? token : "");
  }
  // Nothing may be left once the end symbol has been returned.
  EXPECT_TRUE(text.empty());
}

// Each row is translated in both directions, so its two texts must be exactly what the translator
// writes, blanks and comments included.
TEST_F(FormulaSyntaxTest, TranslationRewritesWordsAndSeparatorsAndCopiesTheRest) {
  const struct {
    const char* english;
    const char* second;
  } cases[] = {
      {"sin(x)*2.5 + max(1;2)", "sinus(x)*2,5 + groesste(1;2)"},
      {"pi 'note 1.5' + random", "kreiszahl 'note 1.5' + zufall"},
      {"derivative(y)+delta(x;1)+row+cell(1;2)", "ableitung(y)+diff(x;1)+zeile+zelle(1;2)"},
      {"dx + sumy + deltaz", "gx + summey + diffz"},
      {"C2 + dC1", "S2 + gS1"},
      {"[a b]*1.5e3", "[a b]*1,5e3"},
      {"foo + 1 # 2", "foo + 1 # 2"},  // what it does not know is copied
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Translate(c.english, English.get(), Second.get()), c.second) << c.english;
    EXPECT_EQ(Translate(c.second, Second.get(), English.get()), c.english) << c.second;
  }
  // Only the first separator of a number changes; a point also reads as the separator.
  EXPECT_EQ(Translate("1.5", Second.get(), English.get()), "1.5");
  // Goes one way only: keywords are found in either case but written as the new language spells
  // them, so the capitals are lost.
  EXPECT_EQ(Translate("SIN(x)", English.get(), Second.get()), "sinus(x)");

  // The result uses the names it is given for the columns.
  TStringList renamed;
  // Names are matched by index: u replaces x, 2nd replaces y and "v w" replaces z. The last two
  // cannot stand plainly and come out in brackets.
  for (const char* name : {"u", "2nd", "v w"}) renamed.Add(name);
  std::string result;
  // Identifiers are still looked up in the test table, and only the writing uses the new list; dx
  // therefore becomes the second language's prefix g plus the new name u.
  TranslateFormula(result, "x+y*z+dx", &TFormulaTestTable::Identifier, English.get(), Second.get(), &renamed);
  EXPECT_EQ(result, "u+[2nd]*[v w]+gu");
}

TEST_F(FormulaSyntaxTest, AColumnThatWouldReadBackAsSomethingElseIsBracketedOrWrittenByNumber) {
  // "sinus" is the sine in the second language: in brackets it is a name; "zeile", the row, is
  // the table's word also in brackets. With "g" as its smoothed-difference prefix, "gx" there means the smoothed difference of x,
  // which comes first.
  TFormulaTestTable::Columns = {"x", "sinus", "gx", "zeile"};
  const struct {
    const char* english;
    const char* second;
  } cases[] = {
      {"sinus*2", "[sinus]*2"},
      {"gx+x", "S3+x"},
      {"zeile", "S4"},
      {"dsinus", "gsinus"},  // no keyword, and its prefix finds column sinus first
  };
  for (const auto& c : cases) {
    // The code of the source text is the reference for its meaning; the translated text must
    // compile to the same bytes.
    std::string before, after;
    ASSERT_TRUE(Check(c.english, before)) << c.english;
    const std::string translated = Translate(c.english, English.get(), Second.get());
    EXPECT_EQ(translated, c.second) << c.english;
    // Checked with the second language's words, because only there could the column name be taken
    // for a keyword or a prefix.
    ASSERT_TRUE(Check(translated, after, Second.get())) << translated;
    EXPECT_EQ(after, before) << c.english;
  }
}

TEST_F(FormulaSyntaxTest, AQuotedNameReadsBackAsItsColumn) {
  for (const char* name : {"speed", "2nd", "a b", "a]b", "#1", "@t", "$", "a#1", "H\xC3\xB6he", "a\xC2\xAE"}) {
    // The name is the only column, so reading it back correctly can give nothing but index 0, code
    // 0x90.
    TFormulaTestTable::Columns = {name};
    std::string code;
    EXPECT_TRUE(Check(QuoteColumnName(name), code)) << name;
    EXPECT_EQ(code, OpCode(0x90)) << name;
  }
}

TEST_F(FormulaSyntaxTest, AColumnFunctionWithoutAWordInTheNewLanguageIsCopied) {
  // This entry is the word behind the d prefix. With it empty, dx and dC2 stay as they were, while
  // deltay uses another entry and still becomes diffy.
  Second->Texts[108].clear();
  EXPECT_EQ(Translate("dx + dC2 + x + deltay", English.get(), Second.get()), "dx + dC2 + x + diffy");
}

TEST_F(FormulaSyntaxTest, WithoutALabelWordAColumnNumberBecomesItsName) {
  // The number form would be a bare number there: "2*C2" must not read as 2*2.
  Second->Texts[110].clear();
  const std::string english = "2*C2 + dC1 + x";
  const std::string translated = Translate(english, English.get(), Second.get());
  EXPECT_EQ(translated, "2*y + gx + x");
  std::string before, after;
  ASSERT_TRUE(Check(english, before));
  ASSERT_TRUE(Check(translated, after, Second.get()));
  EXPECT_EQ(after, before);
}

// Square brackets are the usual quotes; a name that contains a closing one gets braces, so a]b
// becomes {a]b}, while a{b can stay in brackets. An empty name comes back empty, without quotes.
TEST(QuoteColumnName, QuotesWhatANameCannotHoldPlainly) {
  const struct {
    const char* name;
    const char* quoted;
  } cases[] = {
      {"speed", "speed"}, {"2nd", "[2nd]"}, {"a b", "[a b]"}, {"a]b", "{a]b}"}, {"", ""}, {"v_1", "v_1"},
      // Letters whose UTF-8 bytes include 0xAE or 0xB6 are letters; the signs U+00AE and U+00B6
      // and a stray byte still end a name.
      {"H\xC3\xB6he", "H\xC3\xB6he"}, {"\xC3\xAEle", "\xC3\xAEle"}, {"a\xC2\xAE", "[a\xC2\xAE]"},
      {"a\xC2\xB6", "[a\xC2\xB6]"}, {"a\xB6", "[a\xB6]"}, {"a{b", "[a{b]"},
      // What may follow in a name but cannot begin one.
      {"#1", "[#1]"}, {"@t", "[@t]"}, {"$", "[$]"}, {"a#1", "a#1"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteColumnName(c.name), c.quoted) << c.name;
}

}  // namespace
