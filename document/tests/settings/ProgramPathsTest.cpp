// How stored names, links and folders resolve against the program's folders.
#include <gtest/gtest.h>

#include <string>

#include "document/settings/ProgramPaths.h"
#include "document/tests/settings/StartupFixture.h"

namespace {

// The folders are put straight into the settings record, without a start-up, so each lookup
// depends just on the values and files laid out in SetUp.
class Paths : public StartupFixture {
protected:
  void SetUp() override {
    StartupFixture::SetUp();
    ChangeProgramSettings([&](TProgramSettings& s) {
      // This folder ends in a backslash and the others do not. The code that joins paths has to
      // cope with both, as the TempFolder check at the end shows.
      s.ProgramFolder = "\\AppFlash\\KestoCE\\";
      s.ResourcesFolder = "\\AppFlash\\KestoCE\\Resources";
      s.BoxesResourcesFolder = "\\AppFlash\\KestoCE\\Boxes\\Resources";
      s.ProjectFolder = "\\DataFlash\\Project";
      s.LibraryPaths = {"\\Lib1", "\\Lib2", "\\Lib3"};
    });
    // The layout makes the search order visible. both.bmp lies in both resource folders, sun.bmp
    // in Lib2 and Lib3, and Lib1 has no file at all, so a search must go on past it.
    for (const char* file : {"AppFlash/KestoCE/Resources/cal.txt", "AppFlash/KestoCE/Resources/both.bmp",
                             "AppFlash/KestoCE/Boxes/Resources/box.bmp", "AppFlash/KestoCE/Boxes/Resources/both.bmp",
                             "DataFlash/Project/pic.bmp", "DataFlash/Project/web/page.htm", "Lib2/sun.bmp",
                             "Lib3/sun.bmp", "Lib3/moon.bmp", "bare.bmp", "Other/x.bmp"})
      Make(file, "x");
  }
};

// An empty result means that no file was found. ExpandProjectPath does not look at the disk: it
// replaces a leading % by the project folder, so "%missing.bmp" still gives a path.
// FindLibraryFile and the two resource resolvers need an existing file. ResolveLinkPath passes web
// and text links through, strips the file prefixes, returns an absolute path unchecked, and
// requires a relative one to exist below the project folder.
TEST_F(Paths, NamesResolveToExistingFilesOrNothing) {
  using Resolver = std::string (*)(std::string_view);
  const struct Case {
    const char* what;
    Resolver resolve;
    std::string name, result;
  } cases[] = {
      {"expand", ExpandProjectPath, "%pic.bmp", "\\DataFlash\\Project\\pic.bmp"},
      {"expand untested", ExpandProjectPath, "%missing.bmp", "\\DataFlash\\Project\\missing.bmp"},
      {"expand plain", ExpandProjectPath, "pic.bmp", "pic.bmp"},
      {"library empty", FindLibraryFile, "", ""},
      {"library project", FindLibraryFile, "%pic.bmp", "\\DataFlash\\Project\\pic.bmp"},
      {"library project missing", FindLibraryFile, "%sun.bmp", ""},
      {"library first of two", FindLibraryFile, "sun.bmp", "\\Lib2\\sun.bmp"},
      {"library last", FindLibraryFile, "moon.bmp", "\\Lib3\\moon.bmp"},
      {"library not in the program folder", FindLibraryFile, "cal.txt", ""},
      {"library not in the root", FindLibraryFile, "bare.bmp", ""},
      {"library full path", FindLibraryFile, "\\Other\\x.bmp", "\\Other\\x.bmp"},
      {"library path from the root", FindLibraryFile, "Other\\x.bmp", "\\Other\\x.bmp"},
      {"library dots", FindLibraryFile, "\\Lib1\\..\\Other\\x.bmp", "\\Lib1\\..\\Other\\x.bmp"},
      {"library full path missing", FindLibraryFile, "\\Other\\y.bmp", ""},
      {"resource of a box", ResolveResourcePath, "box.bmp", "\\AppFlash\\KestoCE\\Boxes\\Resources\\box.bmp"},
      {"resource of both", ResolveResourcePath, "both.bmp", "\\AppFlash\\KestoCE\\Boxes\\Resources\\both.bmp"},
      {"resource not of boxes", ResolveResourcePath, "cal.txt", ""},
      {"resource as a path", ResolveResourcePath, "\\Other\\x.bmp", "\\Other\\x.bmp"},
      {"resource bare beside", ResolveResourcePath, "bare.bmp", "bare.bmp"},
      {"resource empty", ResolveResourcePath, "", ""},
      {"box resource", ResolveBoxResourcePath, "cal.txt", "\\AppFlash\\KestoCE\\Resources\\cal.txt"},
      {"box resource of both", ResolveBoxResourcePath, "both.bmp", "\\AppFlash\\KestoCE\\Resources\\both.bmp"},
      {"box resource missing", ResolveBoxResourcePath, "box.bmp", ""},
      {"link web", ResolveLinkPath, "HTTP://example.org/x", "HTTP://example.org/x"},
      {"link text", ResolveLinkPath, "text://Intro", "text://Intro"},
      {"link absolute untested", ResolveLinkPath, "kestofile://\\Nowhere\\a.htm", "\\Nowhere\\a.htm"},
      {"link file", ResolveLinkPath, "file:///\\Other\\x.bmp", "\\Other\\x.bmp"},
      {"link relative", ResolveLinkPath, "web\\page.htm", "\\DataFlash\\Project\\web\\page.htm"},
      {"link relative missing", ResolveLinkPath, "file://x.bmp", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.resolve(c.name), c.result) << c.what;

  // With no project folder the % has nothing to stand for. The name is left as it is, and lookups
  // that depend on the folder find nothing.
  SetProjectFolder("");
  EXPECT_EQ(ExpandProjectPath("%pic.bmp"), "%pic.bmp");
  EXPECT_EQ(FindLibraryFile("%pic.bmp"), "");
  EXPECT_EQ(ResolveLinkPath("web\\page.htm"), "");
}

// IsSameOrSubFolder compares whole path parts without regard to case, so "\BoxesOld" is not inside
// "\Boxes". Dot parts are resolved first: "\Boxes\..\X\a.box" is really "\X\a.box" and lies
// outside. A path that climbs above the root is not inside the root either.
TEST_F(Paths, FolderTests) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } folders[] = {
      {"\\Boxes\\a.box", "\\Boxes", true},
      {"\\BOXES\\a.box", "\\boxes\\", true},
      {"\\Boxes", "\\Boxes\\", true},
      {"\\Boxes\\Sub\\a.box", "\\Boxes", true},
      {"\\BoxesOld\\a.box", "\\Boxes", false},
      {"\\Box", "\\Boxes", false},
      {"\\Boxes\\.\\a.box", "\\Boxes", true},
      {"\\Boxes\\..\\X\\a.box", "\\Boxes", false},
      {"\\X\\..\\Boxes\\a.box", "\\Boxes", true},
      {"\\a.box", "\\", true},
      {"\\..\\a.box", "\\", false},
  };
  for (const auto& f : folders) EXPECT_EQ(IsSameOrSubFolder(f.path, f.folder), f.inside) << f.path << " in " << f.folder;

  // NormalizeFolderText works on the characters and does not resolve the path. A part that is just
  // "." or ".." is emptied while both backslashes stay, and another part loses a single trailing
  // dot, so "b.." becomes "b.". Dots inside a name are kept.
  const struct {
    std::string text, normal;
  } texts[] = {
      {"\\a\\.\\b", "\\a\\\\b"}, {"\\a\\..\\b", "\\a\\\\b"}, {"\\a\\name.", "\\a\\name"}, {"\\a\\b..", "\\a\\b."},
      {"\\a.b\\c", "\\a.b\\c"},
  };
  for (auto t : texts) {
    // The function changes its argument in place. Working on a copy keeps the original text for
    // the failure message.
    std::string text = t.text;
    NormalizeFolderText(text);
    EXPECT_EQ(text, t.normal) << t.text;
  }

  fs::create_directories(Host("Full/Empty"));
  fs::create_directories(Host("Empty"));
  // Full holds nothing but an empty subfolder, and that already counts as content.
  EXPECT_FALSE(IsFolderEmpty("\\Full"));
  EXPECT_TRUE(IsFolderEmpty("\\Full\\Empty"));
  // A missing folder is reported as empty, so a true result does not prove that the folder exists.
  EXPECT_TRUE(IsFolderEmpty("\\Missing"));
  EXPECT_FALSE(IsFolderEmpty("\\Lib2"));

  // A leading backslash alone decides, which makes the empty text relative as well.
  for (const char* relative : {"a.bmp", "sub\\a.bmp", ""}) EXPECT_TRUE(IsRelativePath(relative)) << relative;
  EXPECT_FALSE(IsRelativePath("\\sub\\a.bmp"));
  EXPECT_TRUE(StartsWithAsterisk("*C10"));
  EXPECT_FALSE(StartsWithAsterisk("C10*"));
  EXPECT_FALSE(StartsWithAsterisk(""));
  EXPECT_EQ(TempFolder(), "\\AppFlash\\KestoCE\\Temp");
}

}  // namespace
