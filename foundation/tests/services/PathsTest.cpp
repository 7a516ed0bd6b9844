#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/ce/FileSystem.h"
#include "foundation/services/Paths.h"

#include "testing/DeviceRootTest.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, SplittingAndJoining) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* bare;
  } cases[] = {
      {"\\DataFlash\\Projects\\a.qxa", "a.qxa", "\\DataFlash\\Projects", "a"},
      {"\\Data.Flash\\readme", "readme", "\\Data.Flash", "readme"},  // the folder's "." does not count
      {"a.tar.gz", "a.tar.gz", "", "a.tar"},
      {"C:x.txt", "x.txt", "C:", "x"},
      {"dir/sub/x", "x", "dir/sub", "x"},
      {"\\x\\", "", "\\x", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameWithoutExt(c.path), c.bare) << c.path;
  }
  EXPECT_EQ(JoinPath("\\a", "b"), "\\a\\b");
  EXPECT_EQ(JoinPath("\\a\\", "b"), "\\a\\b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(JoinPath("\\a", ""), "\\a");
}

TEST(Paths, Links) {
  struct Case {
    const char* link;
    int kind;
    const char* rest;
  } cases[] = {
      {"HTTPS://Example.org/a%20b", lkWeb, "HTTPS://Example.org/a%20b"},
      {"http://x", lkWeb, "http://x"},
      {"Ftp://x", lkWeb, "Ftp://x"},
      {"file:///DataFlash/My%20Files/a.txt", lkLocalFile, "DataFlash\\My Files\\a.txt"},
      {"file://DataFlash/%c3%a4%C3%A4", lkLocalFile, "DataFlash\\\xC3\xA4\xC3\xA4"},
      {"file:///a%2", lkLocalFile, "a%2"},    // too few digits: kept
      {"file:///a%zz%", lkLocalFile, "a%zz%"},
      {"file:///a%2F", lkLocalFile, "a/"},     // a decoded "/" stays
      {"kestofile://\\My%20Files\\a", lkLocalFile, "\\My%20Files\\a"},
      {"text://Intro", lkText, "Intro"},
      {"NOTES://My Notes", lkNotes, "My Notes"},
      {"embeddedfile://pic.png", lkEmbeddedFile, "pic.png"},
      {"\\DataFlash\\a.txt", lkLocalFile, "\\DataFlash\\a.txt"},
      {"", lkLocalFile, ""},
      {"text:/", lkLocalFile, "text:/"},
  };
  for (const Case& c : cases) {
    std::string rest = "old";
    EXPECT_EQ(ClassifyLink(c.link, rest), c.kind) << c.link;
    EXPECT_EQ(rest, c.rest) << c.link;
  }
}

// A fresh device root for each test, with the program's temporary folder in it.
class DeviceFiles : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    fs::create_directories(root_ / "AppFlash" / "KestoCE");
    InitTempNames([] { return std::string("\\AppFlash\\KestoCE\\Temp"); }, "No temporary name is free");
  }
  void MakeFile(const std::string& relative, const std::string& content = "x") { Make(relative, content); }
  bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(root_ / relative)); }
};

TEST(TempNames, NeedInitialisation) {
  try {
    tempfilename("k6emb", ".tmp");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Internal error -- tempfilename called before initialization");
  }
  try {
    tempfoldername("k6fol");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Internal error -- tempfoldername called before initialization");
  }
}

TEST_F(DeviceFiles, TempNamesAreNewAndInsideTheFolder) {
  const std::string first = tempfilename("k6emb", ".png");  // the folder is made when missing
  const std::string second = tempfilename("k6emb", ".png");
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    ASSERT_EQ(name.rfind("\\AppFlash\\KestoCE\\Temp\\k6emb", 0), 0u) << name;
    const std::string number = name.substr(28, name.size() - 28 - 4);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << name;
    EXPECT_LE(number.size(), 5u);
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    EXPECT_TRUE(platform::FileExists(name));
    EXPECT_EQ(platform::GetFileSize(name), 0);
  }
  const std::string folder = tempfoldername("k6fol");
  EXPECT_TRUE(platform::DirectoryExists(folder));
  EXPECT_NE(folder, tempfoldername("k6fol"));

  EXPECT_THROW(tempfilename("..\\k", ""), Exception);
  EXPECT_THROW(tempfilename("k", "/../x"), Exception);
}

TEST_F(DeviceFiles, ExhaustedNamesRaiseTheMessage) {
  MakeFile("AppFlash/KestoCE/Blocked");  // a file where the folder should be
  InitTempNames([] { return std::string("\\AppFlash\\KestoCE\\Blocked\\"); }, "No temporary name is free");
  for (auto make : {+[] { tempfilename("k", ".x"); }, +[] { tempfoldername("k"); }}) {
    try {
      make();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "No temporary name is free");
    }
  }
}

TEST_F(DeviceFiles, DeleteFolderTree) {
  MakeFile("Temp/a.txt");
  MakeFile("Temp/sub/deeper/b.txt");
  MakeFile("Temp/sub/locked.txt");
  MakeFile("Keep/precious.txt");
  fs::create_directories(base_ / "outside");
  std::ofstream(base_ / "outside" / "precious.txt") << "x";
  platform::SetFileAttributes("\\Temp\\sub\\locked.txt", platform::FILE_ATTRIBUTE_READONLY);
  fs::create_directory_symlink(root_ / "Keep", root_ / "Temp" / "link");
  fs::create_directory_symlink(base_ / "outside", root_ / "Temp" / "sub" / "away");

  DeleteFolderTree("\\Temp\\", false, false);
  EXPECT_TRUE(Exists("Temp/sub/locked.txt"));  // read-only without clearing
  EXPECT_FALSE(Exists("Temp/a.txt"));
  EXPECT_FALSE(Exists("Temp/sub/deeper"));
  EXPECT_FALSE(Exists("Temp/link"));  // the link goes, never what it leads to
  EXPECT_TRUE(Exists("Keep/precious.txt"));
  EXPECT_TRUE(fs::exists(base_ / "outside" / "precious.txt"));

  DeleteFolderTree("\\Temp", true, false);
  EXPECT_FALSE(Exists("Temp/sub/locked.txt"));
  EXPECT_TRUE(Exists("Temp"));
  DeleteFolderTree("\\TEMP", true, true);
  EXPECT_TRUE(fs::exists(base_ / "outside" / "precious.txt"));
  EXPECT_TRUE(Exists("Keep/precious.txt"));

  // A link given as the folder is removed itself, its target kept.
  fs::create_directory_symlink(root_ / "Keep", root_ / "Alias");
  DeleteFolderTree("\\Alias", true, true);
  EXPECT_FALSE(Exists("Alias"));
  EXPECT_TRUE(Exists("Keep/precious.txt"));

  DeleteFolderTree("", true, true);  // not the device root
  EXPECT_TRUE(Exists("Keep/precious.txt"));
  DeleteFolderTree("\\Missing\\..\\..\\x", true, true);  // above the root: nothing
  DeleteFolderTree("\\Missing", true, true);
}

TEST_F(DeviceFiles, StampsAndSmallFileOperations) {
  MakeFile("DataFlash/My Files/a.txt", "12345");
  const platform::FileTime written = 133000000000000000ull;
  ASSERT_TRUE(platform::SetFileTime("\\DataFlash\\My Files\\a.txt", nullptr, nullptr, &written));
  const std::string stamp = "133000000000000000\x01" "5";
  EXPECT_EQ(FileStampText("\\DataFlash\\My Files\\a.txt"), stamp);
  EXPECT_EQ(FileStampText("file:///DataFlash/My%20Files/a.txt"), stamp);
  EXPECT_EQ(FileStampText("kestofile://\\dataflash\\my files\\A.TXT"), stamp);
  for (const char* none : {"\\DataFlash\\missing.txt", "\\DataFlash", "http://DataFlash/a.txt", "notes://a.txt",
                           "file:///%00", "\\..\\..\\etc\\passwd", ""})
    EXPECT_EQ(FileStampText(none), "") << none;

  EXPECT_TRUE(FileFound("\\DataFlash\\My Files\\a.txt"));
  EXPECT_FALSE(FileFound("\\DataFlash\\My Files"));
  EXPECT_FALSE(FileFound("\\a\x01"));

  auto stream = ResetReadShared("\\DataFlash\\My Files\\a.txt");
  EXPECT_EQ(stream->Size(), 5);
  stream.reset();
  EXPECT_THROW(ResetReadShared("\\DataFlash\\missing.txt"), EFOpenError);

  platform::SetFileAttributes("\\DataFlash\\My Files\\a.txt", platform::FILE_ATTRIBUTE_READONLY);
  DeleteFileForced("\\DataFlash\\My Files\\a.txt");
  EXPECT_FALSE(Exists("DataFlash/My Files/a.txt"));
  DeleteFileForced("");
  DeleteFileForced("\\DataFlash\\missing.txt");
}

}  // namespace
