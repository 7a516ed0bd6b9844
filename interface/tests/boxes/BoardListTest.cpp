#include "interface/boxes/BoardList.h"

#include <gtest/gtest.h>

#include <string>

#include "data/tables/FAT.h"
#include "document/settings/ProgramSettings.h"
#include "interface/tests/sensors/SensorFixture.h"

namespace {

class BoardListTest : public SensorFixture {
protected:
  void SetUp() override {
    SensorFixture::SetUp();
    ChangeProgramSettings(
        [&](TProgramSettings& s) { s.LocalSettingsFile = std::string(Program) + "\\KestoLocal.ini"; });
  }
  void TearDown() override {
    FreeDriverList();
    SensorFixture::TearDown();
  }
  void Local(const std::string& Ini) {
    Write("AppFlash/KestoCE/KestoLocal.ini", Ini);
    LoadDriverList();
  }
  tDLLElement* Element(int32_t Index) {
    return static_cast<tDLLElement*>(static_cast<TObject*>(BoardList()->At(Index)));
  }
};

TEST_F(BoardListTest, ListedLibrariesKeepTheirFileNameUpperCasedAndTheirLongName) {
  UseLibraryTexts("[ImportExportName]\r\n3=Logger files\r\n");
  LoadLanguage(harness::ShippedLanguageSource("K6-EN.ini") + "\r\n[Kestolocal.ini]\r\nSnd=Sound input\r\n");
  Local("[Board]\r\nNumber=3\r\nDLL1=BexilCE.dll\r\nDLL2=BexilSndCE.dll\r\nLongDLL2=<Snd>\r\nDLL3=Other\r\n"
        "[BEXILCE.DLL]\r\nImportExportGroupIndex=4\r\nImportExportTypeNameIndex=3\r\nExportDevice=1\r\n"
        "ImportDevice=2\r\n");
  ASSERT_EQ(BoardList()->Count, 3);
  tDLLElement* bexil = static_cast<tDLLElement*>(BoardList()->FindByPath("bexilce.dll"));
  ASSERT_NE(bexil, nullptr);
  EXPECT_EQ(bexil->FileName, "BEXILCE.DLL");
  EXPECT_EQ(bexil->Name(), "BEXILCE");
  EXPECT_EQ(bexil->GroupIndex, 4);
  EXPECT_EQ(bexil->TypeName, "Logger files");
  EXPECT_TRUE(bexil->ExportDevice);
  EXPECT_FALSE(bexil->ImportDevice);
  tDLLElement* sound = static_cast<tDLLElement*>(BoardList()->FindByPath("BEXILSNDCE.DLL"));
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Name(), "Sound input");
}

TEST_F(BoardListTest, NamesMatchByTheirFilePartWithDllAdded) {
  Local("[Board]\r\nNumber=2\r\nDLL1=bexilce.DLL\r\nDLL2=NoExtension\r\n");
  for (const char* name : {"BexilCE", "BEXILCE.dll", "\\AppFlash\\KestoCE\\BexilCE.DLL", "bexilce.so"})
    EXPECT_TRUE(IsListedDriver(name)) << name;
  // A listed value without extension never matches: only the requested name gets ".DLL".
  for (const char* name : {"NoExtension", "NoExtension.DLL", "Bexil", ""}) EXPECT_FALSE(IsListedDriver(name)) << name;
}

TEST_F(BoardListTest, NoFileNoSectionOrNoNumberGiveAnEmptyList) {
  EXPECT_FALSE(IsListedDriver("BexilCE"));  // not loaded at all
  for (const char* ini : {"", "[Other]\r\nNumber=1\r\nDLL1=BexilCE.dll\r\n", "[Board]\r\nNumber=0\r\nDLL1=BexilCE.dll\r\n",
                          "[Board]\r\nNumber=-4\r\nDLL1=BexilCE.dll\r\n"}) {
    Local(ini);
    ASSERT_NE(BoardList(), nullptr);
    EXPECT_EQ(BoardList()->Count, 0) << ini;
    EXPECT_FALSE(IsListedDriver("BexilCE")) << ini;
  }
  // Loading again empties what was listed before.
  Local("[Board]\r\nNumber=1\r\nDLL1=BexilCE.dll\r\n");
  EXPECT_EQ(BoardList()->Count, 1);
  fs::remove(root_ / "AppFlash/KestoCE/KestoLocal.ini");
  LoadDriverList();
  EXPECT_EQ(BoardList()->Count, 0);
}

TEST_F(BoardListTest, AHugeCountReadsABoundedNumberOfKeys) {
  Local("[Board]\r\nNumber=2147483647\r\nDLL1=BexilCE.dll\r\n");
  EXPECT_TRUE(IsListedDriver("BexilCE"));
  EXPECT_LE(BoardList()->Count, 256);
}

TEST_F(BoardListTest, ADescriptionNamesAListedInterfaceOnlyByAPlainName) {
  Local("[Board]\r\nNumber=1\r\nDLL1=BexilCE.dll\r\n");
  struct Case {
    const char* Interfaces;
    bool Listed;
  };
  for (const Case& c : {Case{"Number=2\r\nInterface1=Unknown\r\nInterface2=BexilCE\r\n", true},
                        Case{"Number=1\r\nInterface1=Unknown\r\nInterface2=BexilCE\r\n", false},
                        Case{"Number=2\r\nInterface1=\r\nInterface2=bexilce\r\n", true},
                        Case{"Number=1\r\nInterface1=..\\..\\x\\BexilCE\r\n", false},
                        Case{"Number=1\r\nInterface1=sub/BexilCE\r\n", false},
                        Case{"Number=1\r\nInterface1=BexilCE.DLL\r\n", false},
                        Case{"Number=0\r\nInterface1=BexilCE\r\n", false}}) {
    Write("AppFlash/KestoCE/Boxes/t.box", std::string("[Interfaces]\r\n") + c.Interfaces);
    EXPECT_EQ(FileInterfacesListed(std::string(Program) + "\\Boxes\\t.box"), c.Listed) << c.Interfaces;
  }
  EXPECT_FALSE(FileInterfacesListed(std::string(Program) + "\\Boxes\\missing.box"));
}

}  // namespace
