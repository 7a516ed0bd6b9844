#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/BinaryRecords.h"
#include "foundation/tests/container/ContainerTestRoot.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/zip/ZipArchive.h"

using namespace container_test;

namespace {

std::string Reference(const std::string& ref, const std::string& name, const std::string& source,
                      const std::string& stamp) {
  return ref + '\0' + name + '\0' + source + '\0' + stamp;
}

// The message of what action raises; empty when it raises nothing.
template <class Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST_F(BinaryContainerTest, WriterProducesTheBytesOfTheFormat) {
  Make("f0.bin", "a");
  Make("f1.bin", "bc");
  Make("f2.bin", "xyz");
  {
    tBinaryConfigFile f("\\a.qxa", true);
    ASSERT_TRUE(f.IsOpen);
    f.BeginSection("A", -1);
    f.WriteInteger("N", 5);
    f.BeginSection("AB", -1);
    f.WriteInteger("N", 3);
    f.BeginSection("X", -1);  // nothing written: no record
    f.EndSection();
    f.BeginSection("T", -1);
    f.WriteText("ab");
    f.WriteText("c");
    f.BeginSection("U", -1);  // text parts count from 0 again
    f.WriteText("d");
    f.BeginSection("V", -1);
    f.WriteString("E", "");
    f.WriteBool("B", true);
    f.WriteFloat("F", 2.0);
    f.WriteWord("W", 0x1234);
    f.WriteByte("Y", 7);
    f.WriteCardinal("C", 0xFFFFFFFFu);
    f.WriteIndexedInteger("I", 3, 9);
    TStream* raw = f.BeginSectionStream("D", -1);
    ASSERT_NE(raw, nullptr);
    raw->WriteBuffer("12345678", 8);
    f.EndSection();
    f.BeginSection("S", 4);
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      f.WriteFileItem("P" + n, "\\f" + n + ".bin", smStored, "E" + n, "s", false);
    }
    f.Close();
  }
  std::string expected = Hex("51 58 41 20 10 00 00 00 01 00 00 00 02 00 00 00");
  expected += Hex("1F 00 00 00 00 00 00 00 0E 00 00 00 00 01 41");
  expected += Hex("10 00 00 00 0B 00 00 00 01 00 02 4E 05 00 00 00");
  const std::string sectionAB = Section("AB", Item("N", vtInteger, Le(3, 4)));
  EXPECT_EQ(sectionAB.size(), 32u);
  expected += sectionAB;
  expected += Section("T", Hex("11 00 00 00 0B 00 00 00 00 01 04 00 00 00 00 61 62") + Item("", vtString, "c", 1));
  expected += Section("U", Item("", vtString, "d", 0));
  const std::string emptyString = Item("E", vtString, "");
  EXPECT_EQ(emptyString.size(), 12u);
  expected += Section("V", emptyString + Item("B", vtByte, "\x01") +
                               Item("F", vtExtended, Hex("00 00 00 00 00 00 00 80 00 40")) +
                               Item("W", vtWord, Le(0x1234, 2)) + Item("Y", vtByte, "\x07") +
                               Item("C", vtInteger, Hex("FF FF FF FF")) + Item("I", vtInteger, Le(9, 4), 3));
  const std::string raw = Section("D", "12345678");
  EXPECT_EQ(raw.size(), 23u);
  expected += raw;
  std::string references;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    references += Item("P" + n, vtString, Reference(n, "E" + n, "\\f" + n + ".bin", "s"));
  }
  expected += Section("S", references, 4);
  expected += Section("\x01", "a", 0) + Section("\x01", "bc", 1);
  expected += Hex("16 00 00 00 00 00 00 00 0E 00 00 00 01 01 01 02 00 00 00") + "xyz";
  EXPECT_EQ(Content("a.qxa"), expected);
}

TEST_F(BinaryContainerTest, HeaderChecksAndUnknownHeaderBytes) {
  const std::string body = Section("S", Item("K", vtInteger, Le(7, 4)));
  struct Case {
    const char* what;
    std::string bytes;
    bool open;
    int32_t value;
  } cases[] = {
      {"valid", FileHeader() + body, true, 7},
      {"version 2", FileHeader(16, 2) + body, false, -1},
      {"magic QXA and a zero", FileHeader(16, 1, 2, std::string("QXA\0", 4)) + body, false, -1},
      {"magic QXAx", FileHeader(16, 1, 2, "QXAx") + body, false, -1},
      {"sub-version 1", FileHeader(16, 1, 1) + body, true, 7},
      {"sub-version 7", FileHeader(16, 1, 7) + body, true, 7},
      {"first record at 24", FileHeader(24) + "\x01\x02\x03\x04\x05\x06\x07\x08" + body, true, 7},
      {"section header of 18", FileHeader() + Section("S", Item("K", vtInteger, Le(7, 4)), -1, 18), true, 7},
      {"item header of 18", FileHeader() + Section("S", Item("K", vtInteger, Le(7, 4), -1, 18)), true, 7},
      {"exactly the header", FileHeader(), true, -1},
      {"15 bytes", FileHeader().substr(0, 15), false, -1},
      {"first record past the end", FileHeader(4000) + body, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tBinaryConfigFile f(Make("h.qxa", c.bytes), false);
    EXPECT_EQ(f.IsOpen, c.open);
    EXPECT_EQ(f.ReadInteger("S", "K", -1), c.value);
  }
  tBinaryConfigFile missing("\\none.qxa", false);
  EXPECT_FALSE(missing.IsOpen);
  EXPECT_EQ(missing.GetFileName(), "\\none.qxa");
  EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");
  EXPECT_EQ(missing.ReadSectionLines("S")->Count(), 0);
  EXPECT_EQ(missing.SectionStream("S", -1).Size(), 0);
}

TEST(BinaryRecords, IsBinaryConfigFileName) {
  struct Case {
    const char* name;
    bool binary;
  } cases[] = {
      {"\\DataFlash\\Lesson.QXA", true},     {"a.qxr", true},       {"b.qxs", true},
      {"c.qxatranslation", true},            {"x.QxRtranslation", true},
      {"lesson.qxa.bak", false},             {"project.kpr", false}, {"qxa", false},
      {"\\dir.qxa\\file", false},            {"c:.qxa", true},       {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBinaryConfigFileName(c.name), c.binary) << c.name;
}

TEST_F(BinaryContainerTest, NamesAreLimitedTo255BytesInTheCodePage) {
  const std::string cyrillic = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xD0\xB6";  // U+0436, one byte in code page 1251
    return s;
  }();
  {
    tBinaryConfigFile f("\\n.qxa", true);
    f.BeginSection(std::string(255, 's'), -1);
    f.WriteByte("k", 1);
    EXPECT_EQ(ErrorOf([&] { f.BeginSection(std::string(256, 't'), -1); }),
              "Internal error -- Section name longer than 255 characters: " + std::string(256, 't'));
    f.WriteByte("j", 2);  // still in the section before
    EXPECT_EQ(ErrorOf([&] { f.WriteByte(std::string(256, 'k'), 9); }),
              "Internal error -- Item name longer than 255 characters: " + std::string(256, 'k'));
    f.SetCharset(204);
    f.BeginSection(cyrillic, -1);
    f.WriteByte(cyrillic.substr(0, 20), 3);
    f.Close();
  }
  EXPECT_NE(Content("n.qxa").find(std::string(200, '\xE6')), std::string::npos);
  tBinaryConfigFile r("\\n.qxa", false);
  r.SetCharset(204);
  EXPECT_EQ(r.ReadByte(std::string(255, 's'), "k", 0), 1);
  EXPECT_EQ(r.ReadByte(std::string(255, 's'), "j", 0), 2);
  EXPECT_EQ(r.ReadByte(std::string(255, 's'), std::string(256, 'k'), 0), 0);
  EXPECT_EQ(r.ReadByte(cyrillic, cyrillic.substr(0, 20), 0), 3);
}

TEST_F(BinaryContainerTest, ZippedTextsHoldOneEntryWithOrWithoutConversion) {
  const std::string text = "caf\xC3\xA9 {\\rtf1}";  // UTF-8
  {
    tBinaryConfigFile f("\\z.qxa", true);
    f.BeginSection("R", -1);
    f.WriteCompressedText(text, false);
    f.WriteCompressedText(text, true);
    f.Close();
  }
  const std::string file = Content("z.qxa");
  size_t at = 16 + 14 + 1;
  std::vector<std::string> stored;
  for (int part = 0; part < 2; ++part) {
    ASSERT_EQ(static_cast<uint8_t>(file[at + 10]), vtZippedText);
    ASSERT_EQ(static_cast<uint8_t>(file[at + 9]), 1);  // indexed
    const uint32_t length = static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
    TMemoryStream archive;
    archive.WriteString(file.substr(at + 15, length - 15));
    archive.SetPosition(0);
    platform::ZipReader reader(archive);
    const auto entries = reader.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "TheString");
    EXPECT_EQ(entries[0].Attributes, 32u);
    EXPECT_EQ(entries[0].Date, platform::NoDosDate);
    EXPECT_EQ(entries[0].Flags & 0x800, 0u);
    std::string bytes;
    ASSERT_TRUE(reader.ExtractToString("TheString", bytes, 1000));
    stored.push_back(bytes);
    at += length;
  }
  EXPECT_EQ(stored[0], text);
  EXPECT_EQ(stored[1], "caf\xE9 {\\rtf1}");

  tBinaryConfigFile r("\\z.qxa", false);
  std::string back;
  bool zipped = false;
  ASSERT_TRUE(r.ReadTextPart("R", 0, back, zipped, false, true));
  EXPECT_TRUE(zipped);
  EXPECT_EQ(back, text);
  ASSERT_TRUE(r.ReadTextPart("R", 1, back, zipped, true, true));
  EXPECT_EQ(back, text);
}

TEST_F(BinaryContainerTest, WritingNeverDestroysThePreviousFile) {
  const std::string old = Make("keep.qxa", "the old file");
  auto unchanged = [&] { return Content("keep.qxa") == "the old file"; };

  // Files to embed that cannot be read, in each storage mode.
  const struct {
    uint8_t mode;
    const char* path;
  } unreadable[] = {{smStored, "\\missing.png"}, {smZippedFile, "\\missing.png"}, {smZippedFolder, "\\nofolder\\a.htm"}};
  for (const auto& u : unreadable) {
    SCOPED_TRACE(u.mode);
    tBinaryConfigFile f(old, true);
    f.BeginSection("S", -1);
    f.WriteByte("k", 1);
    f.WriteFileItem("P", u.path, u.mode, "E", "stamp", false);
    EXPECT_NE(ErrorOf([&] { f.Close(); }), "");
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(f.IsOpen);
    EXPECT_EQ(ErrorOf([&] { f.Close(); }), "");  // once closed, nothing more
  }
  EXPECT_EQ(ErrorOf([&] {
              tBinaryConfigFile f(old, true);
              f.BeginSection("S", -1);
              f.WriteFileItem("P", "\\nofolder\\a.htm", smZippedFolder, "E", "stamp", false);
              f.Close();
            }),
            "Internal error -- cannot handle zipping/unzipping of a file (\\nofolder\\)");
  EXPECT_TRUE(unchanged());

  // A caller's exception while writing: the object is freed during unwinding.
  try {
    tBinaryConfigFile f(old, true);
    f.BeginSection("S", -1);
    f.WriteByte("k", 1);
    throw std::runtime_error("caller failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(unchanged());
  EXPECT_TRUE(TempEntries().empty());

  // Freed without Close: finished all the same.
  {
    tBinaryConfigFile f(old, true);
    f.BeginSection("S", -1);
    f.WriteByte("k", 1);
  }
  tBinaryConfigFile r(old, false);
  EXPECT_EQ(r.ReadByte("S", "k", 0), 1);

  EXPECT_THROW(tBinaryConfigFile("\\nofolder\\a.qxa", true), EFOpenError);
  EXPECT_FALSE(std::filesystem::exists(root_ / "nofolder"));
}

// A writer that cannot create its file without raising, as the activity files open it.
class QuietWriter : public tBinaryConfigFile {
public:
  explicit QuietWriter(const std::string& name) : tBinaryConfigFile(name, true, nullptr, false) {}
};

TEST_F(BinaryContainerTest, DiscardedWritersKeepThePreviousFile) {
  const std::string old = Make("keep.qxa", "the old file");
  Make("pic.png", std::string(300000, 'p'));  // beyond the output buffer: written as it is stored
  // Discarded before anything, after a section, after a large embedded file was registered and
  // after sections went to the file: Close raises each time, and nothing of the new file stays.
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    tBinaryConfigFile f(old, true);
    if (step >= 1) {
      f.BeginSection("S", -1);
      f.WriteByte("k", 1);
    }
    if (step >= 2) f.WriteFileItem("P", "\\pic.png", smStored, "E", "stamp", false);
    if (step >= 3) {
      TStream* raw = f.BeginSectionStream("Raw", -1);
      ASSERT_NE(raw, nullptr);
      const std::string big(300000, 'r');
      raw->WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
      f.BeginSection("T", -1);
    }
    f.Discard();
    EXPECT_FALSE(f.IsOpen);
    EXPECT_EQ(f.BeginSectionStream("After", -1), nullptr);
    f.WriteByte("k", 2);
    EXPECT_NE(ErrorOf([&] { f.Close(); }), "");
    EXPECT_EQ(Content("keep.qxa"), "the old file");
    EXPECT_EQ(NamesIn(""), (std::set<std::string>{"Temp", "keep.qxa", "pic.png"}));
  }
  // Freed after a Discard without Close: nothing is committed either.
  {
    tBinaryConfigFile f(old, true);
    f.BeginSection("S", -1);
    f.WriteByte("k", 1);
    f.Discard();
  }
  EXPECT_EQ(Content("keep.qxa"), "the old file");
  // A reader is not affected.
  tBinaryConfigFile r(Make("r.qxa", FileHeader()), false);
  r.Discard();
  EXPECT_TRUE(r.IsOpen);

  // A writer that could not create its file is not open, and its Close raises.
  QuietWriter missing("\\nofolder\\a.qxa");
  EXPECT_FALSE(missing.IsOpen);
  missing.WriteByte("k", 1);
  EXPECT_NE(ErrorOf([&] { missing.Close(); }), "");
  EXPECT_FALSE(std::filesystem::exists(root_ / "nofolder"));
}

TEST_F(BinaryContainerTest, TypedValuesReadBackWithTheirDefaults) {
  {
    tBinaryConfigFile f("\\v.qxa", true);
    f.BeginSection("S", -1);
    f.WriteString("Str", "gr\xC3\xBC\xC3\x9F");
    f.WriteBool("Yes", true);
    f.WriteBool("No", false);
    f.WriteInteger("Int", -123456);
    f.WriteCardinal("Card", 4000000000u);
    f.WriteWord("Word", 65535);
    f.WriteByte("Byte", 255);
    f.WriteFloat("Float", -1.5e-300);
    f.WriteFloat("Nan", std::nan(""));
    f.WriteIndexedString("Str", 2, "second");
    f.BeginSection("S", 7);
    f.WriteInteger("Int", 77);
    f.Close();
  }
  tBinaryConfigFile r("\\v.qxa", false);
  EXPECT_EQ(r.ReadString("S", "Str", ""), "gr\xC3\xBC\xC3\x9F");
  EXPECT_TRUE(r.ReadBool("S", "Yes", false));
  EXPECT_FALSE(r.ReadBool("S", "No", true));
  EXPECT_EQ(r.ReadInteger("S", "Int", 0), -123456);
  EXPECT_EQ(r.ReadCardinal("S", "Card", 0), 4000000000u);
  EXPECT_EQ(r.ReadWord("S", "Word", 0), 65535);
  EXPECT_EQ(r.ReadByte("S", "Byte", 0), 255);
  EXPECT_EQ(r.ReadFloat("S", "Float", 0), -1.5e-300);
  EXPECT_TRUE(std::isnan(r.ReadFloat("S", "Nan", 0)));
  EXPECT_EQ(r.ReadIndexedString("S", "Str", "", -1, 2), "second");
  EXPECT_EQ(r.ReadIndexedInteger("S", "Int", 0, 7, -1), 77);
  EXPECT_EQ(r.ReadIndexedString("S", "Str", "d", -1, 3), "d");
  EXPECT_EQ(r.ReadInteger("S", "Missing", -9), -9);
  EXPECT_EQ(r.ReadString("Nowhere", "Str", "d"), "d");
  EXPECT_EQ(r.ReadIndexedInteger("S", "Int", -9, 8, -1), -9);
  // Only -1 means "no index"; another negative index names nothing.
  EXPECT_EQ(r.ReadIndexedInteger("S", "Int", -9, -2, -1), -9);
  EXPECT_EQ(r.ReadIndexedString("S", "Str", "d", -1, -2), "d");
  EXPECT_EQ(r.SectionStream("S", -3).Size(), 0);
  EXPECT_EQ(r.ReadString("s", "Str", "case counts"), "case counts");
}

TEST_F(BinaryContainerTest, IntegerWidthsAndTypeErrors) {
  const std::string file = FileHeader() + Section("S", Item("B", vtByte, "\xC8") + Item("W", vtWord, "\xFF\xFF") +
                                                         Item("I", vtInteger, "\xFF\xFF\xFF\xFF") +
                                                         Item("Z", vtZippedText, "PK") + Item("X", 9, "?"));
  tBinaryConfigFile r(Make("w.qxa", file), false);
  EXPECT_EQ(r.ReadInteger("S", "B", 0), 200);
  EXPECT_EQ(r.ReadInteger("S", "W", 0), 65535);
  EXPECT_EQ(r.ReadInteger("S", "I", 0), -1);
  EXPECT_EQ(r.ReadCardinal("S", "I", 0), 4294967295u);
  EXPECT_EQ(r.ReadCardinal("S", "B", 0), 200u);
  const struct {
    std::string error;
    std::string expected;
  } errors[] = {
      {ErrorOf([&] { r.ReadFloat("S", "I", 0); }), "Internal error -- Not a Real value \"S\" \"I\""},
      {ErrorOf([&] { r.ReadWord("S", "B", 0); }), "Internal error -- Not a Word value \"S\" \"B\""},
      {ErrorOf([&] { r.ReadString("S", "Z", ""); }), "Internal error -- Not a string value \"S\" \"Z\""},
      {ErrorOf([&] { r.ReadByte("S", "W", 0); }), "Internal error -- Not a Byte value \"S\" \"W\""},
      {ErrorOf([&] { r.ReadBool("S", "I", false); }), "Internal error -- Not a Byte/Boolean value \"S\" \"I\""},
      {ErrorOf([&] { r.ReadInteger("S", "X", 0); }), "Internal error -- Not an Int value \"S\" \"X\""},
      {ErrorOf([&] { r.ReadCardinal("S", "Z", 0); }), "Internal error -- Not an Int value \"S\" \"Z\""},
  };
  for (const auto& e : errors) EXPECT_EQ(e.error, e.expected);
  EXPECT_EQ(r.ReadInteger("S", "B", 0), 200);  // the reader goes on after an error
}

TEST_F(BinaryContainerTest, FindingSectionsAndKeys) {
  const std::string file =
      FileHeader() +
      Section("PS", Item("K", vtString, "prefixed") + Item("", vtString, "part", 0) + Item("L", vtString, "last")) +
      Section("D", Item("K", vtString, "first")) + Section("D", Item("K", vtString, "second")) +
      Section("E", Item("A", vtByte, "\x01") + Item("B", vtByte, "\x02") + Item("C", vtByte, "\x03"));
  tBinaryConfigFile r(Make("f.qxa", file), false);
  EXPECT_EQ(r.ReadString("D", "K", ""), "first");  // the first of two equal sections
  r.SectionPrefix = "P";
  EXPECT_EQ(r.ReadString("S", "K", ""), "prefixed");
  EXPECT_EQ(r.ReadString("S", "", "no text parts"), "no text parts");
  EXPECT_EQ(r.ReadString("S", "L", ""), "last");
  r.SectionPrefix.clear();
  // Any order finds every key: last first, then the first, then in order.
  EXPECT_EQ(r.ReadByte("E", "C", 0), 3);
  EXPECT_EQ(r.ReadByte("E", "A", 0), 1);
  EXPECT_EQ(r.ReadByte("E", "B", 0), 2);
  EXPECT_EQ(r.ReadByte("E", "C", 0), 3);
  EXPECT_EQ(r.ReadByte("E", "B", 0), 2);
  EXPECT_EQ(r.ReadByte("E", "Q", 0), 0);
  EXPECT_EQ(r.ReadByte("E", "A", 0), 1);
}

TEST_F(BinaryContainerTest, TextPartsZippedOrNotAndRawSections) {
  {
    tBinaryConfigFile f("\\t.qxa", true);
    f.SetCharset(0);
    f.BeginSection("T", -1);
    f.WriteText("one\r\nline");
    f.WriteCompressedText("two \xC3\xA9", true);
    f.WriteText("three");
    f.BeginSection("Raw", -1);
    f.WriteTextPart("\xE9t\xE9");  // already in the code page
    f.BeginSectionStream("Data", 3)->WriteBuffer("\x00\x01\x02", 3);
    f.Close();
  }
  tBinaryConfigFile r("\\t.qxa", false);
  EXPECT_EQ(LinesOf(*r.ReadSectionLines("T")), (std::vector<std::string>{"one\r\nline", "two \xC3\xA9", "three"}));
  EXPECT_EQ(LinesOf(*r.ReadTextLines("T", true)), (std::vector<std::string>{"one\r\nline"}));
  EXPECT_EQ(r.ReadSectionText("T"), "one\r\nline");
  EXPECT_EQ(r.ReadText("Raw", true), "\xE9t\xE9");
  EXPECT_EQ(r.ReadSectionText("Raw"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(r.ReadSectionLines("Nowhere")->Count(), 0);
  TKestoMemoryStream& data = r.SectionStream("Data", 3);
  EXPECT_EQ(data.Position(), 0);
  EXPECT_EQ(data.DataString(), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(r.SectionStream("Data", -1).Size(), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BinaryContainerTest, DamagedFilesAnswerDefaultsAndNeverReadOutside) {
  const std::string good = Section("G", Item("K", vtInteger, Le(1, 4)));
  const std::string item = Item("K", vtInteger, Le(7, 4));
  struct Case {
    const char* what;
    std::string records;
    int32_t s;  // ReadInteger("S", "K", -1)
  } cases[] = {
      {"section shorter than its header", Section("S", item, -1, 14, 5), -1},
      {"section length negative", Section("S", item, -1, 14, -1), -1},
      {"section past the end of the file", Section("S", item, -1, 14, 1 << 30), -1},
      {"section length at the limit", Section("S", item, -1, 14, INT64_MAX), -1},
      {"section header size 13", Section("S", item, -1, 13), -1},
      {"section header size huge", Section("S", item, -1, 14) .replace(8, 4, Le(0xFFFFFFF0u, 4)), -1},
      {"section index flag 2", Section("S", item).replace(12, 1, "\x02"), -1},
      {"trailing bytes after a section", Section("S", item) + "\x01\x02\x03", 7},
      {"item shorter than its header", Section("S", Item("K", vtInteger, Le(7, 4), -1, 11, 3)), -1},
      {"item of length 0", Section("S", Item("K", vtInteger, Le(7, 4), -1, 11, 0)), -1},
      {"item past its section", Section("S", Item("K", vtInteger, Le(7, 4), -1, 11, 400)) + good, -1},
      {"item header size 5", Section("S", Item("K", vtInteger, Le(7, 4), -1, 5)), -1},
      {"item value too short for its type", Section("S", Item("K", vtInteger, "\x07")), -1},
      {"good item before a damaged one", Section("S", item + Item("L", vtByte, "\x01", -1, 11, 2)), 7},
      {"damaged section after the wanted one", Section("S", item) + Section("T", item, -1, 14, 3), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tBinaryConfigFile r(Make("d.qxa", FileHeader() + good + c.records + good), false);
    ASSERT_TRUE(r.IsOpen);
    EXPECT_EQ(r.ReadInteger("G", "K", -1), 1);
    EXPECT_EQ(r.ReadInteger("S", "K", -1), c.s);
    EXPECT_EQ(r.ReadString("S", "L", "d"), "d");
    EXPECT_EQ(r.ReadSectionLines("S")->Count(), 0);
    EXPECT_EQ(r.ReadFileItem("T", "K"), "");
    EXPECT_EQ(r.ExtractEmbeddedFile(0, "x.png", smStored), "");
  }
  // What the extended-real conversion refuses is its own error.
  tBinaryConfigFile r(Make("e.qxa", FileHeader() + Section("S", Item("F", vtExtended, std::string(9, '\0') + "\x40"))),
                      false);
  EXPECT_THROW(r.ReadFloat("S", "F", 0), Exception);
}

TEST_F(BinaryContainerTest, DamagedZippedTexts) {
  TMemoryStream noEntry;
  {
    platform::ZipWriter w(noEntry);
    w.AddBytes("Other", "x", 32, platform::NoDosDate);
    w.Close();
  }
  const std::string file = FileHeader() + Section("A", Item("", vtZippedText, "not a zip archive", 0)) +
                           Section("B", Item("", vtZippedText, noEntry.DataString(), 0) + Item("", vtString, "next", 1));
  tBinaryConfigFile r(Make("z.qxa", file), false);
  EXPECT_EQ(ErrorOf([&] { r.ReadSectionText("A"); }),
            "Internal error -- cannot handle zipping/unzipping of a file (TheString)");
  EXPECT_EQ(LinesOf(*r.ReadSectionLines("B")), (std::vector<std::string>{"", "next"}));
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Internal error -- Not enough memory to read a long compressed text from file (B)"}));
  std::string text;
  bool zipped;
  messages_.clear();
  EXPECT_TRUE(r.ReadTextPart("B", 0, text, zipped, true, false));
  EXPECT_TRUE(zipped);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BinaryContainerTest, ZippedTextsOfOneFileShareOneBound) {
  // Each part was capped alone, so a small file of parts just under the cap took that many
  // times its memory. Beyond the bound a part reads as one that cannot be unzipped.
  const std::string part(400 << 10, 'x');
  {
    tBinaryConfigFile f("\\t.qxa", true);
    f.BeginSection("T", -1);
    f.WriteCompressedText(part, false);
    f.WriteCompressedText(part, false);
    f.WriteCompressedText(part, false);
    f.WriteCompressedText("small", false);
    f.Close();
  }
  tBinaryConfigFile r("\\t.qxa", false);
  r.GetZipper().MaxTextBytes = 1 << 20;
  const auto lines = r.ReadSectionLines("T");
  ASSERT_EQ(lines->Count(), 4);
  EXPECT_EQ(lines->Get(0), part);
  EXPECT_EQ(lines->Get(1), part);
  EXPECT_EQ(lines->Get(2), "") << "the third part would pass the bound";
  EXPECT_EQ(lines->Get(3), "small") << "what is left of the bound still serves";
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Internal error -- Not enough memory to read a long compressed text from file (T)"}));
}

TEST_F(BinaryContainerTest, ManySectionsReadInAnyOrder) {
  constexpr int count = 3000;
  {
    tBinaryConfigFile f("\\m.qxr", true);
    for (int i = 0; i < count; ++i) {
      f.BeginSection("S", i);
      f.WriteInteger("V", i * 3);
    }
    f.Close();
  }
  tBinaryConfigFile r("\\m.qxr", false);
  EXPECT_EQ(r.ReadIndexedInteger("S", "V", -1, count / 2, -1), count / 2 * 3);
  for (int i = 0; i < count; ++i) ASSERT_EQ(r.ReadIndexedInteger("S", "V", -1, i, -1), i * 3);
  for (int i = count - 1; i >= 0; i -= 7) ASSERT_EQ(r.ReadIndexedInteger("S", "V", -1, i, -1), i * 3);
  EXPECT_EQ(r.ReadIndexedInteger("S", "V", -1, count, -1), -1);
  EXPECT_EQ(r.ReadInteger("S", "V", -1), -1);  // no section without index
}

}  // namespace
