// Connection texts: the text form of a data source in activity and result files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/elements/ConnectionText.h"
#include "document/tests/activity/ActivityFixture.h"

namespace {

using ConnectionTexts = ActivityFixture;

// Checks both directions between a data source and its text: reading by a table of texts, writing
// by a table of descriptions, and then random descriptions written and read back. Kinds are
// compared as plain numbers, since those are what the tables list. A name containing a comma or
// quote is written in quotes, and only the reader for key texts takes these off again; the plain
// reader keeps them as part of the name. Message boxes are recorded, so a silent reading can be
// told from one that warns.
TEST_F(ConnectionTexts, TextsReadAsTheirKinds) {
  const struct {
    // The leading character matters: " +5" is number 5 but "+9" is kind 7 with the name 9, and "
    // $1F" is 31 while "$10" stays a name. After % the digits are binary (101 is 5), after & octal
    // (17 is 15), so "&18" falls back to a name.
    std::string text;
    uint8_t kind;
    // Only the low 16 bits are kept: 70000 - 65536 = 4464, and 4294967295 gives 65535. One more no
    // longer fits 32 bits, and the whole text is then taken as a name.
    uint16_t number;
    std::string name;
  } cases[] = {
      {" ", 1, 0, " "},          {"0", 0, 0, ""},           {"007", 0, 7, ""},         {" +5", 0, 5, ""},
      {"\t12", 0, 12, ""},       {"70000", 0, 4464, ""},    {"4294967295", 0, 65535, ""},
      {"4294967296", 1, 0, "4294967296"},                   {"12 ", 1, 0, "12 "},      {"$10", 1, 0, "$10"},
      {"x1", 1, 0, "x1"},        {"X1", 1, 0, "X1"},        {"0x1F", 1, 0, "0x1F"},    {"0X1F", 1, 0, "0X1F"},
      {" $1F", 0, 31, ""},       {" +x1F", 0, 31, ""},      {" 0x1F", 0, 31, ""},      {"-5", 1, 0, "-5"},
      {"-", 6, 0, ""},           {"/", 2, 0, ""},           {"/a+b", 2, 0, "a+b"},     {"+", 7, 0, ""},
      {"+Speed", 7, 0, "Speed"}, {"+9", 7, 0, "9"},         {"+x1F", 7, 0, "x1F"}, {";", 9, 0, ""},           {";List", 9, 0, "List"},   {"%101", 0, 5, ""},
      {"&17", 0, 15, ""},        {"&18", 1, 0, "&18"},      {":::", 1, 0, ":::"},      {"*x", 1, 0, "*x"},
      {"*", 3, 0, ""},           {"=", 5, 0, ""},           {":", 10, 0, ""},          {"::", 11, 0, ""},
      {":<", 12, 0, ""},         {"\"a,b\"", 1, 0, "\"a,b\""}, {std::string(256, '1'), 1, 0, std::string(256, '1')},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TChanDescription> d = TextToChanDescription(c.text);
    ASSERT_NE(d, nullptr) << c.text;
    EXPECT_EQ(+d->Kind, +c.kind) << "'" << c.text << "'";
    EXPECT_EQ(d->Number, c.number) << c.text;
    EXPECT_EQ(d->Name, c.name) << c.text;
    EXPECT_EQ(d->SourceObject, nullptr);
  }
  EXPECT_EQ(TextToChanDescription(""), nullptr);
  // None of the texts above may warn, so the single box expected below belongs to the lone percent
  // sign, which still yields a description.
  EXPECT_TRUE(Boxes.empty());

  const std::unique_ptr<TChanDescription> old = TextToChanDescription("%");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->Kind, ChanKind::ValueList);
  EXPECT_EQ(Boxes, (std::vector<Box>{{Lstr(12000), Lstr(12001), MessageBoxFlags::Exclamation}}));
}

TEST_F(ConnectionTexts, SourcesWriteAsTheirTexts) {
  const struct {
    uint8_t kind;
    uint16_t number;
    // The prefix goes inside the quotes and inner quotes are doubled. Kinds 4, 8 and 13 have no
    // text form and give an empty text, whatever their name.
    std::string name, text;
  } cases[] = {
      {0, 0, "ignored", "0"},   {0, 65535, "", "65535"},     {1, 0, "Speed", "Speed"},
      {1, 0, "a,b", "\"a,b\""}, {2, 0, "a*b", "/a*b"},        {2, 0, "say \"hi\"", "\"/say \"\"hi\"\"\""},
      {3, 0, "x", "*"},         {4, 0, "x", ""},             {5, 0, "", "="},
      {6, 0, "", "-"},          {7, 0, "a,b", "\"+a,b\""},   {8, 0, "x", ""},
      {9, 0, "List", ";List"},  {10, 0, "", ":"},            {11, 0, "", "::"},
      {12, 0, "", ":<"},        {13, 0, "x", ""},
  };
  for (const auto& c : cases) {
    const TChanDescription d(c.kind, c.number, c.name, nullptr);
    EXPECT_EQ(ChanDescriptionToText(&d), c.text) << "kind " << +c.kind;
  }
  EXPECT_EQ(ChanDescriptionToText(nullptr), "");
}

// Whatever a description holds, its text stored under a key of its own reads back as the same
// source; only a named channel whose name itself reads as another kind cannot come back.
TEST_F(ConnectionTexts, EveryDescriptionReadsBackFromAPlainKey) {
  // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  // Mostly characters with a meaning in the text form, such as prefixes, the comma, the quote and
  // digits, so that short names hit the special cases often.
  const std::string alphabet = "ab,\" /+;:*=-%&$xX019";
  auto randomName = [&] {
    std::string name;
    for (int n = std::uniform_int_distribution<int>(0, 8)(random); n > 0; --n)
      name += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    return name;
  };
  // The kinds whose text carries the name; for the others a name would be lost in writing and
  // could not be compared.
  const uint8_t named[] = {1, 2, 7, 9};
  int checked = 0;
  for (int round = 0; round < 4000; ++round) {
    const uint8_t kind = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 12)(random));
    const bool hasName = std::find(std::begin(named), std::end(named), kind) != std::end(named);
    const uint16_t number = kind == 0 ? static_cast<uint16_t>(random()) : 0;
    const std::string name = hasName ? randomName() : "";
    if (kind == 1) {
      // A name that reads as another kind, or as nothing, is the exception the text form has.
      Boxes.clear();
      const std::unique_ptr<TChanDescription> plain = TextToChanDescription(name);
      // A name such as 019 reads as a number and an empty one as nothing, so these rounds are left
      // out.
      if (!plain || plain->Kind != 1) continue;
    }
    const TChanDescription d(kind, number, name, nullptr);
    const std::string text = ChanDescriptionToText(&d);
    const std::unique_ptr<TChanDescription> back = KeyTextToChanDescription(text);
    // Both kinds write an empty text, which reads back as no description at all.
    if (kind == 4 || kind == 8) {
      EXPECT_EQ(back, nullptr);
      continue;
    }
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(+back->Kind, +kind) << text;
    EXPECT_EQ(back->Number, number) << text;
    EXPECT_EQ(back->Name, name) << text;
    ++checked;
  }
  // Guards against a loop that skips nearly everything: 2 of 13 kinds have no text, which leaves
  // about 3385 of 4000 rounds, and about 3080 even if every named channel were skipped.
  EXPECT_GT(checked, 2500);
  // The named channel of a comma, which came back quoted before.
  const TChanDescription comma(ChanKind::NamedChannel, 0, "a,b", nullptr);
  EXPECT_EQ(KeyTextToChanDescription(ChanDescriptionToText(&comma))->Name, "a,b");
}

}  // namespace
