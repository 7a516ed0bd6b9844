#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/BinaryRecords.h"
#include "foundation/tests/container/ContainerTestRoot.h"
#include "platform/ce/FileSystem.h"
#include "platform/rtl/Stream.h"
#include "platform/zip/ZipArchive.h"

using namespace container_test;
namespace fs = std::filesystem;

namespace {

std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 7;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    s[i] = static_cast<char>(i % 2 ? x >> 24 : 'k');
  }
  return s;
}

// Relative paths of the regular files below a host folder.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), folder).generic_string());
  return names;
}

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  TMemoryStream m;
  platform::ZipWriter w(m);
  for (const auto& [name, bytes] : entries) w.AddBytes(name, bytes, platform::FILE_ATTRIBUTE_ARCHIVE, platform::NoDosDate);
  w.Close();
  return m.DataString();
}

TEST_F(BinaryContainerTest, FilesAreEmbeddedOnceAndExtractedOnce) {
  const std::string picture = Noise(70000);
  Make("pics/sun.png", picture);
  const std::string stamp = FileStampText("\\pics\\sun.png");
  ASSERT_FALSE(stamp.empty());
  {
    tBinaryConfigFile f("\\a.qxa", true);
    f.BeginSection("Elements", -1);
    f.WriteFileItem("A", "\\pics\\sun.png", smStored, "Sun", "", false);
    f.WriteFileItem("B", "\\PICS\\SUN.PNG", smStored, "Sun2", "st", false);
    f.WriteFileItem("C", "\\pics\\sun.png", smZippedFile, "Sun3", "st", false);
    f.WriteFileItem("R", "\\pics\\other.png", smReference, "Ref", "st", false);
    f.WriteFileItem("Empty", "", smStored, "None", "st", false);
    f.Close();
  }
  std::vector<std::string> extracted;
  TStringList owned;
  tBinaryConfigFile r("\\a.qxa", false, &owned);
  EXPECT_EQ(r.ReadString("Elements", "A", ""), std::string("0\0Sun\0\\pics\\sun.png\0", 20) + stamp);
  EXPECT_EQ(r.ReadString("Elements", "B", ""), std::string("0\0Sun2\0\\PICS\\SUN.PNG\0st", 23));
  EXPECT_EQ(r.ReadString("Elements", "C", "").substr(0, 3), std::string("z1\0", 3));
  EXPECT_EQ(r.ReadString("Elements", "Empty", "none"), "none");
  EXPECT_EQ(r.SectionStream(std::string(EmbeddedSectionName), 0).Size(), static_cast<int64_t>(picture.size()));
  EXPECT_GT(r.SectionStream(std::string(EmbeddedSectionName), 1).Size(), 0);
  EXPECT_EQ(r.SectionStream(std::string(EmbeddedSectionName), 2).Size(), 0);

  const auto a = r.ReadFileDescription("Elements", "A");
  const auto b = r.ReadFileDescription("Elements", "B");
  const auto c = r.ReadFileDescription("Elements", "C");
  const auto ref = r.ReadFileDescription("Elements", "R");
  ASSERT_TRUE(a && b && c && ref);
  EXPECT_EQ(a->Name(), "Sun");
  EXPECT_EQ(a->SourceName, "\\pics\\sun.png");
  EXPECT_EQ(a->FileStamp, stamp);
  EXPECT_EQ(a->StorageMode, smStored);
  EXPECT_EQ(a->FileName.rfind("\\Temp\\k6emb", 0), 0u);
  EXPECT_EQ(a->FileName.substr(a->FileName.size() - 4), ".png");
  EXPECT_EQ(HostBytes(a->FileName), picture);
  EXPECT_EQ(b->FileName, a->FileName);
  EXPECT_EQ(c->StorageMode, smZippedFile);
  EXPECT_NE(c->FileName, a->FileName);
  EXPECT_EQ(HostBytes(c->FileName), picture);
  EXPECT_EQ(ref->FileName, "\\pics\\other.png");
  EXPECT_EQ(ref->SourceName, "\\pics\\other.png");
  EXPECT_EQ(ref->StorageMode, smReference);
  EXPECT_EQ(r.ReadFileItem("Elements", "C"), c->FileName);
  EXPECT_EQ(r.ReadFileItem("Elements", "Missing"), "");

  EXPECT_EQ(LinesOf(owned), (std::vector<std::string>{a->FileName, c->FileName}));
  EXPECT_EQ(LinesOf(TemporaryFiles()), (std::vector<std::string>{a->FileName, c->FileName}));
  EXPECT_EQ(TempEntries().size(), 2u);  // no temporary zip left behind
  DeleteTemporaryFiles(owned);
  EXPECT_EQ(owned.Count(), 0);
  EXPECT_EQ(TemporaryFiles().Count(), 0);
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(BinaryContainerTest, ElementsWithoutAFileDoNotStopTheSave) {
  Make("pics/sun.png", "sun");
  const std::string target = Make("e.qxa", "the previous version");
  {
    tBinaryConfigFile f(target, true);
    f.BeginSection("S", -1);
    f.WriteFileReference("NoFile", tFileDescriptionFatElement("", "Empty", "", "", smStored, false));
    f.WriteFileReference("NoFolder", tFileDescriptionFatElement("page.htm", "Web", "", "", smZippedFolder, false));
    f.WriteFileItem("Sun", "\\pics\\sun.png", smStored, "Sun", "st", false);
    f.Close();
  }
  tBinaryConfigFile r(target, false);
  ASSERT_TRUE(r.IsOpen);
  const struct {
    const char* key;
    uint8_t mode;
  } cases[] = {{"NoFile", smStored}, {"NoFolder", smZippedFolder}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto e = r.ReadFileDescription("S", c.key);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->StorageMode, c.mode);
    EXPECT_EQ(e->FileName, "");
  }
  EXPECT_EQ(r.SectionStream(std::string(EmbeddedSectionName), 0).Size(), 0);
  EXPECT_EQ(HostBytes(r.ReadFileItem("S", "Sun")), "sun");
}

TEST_F(BinaryContainerTest, FolderArchivesLeaveOutContainersHiddenFilesAndTheFileBeingWritten) {
  Make("web/index.htm", "<html>");
  Make("web/pics/a.png", Noise(3000));
  Make("web/lesson.qxa", "an activity");
  Make("web/notes.txt", "hidden");
  ASSERT_TRUE(platform::SetFileAttributes("\\web\\notes.txt", platform::FILE_ATTRIBUTE_HIDDEN));
  const std::string target = Make("web/old.qxatranslation", "the previous version");
  {
    tBinaryConfigFile f(target, true);
    f.BeginSection("S", -1);
    f.WriteFileItem("W", "\\web\\index.htm", smZippedFolder, "Web", "st", false);
    f.WriteFileItem("W2", "\\WEB\\INDEX.HTM", smZippedFolder, "Web", "st", false);
    f.Close();
  }
  TStringList owned;
  tBinaryConfigFile r(target, false, &owned);
  const auto web = r.ReadFileDescription("S", "W");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->StorageMode, smZippedFolder);
  EXPECT_EQ(web->SourceName, "\\web\\index.htm");
  const std::string folder = FolderOf(web->FileName);
  EXPECT_EQ(folder.rfind("\\Temp\\k6fol", 0), 0u);
  EXPECT_EQ(FileNameOf(web->FileName), "index.htm");
  EXPECT_EQ(HostBytes(web->FileName), "<html>");
  EXPECT_EQ(FilesBelow(platform::HostPath(folder)), (std::set<std::string>{"index.htm", "pics/a.png"}));
  EXPECT_EQ(r.ReadFileItem("S", "W"), web->FileName);  // one extraction per embed number
  EXPECT_EQ(FileNameOf(r.ReadFileItem("S", "W2")), "INDEX.HTM");  // the same folder, its own file name
  EXPECT_EQ(LinesOf(owned), (std::vector<std::string>{folder + "\\"}));
  EXPECT_EQ(LinesOf(TemporaryFiles()).at(0), folder);
  DeleteTemporaryFiles(owned);
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(BinaryContainerTest, FolderArchivesNeverHoldTheTemporaryFolder) {
  InitTempNames([] { return std::string("\\AppFlash\\KestoCE\\Temp"); }, "No temporary name is free");
  Make("AppFlash/page.htm", "page");
  Make("AppFlash/KestoCE/program.txt", "program");
  Make("AppFlash/KestoCE/Temp/k6emb1.png", "left from an earlier run");
  {
    tBinaryConfigFile f("\\lesson.qxa", true);
    f.BeginSection("S", -1);
    f.WriteFileItem("W", "\\AppFlash\\page.htm", smZippedFolder, "Web", "st", false);
    f.Close();
  }
  tBinaryConfigFile r("\\lesson.qxa", false);
  const std::string page = r.ReadFileItem("S", "W");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(FilesBelow(platform::HostPath(FolderOf(page))),
            (std::set<std::string>{"page.htm", "KestoCE/program.txt"}));
}

TEST_F(BinaryContainerTest, ReferenceFieldsAndEmbedNumbers) {
  const std::string folderZip = ZipOf({{"page.htm", "web page"}});
  auto value = [](const std::string& ref, const std::string& rest) { return ref + '\0' + rest; };
  const std::string items =
      Item("Ref", vtString, value("-1", std::string("Name\0\\x\\y.png\0stamp", 20))) +
      Item("NoData", vtString, value("5", std::string("N\0\\a.png\0", 9))) +
      Item("NoFolder", vtString, value("t5", std::string("N\0\\a.htm\0", 9))) +
      Item("TwoFields", vtString, value("0", "N")) +
      Item("NotANumber", vtString, value("abc", std::string("N\0\\s.png\0", 9))) +
      Item("Beyond", vtString, value("2147483648", std::string("N\0\\s.png\0", 9))) +
      Item("Huge", vtString, value("99999999999999999999", std::string("N\0\\s.png\0", 9))) +
      Item("Negative", vtString, value("-5", std::string("N\0\\s.png\0", 9))) +
      Item("NotZipped", vtString, value("z3", std::string("N\0\\s.png\0", 9))) +
      Item("Parent", vtString, value("t1", std::string("N\0\\web\\..\0", 10))) +
      Item("Page", vtString, value("t1", std::string("N\0\\web\\page.htm\0", 16))) +
      Item("OddExtension", vtString, value("0", std::string("N\0\\s.p?g\0", 9)));
  const std::string file = FileHeader() + Section("S", items) + Section("\x01", "raw", 0) +
                           Section("\x01", folderZip, 1) + Section("\x01", "unused", 2147483647) + Section("\x01", "not a zip", 3);
  tBinaryConfigFile r(Make("r.qxa", file), false);
  struct Case {
    const char* key;
    std::string fileName;  // "*" for an extracted copy
    uint8_t mode;
  } cases[] = {
      {"Ref", "\\x\\y.png", smReference},
      {"NoData", "", smStored},
      {"NoFolder", "", smZippedFolder},
      {"TwoFields", "*", smStored},
      {"NotANumber", "\\s.png", smReference},
      {"Beyond", "", smStored},
      {"Huge", "\\s.png", smReference},
      {"Negative", "\\s.png", smReference},
      {"NotZipped", "", smZippedFile},
      {"Parent", "", smZippedFolder},
      {"Page", "*", smZippedFolder},
      {"OddExtension", "*", smStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto e = r.ReadFileDescription("S", c.key);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->StorageMode, c.mode);
    EXPECT_EQ(e->Name(), "N" + std::string(std::string(c.key) == "Ref" ? "ame" : ""));
    if (c.fileName != "*") {
      EXPECT_EQ(e->FileName, c.fileName);
    }
  }
  const auto two = r.ReadFileDescription("S", "TwoFields");
  EXPECT_EQ(two->SourceName, "");
  EXPECT_EQ(two->FileStamp, "");
  EXPECT_EQ(two->FileName.find('.'), std::string::npos);  // no extension
  EXPECT_EQ(HostBytes(two->FileName), "raw");
  EXPECT_EQ(r.ReadFileItem("S", "OddExtension"), two->FileName);
  const std::string page = r.ReadFileItem("S", "Page");
  EXPECT_EQ(FileNameOf(page), "page.htm");
  EXPECT_EQ(HostBytes(page), "web page");
  EXPECT_EQ(r.ReadFileItem("S", "Ref"), "\\x\\y.png");
  // The failed extractions left nothing: one copy of data 0, one folder of data 1.
  EXPECT_EQ(TempEntries().size(), 2u);
  EXPECT_EQ(TemporaryFiles().Count(), 2);
}

TEST_F(BinaryContainerTest, ExtractionStaysInsideTheTemporaryFolderAndWithinItsCaps) {
  std::string archive = ZipOf({{"../evil.txt", "x"}, {"/abs.txt", "x"}, {"C:drive.txt", "x"}, {"sub/../../up.txt", "x"},
                               {"link", "/etc/passwd"}, {"ok.txt", "fine"}, {"sub\\deep.txt", "deep"}});
  {
    // The entry "link" becomes a Unix symbolic link in the central directory.
    size_t at = archive.find(std::string("PK\x01\x02", 4));
    while (archive.compare(at + 46, 4, "link") != 0) at = archive.find(std::string("PK\x01\x02", 4), at + 4);
    archive[at + 5] = 3;
    const uint32_t mode = (S_IFLNK | 0777u) << 16;
    for (int i = 0; i < 4; ++i) archive[at + 38 + i] = static_cast<char>(mode >> (8 * i));
  }
  const std::string file = FileHeader() +
                           Section("S", Item("W", vtString, std::string("t0\0N\0\\w\\ok.txt\0", 15))) +
                           Section("\x01", archive, 0);
  {
    tBinaryConfigFile r(Make("h.qxa", file), false);
    const std::string ok = r.ReadFileItem("S", "W");
    ASSERT_FALSE(ok.empty());
    EXPECT_EQ(HostBytes(ok), "fine");
    EXPECT_EQ(FilesBelow(platform::HostPath(FolderOf(ok))), (std::set<std::string>{"ok.txt", "sub/deep.txt"}));
  }
  EXPECT_EQ(FilesBelow(root_).count("evil.txt") + FilesBelow(root_).count("up.txt"), 0u);
  EXPECT_FALSE(fs::exists("/abs.txt") && fs::file_size("/abs.txt") == 1);

  for (const platform::ZipLimits limits : {platform::ZipLimits{3, 1000}, platform::ZipLimits{100, 3}}) {
    TemporaryFiles().Clear();
    for (const auto& e : fs::directory_iterator(root_ / "Temp")) fs::remove_all(e.path());
    tBinaryConfigFile r("\\h.qxa", false);
    r.GetZipper().Limits = limits;
    EXPECT_EQ(r.ReadFileItem("S", "W"), "");
    EXPECT_TRUE(TempEntries().empty());
    EXPECT_EQ(TemporaryFiles().Count(), 0);
  }
}

TEST_F(BinaryContainerTest, FolderEntryNamesAreInTheContainersDosCodePage) {
  Make("web/\xC3\xA4.htm", "umlaut");  // "ä"
  {
    tBinaryConfigFile f("\\u.qxa", true);
    f.SetCharset(0);
    f.BeginSection("S", -1);
    f.WriteFileItem("W", "\\web\\\xC3\xA4.htm", smZippedFolder, "Web", "st", false);
    f.Close();
  }
  tBinaryConfigFile r("\\u.qxa", false);
  r.SetCharset(0);
  TKestoMemoryStream& body = r.SectionStream(std::string(EmbeddedSectionName), 0);
  platform::ZipReader archive(body);
  const auto entries = archive.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "\x84.htm");  // code page 437
  EXPECT_EQ(entries[0].Flags & 0x800, 0u);
  EXPECT_EQ(std::string(r.ReadString("S", "W", "").c_str() + 3), "Web");  // the reference itself converts back
  const std::string page = r.ReadFileItem("S", "W");
  EXPECT_EQ(FileNameOf(page), "\xC3\xA4.htm");
  EXPECT_EQ(HostBytes(page), "umlaut");
}

TEST_F(BinaryContainerTest, DeletingTemporaryFiles) {
  Make("Temp/k6emb1.png", "a");
  Make("Temp/k6fol2/sub/b.htm", "b");
  ASSERT_TRUE(platform::SetFileAttributes("\\Temp\\k6emb1.png", platform::FILE_ATTRIBUTE_READONLY));
  TemporaryFiles().Add("\\Temp\\k6emb1.png");
  TemporaryFiles().Add("\\Temp\\k6fol2");
  TStringList list;
  list.Add("\\Temp\\k6emb1.png");
  list.Add("\\Temp\\k6fol2\\");
  list.Add("\\Temp\\never-there.txt");
  DeleteTemporaryFiles(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(TempEntries().empty());
  // A folder stands in the program-wide list without its "\" and stays there.
  EXPECT_EQ(LinesOf(TemporaryFiles()), (std::vector<std::string>{"\\Temp\\k6fol2"}));
  Make("Temp/k6emb3.txt", "c");
  TemporaryFiles().Add("\\Temp\\k6emb3.txt");
  DeleteAllTemporaryFiles();
  EXPECT_EQ(TemporaryFiles().Count(), 0);
  EXPECT_TRUE(TempEntries().empty());
}

}  // namespace
