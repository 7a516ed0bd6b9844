#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/EncodedFile.h"
#include "platform/rtl/Exceptions.h"
#include "testing/DeviceRootTest.h"
#include "testing/StringLines.h"
#include "platform/rtl/StringList.h"

namespace {

class EncodedFileTest : public harness::DeviceRootTest {
protected:
  std::vector<std::string> Sections(const TMemIniFile& ini) {
    TStringList l;
    ini.ReadSections(l);
    return harness::LinesOf(l);
  }
};

TEST_F(EncodedFileTest, TheSumAdvancesByTheStoredByte) {
  {
    TEncodedFile f("\\zeros.bin", fmCreate);
    const char zeros[4] = {};
    EXPECT_EQ(f.Write(zeros, 4), 4);
    f.Close();
  }
  const uint8_t s = EncodedFileStartSum;
  // Plain zeros store the sum itself, which then doubles.
  const std::string expected{static_cast<char>(s), static_cast<char>(2 * s), static_cast<char>(4 * s),
                             static_cast<char>(8 * s)};
  EXPECT_EQ(Content("zeros.bin"), expected);

  // Reading in pieces shares the state, so it gives what one read gives.
  {
    TEncodedFile w("\\text.bin", fmCreate);
    w.WriteString("[strings]\r\n");
    w.WriteString("1=Hello\r\n");
    w.Close();
  }
  TEncodedFile r("\\text.bin", fmOpenRead);
  std::string plain;
  char c;
  while (r.Read(&c, 1) == 1) plain += c;
  EXPECT_EQ(plain, "[strings]\r\n1=Hello\r\n");
}

TEST_F(EncodedFileTest, IniRoundTrip) {
  {
    TEncodedIniFile out("\\K6-EN.LAF", true, true);
    out.WriteString("strings", "1", "Hello");
    out.WriteString("strings", "20000", "0");
    out.WriteString("MainWindow", "Caption", "\xC3\xA4 umlaut");
    out.UpdateFile();
  }
  const std::string stored = Content("K6-EN.LAF");
  EXPECT_EQ(stored.find("Hello"), std::string::npos);  // not readable as text

  TEncodedIniFile in("\\K6-EN.LAF", true, true);
  EXPECT_EQ(Sections(in), (std::vector<std::string>{"strings", "MainWindow"}));
  EXPECT_EQ(in.ReadString("strings", "1", ""), "Hello");
  EXPECT_EQ(in.ReadString("mainwindow", "caption", ""), "\xC3\xA4 umlaut");

  // Saving again gives the same bytes.
  in.UpdateFile();
  EXPECT_EQ(Content("K6-EN.LAF"), stored);

  // Read plain, written scrambled, and the other way round.
  TEncodedIniFile mixed(Make("plain.ini", "\xEF\xBB\xBF[a]\r\nk=1\r\n"), false, true);
  EXPECT_EQ(mixed.ReadString("a", "k", ""), "1");
  mixed.UpdateFile();
  TEncodedIniFile back("\\plain.ini", true, false);
  EXPECT_EQ(back.ReadString("a", "k", ""), "1");
  back.UpdateFile();
  EXPECT_EQ(Content("plain.ini"), "[a]\r\nk=1\r\n\r\n");
}

TEST_F(EncodedFileTest, EdgeCases) {
  TEncodedIniFile empty(Make("empty.LAF", ""), true, true);
  EXPECT_TRUE(Sections(empty).empty());
  TEncodedIniFile missing("\\missing.LAF", true, true);
  EXPECT_TRUE(Sections(missing).empty());
  TEncodedIniFile unnamed("", true, true);
  EXPECT_TRUE(Sections(unnamed).empty());

  // A plain INI file read as scrambled is not INI text.
  TEncodedIniFile plain(Make("plain.LAF", "[strings]\r\n1=Hello\r\n"), true, true);
  EXPECT_EQ(plain.ReadString("strings", "1", "none"), "none");

  // Texts that differ in one byte: equal before it, different from it on.
  TMyStringList a, b;
  a.SetText("[s]\r\n1=Hello world\r\n");
  b.SetText("[s]\r\n1=Jello world\r\n");
  a.SaveToFile("\\a.LAF");
  b.SaveToFile("\\b.LAF");
  const std::string sa = Content("a.LAF"), sb = Content("b.LAF");
  ASSERT_EQ(sa.size(), sb.size());
  const size_t at = std::string("[s]\r\n1=").size();
  EXPECT_EQ(sa.substr(0, at), sb.substr(0, at));
  EXPECT_NE(sa[at], sb[at]);
  EXPECT_NE(sa[at + 1], sb[at + 1]);  // the sums differ after it

  TMyStringList loaded;
  loaded.LoadFromFile("\\b.LAF");
  EXPECT_EQ(harness::LinesOf(loaded), (std::vector<std::string>{"[s]", "1=Jello world"}));
}

TEST_F(EncodedFileTest, FailedSaveKeepsTheOldFile) {
  TMyStringList l;
  l.SetText("[s]\r\n1=x\r\n");
  l.SaveToFile("\\lang.LAF");
  const std::string before = Content("lang.LAF");
  std::filesystem::permissions(root_ / "lang.LAF", std::filesystem::perms::owner_read);
  l.SetText("[s]\r\n1=y\r\n");
  EXPECT_THROW(l.SaveToFile("\\lang.LAF"), EStreamError);
  EXPECT_EQ(Content("lang.LAF"), before);
}

}  // namespace
