// Project descriptions in both file forms, written by our own writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/settings/Project.h"
#include "document/settings/ProgramPaths.h"
#include "document/tests/settings/StartupFixture.h"
#include "document/tools/ExampleProject.h"
#include "foundation/container/TemporaryFiles.h"
#include "foundation/services/Paths.h"

namespace {

// Projects in the container form unpack their picture into the temporary folder, so these tests
// need working temporary names as well as the start-up fixture.
class Projects : public StartupFixture {
protected:
  void SetUp() override {
    StartupFixture::SetUp();
    // Has to come before the two steps that follow, as TempFolder is derived from the program
    // folder.
    ChangeProgramSettings([&](TProgramSettings& s) { s.ProgramFolder = "\\AppFlash\\KestoCE\\"; });
    fs::create_directories(Host("AppFlash/KestoCE/Temp"));
    InitTempNames(TempFolder, "no temporary name");
    Make("DataFlash/Pictures/title.bmp", DrawExampleBitmap(8, 6));
  }
  // Undone in the reverse order of SetUp: the temporary files are cleared before the base class
  // takes down its own state.
  void TearDown() override {
    TemporaryFiles().Clear();
    StartupFixture::TearDown();
  }

  void WriteContainer(const std::string& folder) {
    fs::create_directories(Host(folder));
    // Callers pass a host path with forward slashes. "DataFlash/P/Forces" becomes
    // "\DataFlash\P\Forces\QXAProject.qxs", the device form that the writer expects.
    std::string device = "\\" + folder + "\\QXAProject.qxs";
    std::replace(device.begin(), device.end(), '/', '\\');
    WriteProjectDescription(device, {"Line one", "Line two"}, "de", "\\DataFlash\\Results", 3,
                            "\\DataFlash\\Pictures\\title.bmp");
  }
};

TEST_F(Projects, TheContainerFormWithAndWithoutItsPicture) {
  WriteContainer("DataFlash/P/Forces");
  // With both forms in one folder the container is preferred, so this text must not appear in the
  // project.
  Make("DataFlash/P/Forces/project.kpr", "[Text]\r\nThe older form\r\n");
  std::string picture;
  {
    const auto project = TProject::CreateForFolder("\\DataFlash\\P\\Forces");
    EXPECT_EQ(project->FileName, "\\DataFlash\\P\\Forces\\QXAProject.qxs");
    EXPECT_EQ(project->Folder, "\\DataFlash\\P\\Forces\\");
    EXPECT_EQ(project->ParentFolder, "\\DataFlash\\P\\");
    EXPECT_EQ(project->Name, "Forces");
    EXPECT_EQ(project->Text, "Line one\r\nLine two");
    EXPECT_EQ(project->LanguageCode, "de");
    EXPECT_EQ(project->ResultsPath, "\\DataFlash\\Results");
    EXPECT_EQ(project->UserKind, 3);
    picture = project->Bitmap;
    ASSERT_FALSE(picture.empty());
    // rfind with position 0 can match just at the start, which makes this a test for the prefix.
    EXPECT_EQ(picture.rfind("\\AppFlash\\KestoCE\\Temp\\", 0), 0u) << picture;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(picture, bytes));
    EXPECT_EQ(bytes, DrawExampleBitmap(8, 6));
  }
  EXPECT_FALSE(FileFound(picture));  // deleted with the project

  // False leaves the picture packed: Bitmap stays empty and the list of temporary files exists
  // without entries. The other fields are still read, and the file is found although its name is
  // spelled in different case.
  const auto plain = TProject::CreateFromFile("\\DataFlash\\P\\Forces\\qxaproject.QXS", false);
  EXPECT_EQ(plain->UserKind, 3);
  EXPECT_EQ(plain->LanguageCode, "de");
  EXPECT_TRUE(plain->Bitmap.empty());
  ASSERT_TRUE(plain->TemporaryFiles);
  EXPECT_EQ(plain->TemporaryFiles->Count(), 0);
  EXPECT_TRUE(fs::is_empty(Host("AppFlash/KestoCE/Temp")));
}

// Here % means the folder of the project being read, not the current project. The current one is
// set elsewhere to prove it, and it must be unchanged afterwards.
TEST_F(Projects, TheOlderFormFindsItsPictureInItsOwnFolder) {
  Make("DataFlash/Old/project.kpr",
       "[Description]\r\nBitmap=%title.bmp\r\n[Text]\r\nFirst line\r\n\r\n; kept as written\r\nLast line\r\n");
  Make("DataFlash/Old/title.bmp", "old picture");
  SetProjectFolder("\\DataFlash\\Elsewhere");
  const auto project = TProject::CreateForFolder("\\DataFlash\\Old");
  EXPECT_EQ(project->FileName, "\\DataFlash\\Old\\project.kpr");
  EXPECT_EQ(project->Name, "Old");
  // The text section is taken as written, with its blank line and the line that begins with a
  // semicolon. Just the final line break is dropped.
  EXPECT_EQ(project->Text, "First line\r\n\r\n; kept as written\r\nLast line");
  EXPECT_EQ(project->Bitmap, "\\DataFlash\\Old\\title.bmp");
  EXPECT_EQ(project->UserKind, 1);
  EXPECT_TRUE(project->LanguageCode.empty());
  // The picture is used where it lies, so there is no temporary file to own.
  EXPECT_FALSE(project->TemporaryFiles);
  EXPECT_EQ(ProgramSettings().ProjectFolder, "\\DataFlash\\Elsewhere");

  // A bare picture name goes along the library folders, not the project folder.
  Make("DataFlash/Old/project.kpr", "[Description]\r\nBitmap=title.bmp\r\n");
  ChangeProgramSettings([&](TProgramSettings& s) { s.LibraryPaths = {"\\DataFlash\\Pictures"}; });
  EXPECT_EQ(TProject::CreateForFolder("\\DataFlash\\Old")->Bitmap, "\\DataFlash\\Pictures\\title.bmp");
}

// None of these cases throws or returns null; the caller gets a project with default values, such
// as user kind 1, named after its folder.
TEST_F(Projects, AFolderWithoutADescriptionOrAnUnreadableOne) {
  fs::create_directories(Host("DataFlash/Empty"));
  const auto empty = TProject::CreateForFolder("\\DataFlash\\Empty");
  EXPECT_EQ(empty->Name, "Empty");
  EXPECT_EQ(empty->ParentFolder, "\\DataFlash\\");
  EXPECT_TRUE(empty->FileName.empty());
  EXPECT_TRUE(empty->Text.empty());
  EXPECT_TRUE(empty->Bitmap.empty());
  EXPECT_EQ(empty->UserKind, 1);

  const auto missing = TProject::CreateFromFile("\\DataFlash\\Gone\\QXAProject.qxs", true);
  EXPECT_EQ(missing->Name, "Gone");
  // A missing file leaves FileName empty, whereas the unreadable one below keeps its name. A name
  // that is set therefore does not mean that the content could be read.
  EXPECT_TRUE(missing->FileName.empty());

  Make("DataFlash/Broken/QXAProject.qxs", "QXA \x10\x00\x00\x00 not a container");
  const auto broken = TProject::CreateFromFile("\\DataFlash\\Broken\\QXAProject.qxs", true);
  EXPECT_EQ(broken->FileName, "\\DataFlash\\Broken\\QXAProject.qxs");
  EXPECT_EQ(broken->Name, "Broken");
  EXPECT_TRUE(broken->Text.empty());
  EXPECT_EQ(broken->UserKind, 1);

  // An empty folder has no last part to take a name from and no parent, so both stay empty.
  const auto none = std::make_unique<TProject>("");
  EXPECT_TRUE(none->Name.empty());
  EXPECT_TRUE(none->ParentFolder.empty());
}

}  // namespace
