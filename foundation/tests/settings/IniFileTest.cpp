#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "foundation/collections/HashedStringList.h"
#include "testing/DeviceRootTest.h"
#include "testing/StringLines.h"
#include "foundation/settings/KestoIniFile.h"
#include "foundation/settings/MemIniFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace {

template <class Ini = TMemIniFile>
std::unique_ptr<Ini> IniOf(const std::string& text) {
  auto ini = std::make_unique<Ini>("");
  TStringList lines;
  lines.SetText(text);
  ini->SetStrings(lines);
  return ini;
}

std::vector<std::string> Serialised(const TMemIniFile& ini) {
  TStringList l;
  ini.GetStrings(l);
  return harness::LinesOf(l);
}

TEST(StringHash, HashAndChains) {
  TStringHash h;
  EXPECT_EQ(h.HashOf("AB"), 326u);                            // rotate left by 2, then xor
  EXPECT_EQ(h.HashOf("KEYNAME_LONGER_THAN_16"), 3651439998u);  // bits wrap around
  h.Add("K", 1);
  h.Add("K", 7);
  h.Add("k", 3);
  EXPECT_EQ(h.ValueOf("K"), 7);  // the later item is found
  EXPECT_EQ(h.ValueOf("k"), 3);  // keys are compared byte for byte
  EXPECT_EQ(h.ValueOf("x"), -1);
  EXPECT_EQ(*h.Find("x"), -1);
  h.Clear();
  EXPECT_EQ(h.ValueOf("K"), -1);
}

TEST(HashedStringList, LookupsFollowEveryChange) {
  THashedStringList l;
  l.Add("a=1");
  l.Add("B=2");
  l.Add("A=3");
  l.Add("plain");
  EXPECT_EQ(l.IndexOfName("a"), 2);  // last line of a name wins, without case
  EXPECT_EQ(l.IndexOfName("plain"), -1);
  EXPECT_EQ(l.IndexOf("PLAIN"), 3);

  struct Step {
    const char* what;
    std::function<void(THashedStringList&)> change;
    const char* name;
    int index;
  } steps[] = {
      {"Put", [](THashedStringList& x) { x.Put(2, "c=3"); }, "a", 0},
      {"Delete", [](THashedStringList& x) { x.Delete(0); }, "a", -1},
      {"Insert", [](THashedStringList& x) { x.Insert(0, "a=0"); }, "b", 1},
      {"Exchange", [](THashedStringList& x) { x.Exchange(0, 2); }, "a", 2},
      {"Move", [](THashedStringList& x) { x.Move(2, 0); }, "a", 0},
      {"Clear", [](THashedStringList& x) { x.Clear(); }, "a", -1},
  };
  for (const auto& s : steps) {
    s.change(l);
    EXPECT_EQ(l.IndexOfName(s.name), s.index) << s.what;
  }

  l.Add("Key=1");
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOfName("KEY"), -1);
  EXPECT_EQ(l.IndexOfName("Key"), 0);
}

// The hashes learn of a change whichever reference makes it.
TEST(HashedStringList, ChangesThroughTheBaseListReachTheHashes) {
  THashedStringList hashed;
  TStringList& l = hashed;
  for (const char* line : {"a=1", "B=2", "A=3", "plain"}) l.Add(line);
  EXPECT_EQ(hashed.IndexOfName("a"), 2);
  EXPECT_EQ(hashed.IndexOf("plain"), 3);

  TStringList other;
  other.Add("y=2");
  struct Step {
    const char* what;
    std::function<void(TStringList&)> change;
    const char* name;
    int nameIndex;
    const char* line;
    int lineIndex;
  } steps[] = {
      {"Put", [](TStringList& x) { x.Put(2, "c=3"); }, "a", 0, "C=3", 2},
      {"Delete", [](TStringList& x) { x.Delete(0); }, "a", -1, "plain", 2},
      {"Insert", [](TStringList& x) { x.Insert(0, "a=0"); }, "b", 1, "PLAIN", 3},
      {"Exchange", [](TStringList& x) { x.Exchange(0, 2); }, "a", 2, "c=3", 0},
      {"Move", [](TStringList& x) { x.Move(2, 0); }, "a", 0, "b=2", 2},
      {"SetText", [](TStringList& x) { x.SetText("x=1\r\nplain\r\n"); }, "x", 0, "plain", 1},
      {"AddStrings", [&](TStringList& x) { x.AddStrings(other); }, "y", 2, "Y=2", 2},
      {"SetSorted", [](TStringList& x) { x.SetSorted(true); }, "x", 1, "plain", 0},
      {"SetCaseSensitive", [](TStringList& x) { x.SetCaseSensitive(true); }, "X", -1, "PLAIN", -1},
      {"Clear", [](TStringList& x) { x.Clear(); }, "x", -1, "plain", -1},
  };
  for (const auto& s : steps) {
    s.change(l);
    EXPECT_EQ(hashed.IndexOfName(s.name), s.nameIndex) << s.what;
    EXPECT_EQ(hashed.IndexOf(s.line), s.lineIndex) << s.what;
  }
}

class MemIniLoad : public harness::DeviceRootTest {};

TEST_F(MemIniLoad, FileFormsAndHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // GetStrings of a TKestoIniFile, so nothing is added
  } cases[] = {
      {"byte-order mark skipped", "\xEF\xBB\xBF[A]\r\nk=1", {"[A]", "k=1"}},
      {"a near mark is text", "\xEF\xBB[A]\n", {"\xEF\xBB[A]"}},
      {"mark bytes later are kept", "[A]\n\xEF\xBB\xBFk=1\n", {"[A]", "\xEF\xBB\xBFk=1"}},
      {"one byte", "x", {"x"}},
      {"two bytes", "[]", {"[]"}},
      {"lines before the first header kept", "k=0\n;c\n\n[A]\nk=1", {"k=0", ";c", "", "[A]", "k=1"}},
      {"CR, LF, CR LF", "[A]\rx\ny\r\nz", {"[A]", "x", "y", "z"}},
      {"blanks make no header", "[A]\n [B]\n[C] \n[D]E]\n", {"[A]", " [B]", "[C] ", "[D]E]"}},
      {"comments and empty lines kept in a section", "[A]\n\n;c\nk=1\n\n", {"[A]", "", ";c", "k=1", ""}},
  };
  for (const auto& c : cases) {
    const std::string path = Make("a.ini", c.bytes);
    TKestoIniFile ini(path);
    EXPECT_EQ(Serialised(ini), c.lines) << c.what;
  }

  // The first line of a file that starts with the mark is found by its name.
  TMemIniFile bom(Make("b.ini", "\xEF\xBB\xBF[Main]\r\nk=1\r\n"));
  EXPECT_EQ(bom.ReadString("MAIN", "k", "-"), "1");
}

TEST_F(MemIniLoad, MissingFilesAndFolders) {
  std::filesystem::create_directory(root_ / "folder.ini");
  for (const char* name : {"", "\\missing.ini", "\\folder.ini", "\\..\\..\\outside.ini"}) {
    TMemIniFile ini(name);
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0) << name;
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d") << name;
  }
}

TEST(MemIniFile, SectionsAndKeys) {
  auto ini = IniOf(
      "[main]\nKey = 1\nEmpty=\na=1\nA=2\nnoequals\n"
      "[Main]\nlater=1\n");
  EXPECT_EQ(ini->ReadString("MAIN", "Key", "d"), "d");  // the stored name is "Key "
  EXPECT_EQ(ini->ReadString("main", "later", "d"), "1");
  EXPECT_EQ(ini->ReadString("main", "a", "d"), "d");  // only the later section is seen

  TStringList sections;
  ini->ReadSections(sections);
  EXPECT_EQ(harness::LinesOf(sections), (std::vector<std::string>{"main", "Main"}));

  auto one = IniOf("[S]\nKey = 1\nEmpty=\na=1\nA=2\nnoequals\n");
  EXPECT_EQ(one->ReadString("s", "Empty", "d"), "");
  EXPECT_EQ(one->ReadString("s", "a", "d"), "2");
  one->WriteString("S", "a", "3");  // replaces the later line
  TStringList values;
  one->ReadSectionValues("S", values);
  EXPECT_EQ(harness::LinesOf(values), (std::vector<std::string>{"Key = 1", "Empty=", "a=1", "a=3", "noequals"}));
  one->ReadSection("S", values);
  EXPECT_EQ(harness::LinesOf(values), (std::vector<std::string>{"Key ", "Empty", "a", "a", ""}));

  one->WriteString("New", "x", "y");
  one->DeleteKey("S", "Empty");
  EXPECT_EQ(one->ReadString("NEW", "X", "d"), "y");
  EXPECT_EQ(one->ReadString("S", "Empty", "d"), "d");
  one->EraseSection("s");
  one->ReadSection("S", values);
  EXPECT_EQ(values.Count(), 0);
  EXPECT_EQ(Serialised(*one), (std::vector<std::string>{"[New]", "x=y", ""}));
}

TEST(MemIniFile, TypedReads) {
  auto ini = IniOf(
      "[v]\n"
      "hex=0x1F\nHEX2=0X10\nbare=1F\ndollar=$ff\nneg=-$10\nspaced=\t 12 \nplus=+7\n"
      "max=2147483647\nover=2147483648\nmin=-2147483648\nhexover=0xFFFFFFFF\nshort=0x\ninner=1 2\nempty=\n"
      "b2=2\nb0=0\nbtrue=true\n"
      "f1=2.5\nf2= 2,5 \nf3=1e3\nf4=abc\nf5=.5\n");
  struct Case {
    const char* key;
    int32_t expected;
  } ints[] = {
      {"hex", 31},        {"HEX2", 16},      {"bare", -99},     {"dollar", 255},  {"neg", -16},
      {"spaced", 12},     {"plus", 7},       {"max", 2147483647}, {"over", -99},  {"min", INT32_MIN},
      {"hexover", -99},   {"short", -99},    {"inner", -99},    {"empty", -99},   {"missing", -99},
  };
  for (const auto& c : ints) EXPECT_EQ(ini->ReadInteger("v", c.key, -99), c.expected) << c.key;

  EXPECT_TRUE(ini->ReadBool("v", "b2", false));
  EXPECT_FALSE(ini->ReadBool("v", "b0", true));
  EXPECT_TRUE(ini->ReadBool("v", "btrue", true));
  EXPECT_FALSE(ini->ReadBool("v", "btrue", false));

  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    EXPECT_EQ(ini->ReadFloat("v", "f1", -1), 2.5) << separator;
    EXPECT_EQ(ini->ReadFloat("v", "f2", -1), 2.5) << separator;
    EXPECT_EQ(ini->ReadFloat("v", "f3", -1), 1000) << separator;
    EXPECT_EQ(ini->ReadFloat("v", "f4", -1), -1) << separator;
    EXPECT_EQ(ini->ReadFloat("v", "f5", -1), 0.5) << separator;
    EXPECT_EQ(ini->ReadFloat("v", "empty", -1), -1) << separator;
  }
  SetDecimalSeparator('.');
}

TEST(MemIniFile, FloatsAreWrittenWithFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1.5, "1.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {0, "0"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
  };
  TMemIniFile ini("");
  for (const auto& c : cases) {
    ini.WriteFloat("f", "x", c.value);
    EXPECT_EQ(ini.ReadString("f", "x", ""), c.text);
    EXPECT_NEAR(ini.ReadFloat("f", "x", -1), c.value, std::fabs(c.value) * 1e-14) << c.text;
  }
  // Written under one separator, read under the other.
  SetDecimalSeparator(',');
  ini.WriteFloat("f", "x", 1.25);
  EXPECT_EQ(ini.ReadString("f", "x", ""), "1,25");
  SetDecimalSeparator('.');
  EXPECT_EQ(ini.ReadFloat("f", "x", -1), 1.25);
  ini.WriteFloat("f", "x", -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ini.ReadString("f", "x", ""), "-INF");
  EXPECT_EQ(ini.ReadFloat("f", "x", 0), -std::numeric_limits<double>::infinity());
  ini.WriteFloat("f", "x", std::nan(""));
  EXPECT_TRUE(std::isnan(ini.ReadFloat("f", "x", 0)));
}

TEST(MemIniFile, DatesAndTimes) {
  auto ini = IniOf(
      "[d]\nepoch=1899-12-30\ny2k=2000-01-01\nnoon=12:00\nprecise=06:30:15.250\n"
      "stamp=2000-01-01 06:00:00\nbefore=1899-12-29 12:00\nbadday=2000-02-30\nleap=2000-02-29\nbadtime=24:00\n"
      "words=today\n");
  EXPECT_EQ(ini->ReadDate("d", "epoch", -1), 0);
  EXPECT_EQ(ini->ReadDate("d", "y2k", -1), 36526);
  EXPECT_EQ(ini->ReadDate("d", "leap", -1), 36585);
  EXPECT_EQ(ini->ReadDate("d", "badday", -1), -1);
  EXPECT_EQ(ini->ReadDate("d", "stamp", -1), -1);  // a date read takes no time
  EXPECT_EQ(ini->ReadTime("d", "noon", -1), 0.5);
  EXPECT_DOUBLE_EQ(ini->ReadTime("d", "precise", -1), (6 * 3600 + 30 * 60 + 15.25) / 86400);
  EXPECT_EQ(ini->ReadTime("d", "badtime", -1), -1);
  EXPECT_EQ(ini->ReadDateTime("d", "stamp", -1), 36526.25);
  EXPECT_EQ(ini->ReadDateTime("d", "before", -1), -1.5);  // the class library's negative days
  EXPECT_EQ(ini->ReadDateTime("d", "noon", -1), 0.5);
  EXPECT_EQ(ini->ReadDateTime("d", "words", -1), -1);

  TMemIniFile out("");
  const TDateTime when = 45000 + (13 * 3600 + 14 * 60 + 15.5) / 86400;
  out.WriteDateTime("d", "t", when);
  out.WriteDate("d", "day", when);
  out.WriteTime("d", "time", when);
  out.WriteDateTime("d", "neg", -1.5);
  EXPECT_EQ(out.ReadString("d", "t", ""), "2023-03-15 13:14:15.500");
  EXPECT_EQ(out.ReadString("d", "day", ""), "2023-03-15");
  EXPECT_EQ(out.ReadString("d", "time", ""), "13:14:15.500");
  EXPECT_NEAR(out.ReadDateTime("d", "t", 0), when, 1e-9);
  EXPECT_EQ(out.ReadDateTime("d", "neg", 0), -1.5);

  // The first and last days a date text can hold read back; days beyond them are refused
  // rather than written as texts that read as the default.
  out.WriteDate("d", "first", -693593);
  out.WriteDateTime("d", "last", 2958465.5);
  EXPECT_EQ(out.ReadString("d", "first", ""), "0001-01-01");
  EXPECT_EQ(out.ReadDate("d", "first", 0), -693593);
  EXPECT_EQ(out.ReadString("d", "last", ""), "9999-12-31 12:00:00");
  EXPECT_EQ(out.ReadDateTime("d", "last", 0), 2958465.5);
  for (TDateTime beyond : {-693594.0, -2958465.0, 2958466.0, 2958466.5}) {
    EXPECT_THROW(out.WriteDate("d", "x", beyond), EConvertError) << beyond;
    EXPECT_THROW(out.WriteDateTime("d", "x", beyond), EConvertError) << beyond;
  }
  EXPECT_EQ(out.ReadString("d", "x", "none"), "none");
}

TEST(MemIniFile, BinaryStreams) {
  TMemIniFile ini("");
  TMemoryStream source;
  source.WriteString(std::string("\x00\x01\xAB\xFF", 4));
  source.SetPosition(1);
  ini.WriteBinaryStream("b", "x", source);
  EXPECT_EQ(ini.ReadString("b", "x", ""), "01ABFF");

  TMemoryStream target;
  target.WriteString("ab");
  target.SetPosition(1);
  EXPECT_EQ(ini.ReadBinaryStream("b", "x", target), 3);
  EXPECT_EQ(target.Position(), 1);
  EXPECT_EQ(target.DataString(), std::string("a\x01\xAB\xFF", 4));

  TMemoryStream empty;
  ini.WriteBinaryStream("b", "none", empty);  // nothing is written for no bytes
  EXPECT_EQ(ini.ReadString("b", "none", "absent"), "absent");
  EXPECT_EQ(ini.ReadBinaryStream("b", "none", target), 0);
}

class MemIniSave : public harness::DeviceRootTest {};

TEST_F(MemIniSave, PlainAndKeptLines) {
  const std::string text = "; top comment\r\n\r\n[A]\r\n;comment\r\nk=1\r\n\r\n[B]\r\n\r\nx=2\r\n";
  {
    TMemIniFile plain(Make("plain.ini", text));
    plain.UpdateFile();
  }
  // Plain INI files lose comments and empty lines and get one empty line after each section; the
  // settings reader's keep them, the top comment too.
  EXPECT_EQ(Content("plain.ini"), "[A]\r\nk=1\r\n\r\n[B]\r\nx=2\r\n\r\n");

  TKestoIniFile kept(Make("kept.ini", "\xEF\xBB\xBF" + text));
  kept.WriteString("B", "x", "3");
  kept.UpdateFile();
  EXPECT_EQ(Content("kept.ini"), "; top comment\r\n\r\n[A]\r\n;comment\r\nk=1\r\n\r\n[B]\r\n\r\nx=3\r\n");
}

TEST_F(MemIniSave, FailedSaveKeepsTheOldFile) {
  const std::string path = Make("old.ini", "[A]\r\nk=1\r\n");
  TMemIniFile ini(path);
  ini.WriteString("A", "k", "2");
  ::chmod((root_ / "old.ini").c_str(), 0444);
  EXPECT_THROW(ini.UpdateFile(), EStreamError);
  EXPECT_EQ(Content("old.ini"), "[A]\r\nk=1\r\n");

  ini.FileName = "\\no folder\\new.ini";
  EXPECT_THROW(ini.UpdateFile(), EFOpenError);
  EXPECT_FALSE(std::filesystem::exists(root_ / "no folder"));
}

TEST(KestoIniFile, RawSections) {
  auto ini = IniOf<TKestoIniFile>("[T]\nline 1\n\n;c\n  \n\n\n[E]\n\n\n[K]\nk=1\n");
  TStringList lines;
  ini->ReadRawSection("t", lines, true);
  EXPECT_EQ(harness::LinesOf(lines), (std::vector<std::string>{"line 1", "", ";c", "  "}));
  ini->ReadRawSection("T", lines, false);
  EXPECT_EQ(lines.Count(), 6);
  ini->ReadRawSection("E", lines, true);
  EXPECT_EQ(lines.Count(), 0);
  ini->ReadRawSection("missing", lines, true);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(ini->ReadString("K", "k", ""), "1");
}

}  // namespace
