/*
 * Checks how the path of a box description decides where its picture files are looked up and
 * whether the description counts as part of the library. The fixture's helper writes a description
 * at a device path, opens it through tBoxActConfigFileObj and reads the picture's name back. One
 * test runs that helper over a table of paths and values. The other constructs the object from
 * paths alone, compares its two location fields, and then repeats one path with the folder
 * settings cleared.
 */
#include "interface/sensors/BoxActConfigFileObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "interface/tests/sensors/SensorFixture.h"

namespace {

class BoxActConfigFileObjTest : public SensorFixture {
protected:
  // The picture named by key "Picture" of a description at that device path.
  std::string Picture(const std::string& Path, const std::string& Value) {
    // The device path must begin with a backslash, which is dropped here: \Elsewhere\a.box becomes
    // Elsewhere/a.box, the name under which the file is written.
    std::string host = Path.substr(1);
    std::replace(host.begin(), host.end(), '\\', '/');
    Write(host, "[Description]\r\nPicture=" + Value + "\r\n");
    tBoxActConfigFileObj f(Path, false);
    return f.ReadFileName("Description", "Picture", "");
  }
};

TEST_F(BoxActConfigFileObjTest, WhereTheFilesOfADescriptionAreFound) {
  // The same file name is placed in more than one folder, so the path that comes back tells which
  // place was chosen.
  Write("AppFlash/KestoCE/Boxes/Resources/box.bmp", "b");
  Write("Elsewhere/box.bmp", "b");
  Write("Elsewhere/own.bmp", "o");
  Write("Elsewhere/pics/sub.bmp", "s");
  Write("own.bmp", "r");
  const std::string resources = "\\AppFlash\\KestoCE\\Boxes\\Resources\\";
  struct Case {
    const char* Path;
    const char* Value;
    std::string Found;
  };
  // The row with Boxes\..\a.box has no box.bmp beside its description, so the search goes on to
  // the resources folder.
  for (const Case& c : {
           // In the interface folder: the interface pictures' folder, else nothing.
           Case{"\\AppFlash\\KestoCE\\Boxes\\a.box", "box.bmp", resources + "box.bmp"},
           Case{"\\AppFlash\\KestoCE\\Boxes\\a.box", "own.bmp", "own.bmp"},
           Case{"\\AppFlash\\KestoCE\\Boxes\\a.box", "missing.bmp", ""},
           Case{"\\AppFlash\\KestoCE\\Boxes\\sub\\a.box", "box.bmp", resources + "box.bmp"},
           Case{"\\DataFlash\\Projects\\EN\\Motion\\a.box", "own.bmp", "own.bmp"},
           // Elsewhere: beside the description first.
           Case{"\\Elsewhere\\a.box", "box.bmp", "\\Elsewhere\\box.bmp"},
           Case{"\\Elsewhere\\a.box", "own.bmp", "\\Elsewhere\\own.bmp"},
           Case{"\\Elsewhere\\a.box", "pics\\sub.bmp", "\\Elsewhere\\pics\\sub.bmp"},
           Case{"\\Elsewhere\\b.box", "missing.bmp", ""},
           Case{"\\AppFlash\\KestoCE\\Boxes\\..\\a.box", "box.bmp", resources + "box.bmp"},
           Case{"\\AppFlash\\KestoCE\\BoxesOld\\a.box", "pics\\sub.bmp", ""},
           // A full path is never joined to the description's folder.
           Case{"\\Elsewhere\\a.box", "\\own.bmp", "\\own.bmp"},
           Case{"\\Elsewhere\\a.box", "\\pics\\sub.bmp", ""},
           Case{"\\Elsewhere\\a.box", "", ""},
       }) {
    EXPECT_EQ(Picture(c.Path, c.Value), c.Found) << c.Path << " " << c.Value;
  }
}

TEST_F(BoxActConfigFileObjTest, OutsideTheLibraryIsNeitherTheInterfaceNorTheActivitiesFolder) {
  struct Case {
    const char* Path;
    bool Outside;
    const char* OwnFolder;
  };
  // Folders match without regard to case and by whole names, so ENx is not taken for EN. A path
  // that leaves Boxes through .. is outside, and OwnFolder keeps the .. unresolved. Inside the
  // library OwnFolder stays empty.
  for (const Case& c : {Case{"\\AppFlash\\KestoCE\\Boxes\\a.box", false, ""},
                        Case{"\\appflash\\kestoce\\BOXES\\x\\a.box", false, ""},
                        Case{"\\DataFlash\\Projects\\EN\\a.qxa", false, ""},
                        Case{"\\DataFlash\\Projects\\ENx\\a.qxa", true, "\\DataFlash\\Projects\\ENx"},
                        Case{"\\AppFlash\\KestoCE\\sensors\\C10A", true, "\\AppFlash\\KestoCE\\sensors"},
                        Case{"\\AppFlash\\KestoCE\\Boxes\\..\\x\\a.box", true, "\\AppFlash\\KestoCE\\Boxes\\..\\x"}}) {
    tBoxActConfigFileObj f(c.Path, false);
    EXPECT_EQ(f.OutsideLibrary, c.Outside) << c.Path;
    EXPECT_EQ(f.OwnFolder, c.OwnFolder) << c.Path;
  }
  // Folders that are not set hold nothing.
  ChangeProgramSettings([&](TProgramSettings& s) {
    // An empty folder is a prefix of every path, so it must not be matched as one: the path below
    // was inside in the first row and is outside now.
    s.BoxesFolder.clear();
    s.StartFolder.clear();
  });
  EXPECT_TRUE(tBoxActConfigFileObj("\\AppFlash\\KestoCE\\Boxes\\a.box", false).OutsideLibrary);
}

}  // namespace
