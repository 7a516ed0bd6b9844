// Start-up from the program folder's settings files, the failures that stop it, and writing the
// preferences back.
#include <gtest/gtest.h>

#include <functional>

#include "document/settings/Project.h"
#include "document/settings/ProgramPaths.h"
#include "foundation/services/SettingsServices.h"
#include "document/tests/settings/StartupFixture.h"
#include "foundation/services/Paths.h"
#include "foundation/text/CodePages.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/DebugOutput.h"

namespace {

using Startup = StartupFixture;

// Device path of the local settings file. It is both an expected field value and the text of some
// failure boxes.
const std::string Local = "\\AppFlash\\KestoCE\\KestoLocal.ini";

// This start runs on the files that are built for the device, not on the small folder that
// MakeProgramFolder writes. A changed default in those files shows up here as a field that
// differs.
TEST_F(Startup, TheBuiltDeviceImageStartsWithEveryFieldAsShipped) {
  // Existing files are overwritten, so the shipped ones win over anything the fixture has already
  // put in the root.
  fs::copy(KESTO_DEVICE_DIR, root_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  InstallDocumentServices({});  // the default check on the shipped file
  ASSERT_TRUE(InitialiseSettings());
  EXPECT_TRUE(Boxes.empty());
  // A start that succeeds records just the splash. Closing it is not part of InitialiseSettings
  // when nothing fails.
  EXPECT_EQ(Events, (std::vector<std::string>{"splash"}));

  const TProgramSettings& s = ProgramSettings();
  EXPECT_EQ(s.ProgramFolder, "\\AppFlash\\KestoCE\\");
  EXPECT_EQ(s.LocalSettingsFile, Local);
  EXPECT_EQ(s.StartFolder, "\\DataFlash\\QXA Kesto Projects\\EN");
  EXPECT_EQ(s.ProjectFolder, s.StartFolder + "\\First steps") << "the example project is the current one";
  EXPECT_EQ(s.BoxesFolder, "\\AppFlash\\KestoCE\\Boxes");
  EXPECT_EQ(s.BoxesResourcesFolder, "\\AppFlash\\KestoCE\\Boxes\\Resources");
  EXPECT_EQ(s.ResourcesFolder, "\\AppFlash\\KestoCE\\Resources");
  EXPECT_EQ(s.ResultsFolder, "\\DataFlash\\Results");
  EXPECT_EQ(s.LibraryPaths, (std::vector<std::string>{"\\AppFlash\\KestoCE\\Resources"}));
  // The list is optional: after a load it is present even when it has no entries, and
  // FinaliseSettings takes it away again. It has to be tested before it is dereferenced.
  ASSERT_TRUE(s.Favorites);
  EXPECT_TRUE(s.Favorites->empty());
  EXPECT_EQ(s.StartLocation, 0);
  EXPECT_FALSE(s.Autofileopen);
  EXPECT_FALSE(s.WithNumbers);
  EXPECT_EQ(s.DefaultBoxName, "Bexil4.box");
  EXPECT_EQ(s.UpdateTimer, 200);
  EXPECT_TRUE(s.CompressRichTexts);
  EXPECT_FALSE(s.ForwardTimeInterval);
  EXPECT_FALSE(s.ShowNewActButton);
  EXPECT_TRUE(s.UseActivityLangugeForUTF8);
  EXPECT_EQ(s.ClipDecimalPoint, 0);
  EXPECT_TRUE(s.OpenInterfaces);
  EXPECT_EQ(CurrentCharset(), 0);
  // The function gives the folder without the trailing backslash that the field of the same name
  // carries.
  EXPECT_EQ(ProgramFolder(), "\\AppFlash\\KestoCE");
  EXPECT_EQ(TempFolder(), "\\AppFlash\\KestoCE\\Temp");

  // The example project of the start folder, with its picture.
  std::string picture;
  {
    // The project lives in a block of its own because its picture is a temporary file. The path is
    // copied out, so that the check after the block can show that the file went away with the
    // project.
    const auto project = TProject::CreateForFolder(s.StartFolder + "\\First steps");
    EXPECT_EQ(project->Name, "First steps");
    EXPECT_EQ(project->LanguageCode, "EN");
    EXPECT_EQ(project->UserKind, 1);
    EXPECT_FALSE(project->Text.empty());
    picture = project->Bitmap;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(picture, bytes)) << picture;
    // Bitmap files begin with the letters BM, so this shows that a real picture was unpacked and
    // not just a file created.
    EXPECT_EQ(bytes.substr(0, 2), "BM");
  }
  EXPECT_FALSE(FileFound(picture));
}

// Each broken program folder stops the start with its own message; the local file is not touched.
TEST_F(Startup, TheStartRemovesWhatKilledSavesLeftInTheProgramFolder) {
  fs::copy(KESTO_DEVICE_DIR, root_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  InstallDocumentServices({});
  // The stream is a temporary object and is closed at the end of this statement, so the leftover
  // is on disk before the start looks for it.
  std::ofstream(root_ / "AppFlash/KestoCE/~kesto-00000000deadbeef.tmp") << "[Preferences]";
  ASSERT_TRUE(InitialiseSettings());
  EXPECT_FALSE(fs::exists(root_ / "AppFlash/KestoCE/~kesto-00000000deadbeef.tmp"));
  EXPECT_TRUE(fs::exists(root_ / "AppFlash/KestoCE/KestoLocal.ini"));
}

// Each case damages one thing in a working program folder and names the one box that must appear.
// The number in brackets after the product file tells two failures apart: -1 when the file is
// absent, 16 when a folder stands in its place. When keys are missing, the message lists the
// values that were read, as in "KESTO,".
TEST_F(Startup, EachMissingPieceStopsTheStartWithItsMessage) {
  const std::string folderMissing = " cannot be found.";
  const struct Case {
    const char* what;
    // Runs after the folder, services and command line are ready, so a case may replace any of
    // them.
    std::function<void(Startup&)> breakIt;
    // Text, caption and flags of the expected box, in that order.
    Box box;
  } cases[] = {
      {"product file missing", [](Startup& t) { fs::remove(t.Host("AppFlash/KestoCE/Kesto.ini")); },
       {"\\AppFlash\\KestoCE\\Kesto.ini (-1)", "Cannot read INI file 1", 0x30}},
      {"product file a folder",
       [](Startup& t) {
         // The file has to go first, because a folder cannot be created under a name that is
         // taken.
         fs::remove(t.Host("AppFlash/KestoCE/Kesto.ini"));
         fs::create_directory(t.Host("AppFlash/KestoCE/Kesto.ini"));
       },
       {"\\AppFlash\\KestoCE\\Kesto.ini (16)", "Cannot read INI file 1", 0x30}},
      {"product file with one key",
       [](Startup& t) { t.Make("AppFlash/KestoCE/Kesto.ini", "[Version]\r\nProductCode=KESTO\r\n"); },
       {"\\AppFlash\\KestoCE\\Kesto.ini,KESTO,", "Cannot read INI file 2", 0x30}},
      {"local file missing", [](Startup& t) { fs::remove(t.Host("AppFlash/KestoCE/KestoLocal.ini")); },
       {Local, "Cannot read INI file", 0x30}},
      {"start document missing", [](Startup&) { SetCommandLine({"KestoBody", "/s", "DataFlash\\missing.qxs"}); },
       {"\\DataFlash\\missing.qxs", "Cannot read file", 0x30}},
      {"language file missing", [](Startup& t) { fs::remove(t.Host("AppFlash/KestoCE/K6-EN.LAF")); },
       {"\\AppFlash\\KestoCE\\K6-EN.LAF", "Cannot read LAF file", 0x30}},
      {"document language and default both missing",
       [](Startup& t) {
         // Language XX is configured and the start document asks for it, but it has no language
         // file. With the default's file removed too, the fallback fails as well, and the message
         // names the first choice, K6-XX.LAF.
         t.Make("AppFlash/KestoCE/KestoLocal.ini",
                LocalSettings({{"Languages/Number", "2"}, {"Languages/Language2", "XX"}}));
         fs::remove(t.Host("AppFlash/KestoCE/K6-EN.LAF"));
         t.WriteProjectFile("XX");
         SetCommandLine({"KestoBody", "\\DataFlash\\Projects\\EN\\Motion\\QXAProject.qxs"});
       },
       {"\\AppFlash\\KestoCE\\K6-XX.LAF", "Cannot read LAF file", 0x30}},
      {"sensor-library texts missing", [](Startup& t) { fs::remove(t.Host("AppFlash/KestoCE/LIB-EN.laf")); },
       {"LIB-EN.laf", "Cannot read LAF file", 0x30}},
      {"unexpected error",
       [](Startup&) {
         // The exception must not leave InitialiseSettings. It is turned into the "crash" box and
         // an ordinary false.
         InstallDocumentServices({.SensorLibraryTexts = [](const std::string&) -> bool { throw std::runtime_error("broken"); }});
       },
       {Local, "Cannot read INI file (crash)", 0x30}},
      {"resources missing", [](Startup& t) { fs::remove(t.Host("AppFlash/KestoCE/Resources")); },
       {"The resource folder \\AppFlash\\KestoCE\\Resources" + folderMissing, "Kesto cannot start", 0}},
      {"projects root missing", [](Startup& t) { fs::remove_all(t.Host("DataFlash/Projects")); },
       {"The projects folder cannot be found (\\DataFlash\\Projects)", "Kesto cannot start", 0}},
      {"boxes missing", [](Startup& t) { fs::remove_all(t.Host("AppFlash/KestoCE/Boxes")); },
       {"The folder of the interface descriptions \\AppFlash\\KestoCE\\Boxes" + folderMissing, "Kesto cannot start",
        0}},
      {"box pictures missing", [](Startup& t) { fs::remove(t.Host("AppFlash/KestoCE/Boxes/Resources")); },
       {"The folder of the interface pictures \\AppFlash\\KestoCE\\Boxes\\Resources" + folderMissing,
        "Kesto cannot start", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramSettings();
    // For the small files written here it is enough that the sensor-library file exists. This
    // comes before breakIt because one case installs a check that throws.
    InstallDocumentServices({.SensorLibraryTexts = [](const std::string& file) { return platform::FileExists(file); }});
    SetCommandLine({"KestoBody"});
    // Both trees are deleted, so that damage from the case before, such as a folder in place of a
    // file, cannot reach this one.
    fs::remove_all(Host("AppFlash"));
    fs::remove_all(Host("DataFlash"));
    MakeProgramFolder();
    // The cases use fs::remove for files and empty folders, and fs::remove_all where a folder has
    // content, since fs::remove fails on a folder that is not empty.
    c.breakIt(*this);
    const bool hasLocal = fs::exists(Host("AppFlash/KestoCE/KestoLocal.ini"));
    // Read after the damage, because a case may have written its own local file. This is the
    // content that the failed start and the save must leave alone.
    const std::string local = hasLocal ? Content("AppFlash/KestoCE/KestoLocal.ini") : "";
    Boxes.clear();
    Events.clear();

    EXPECT_FALSE(InitialiseSettings());
    EXPECT_EQ(Boxes, (std::vector<Box>{c.box}));
    // Stops the case here when fewer than two events were recorded, as the index below would
    // otherwise wrap round to a huge unsigned number.
    ASSERT_GE(Events.size(), 2u);
    // The close is recorded even in the case started with "/s", where no splash was shown.
    EXPECT_EQ(Events[Events.size() - 2], "close splash");  // the box comes after the splash is gone
    SaveLocalSettings();                                   // nothing to save after a failed start
    if (hasLocal) {
      EXPECT_EQ(Content("AppFlash/KestoCE/KestoLocal.ini"), local);
    }
  }
}

// With no box service the caption and text are joined by a colon and written to the debug output,
// so the reason for a failed start is not lost.
TEST_F(Startup, WithoutABoxTheStartMessageGoesToTheDebugOutput) {
  MakeProgramFolder();
  fs::remove(Host("AppFlash/KestoCE/Kesto.ini"));
  harness::ChangeServices([](TShellServices& services) { services.MessageBox = nullptr; });
  platform::CapturedDebugOutput debug;
  // The sink collects the debug output while it is in scope, so it has to exist before
  // LoadSettings runs.
  platform::ScopedDebugSink sink(debug);
  EXPECT_FALSE(LoadSettings());
  EXPECT_NE(debug.Text().find("Cannot read INI file 1: \\AppFlash\\KestoCE\\Kesto.ini (-1)"), std::string::npos);
}

// The language of a start document's project, when it is configured; else the default.
TEST_F(Startup, AStartDocumentChoosesAConfiguredLanguage) {
  // The project's code is compared with the configured languages without regard to case but is
  // used as the project spells it: "en" opens LIB-en.laf. An empty code selects the default even
  // though entry 2 is counted and has no value. Entry 1025 is not read despite the huge count, so
  // "de" is taken as not configured. A configured language without its file costs a notice, and
  // the start goes on in the default language.
  const struct Case {
    const char* what;
    std::string projectCode;  // of the start document
    std::map<std::string, std::string> local;
    std::string library;  // the sensor-library file opened
    std::vector<Box> boxes;
  } cases[] = {
      {"lower case", "en", {}, "LIB-en.laf", {}},
      {"not configured", "FR", {}, "LIB-EN.laf", {}},
      {"no preference", "", {{"Languages/Number", "2"}}, "LIB-EN.laf", {}},
      {"beyond the entries read",
       "de",
       {{"Languages/Number", "2000000000"}, {"Languages/Language1025", "DE"}},
       "LIB-EN.laf",
       {}},
      {"configured without its file",
       "xx",
       {{"Languages/Number", "2"}, {"Languages/Language2", "XX"}},
       "LIB-EN.laf",
       {{"The language file \\AppFlash\\KestoCE\\K6-xx.LAF cannot be read. Kesto starts in the default language.", "",
         0x40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramSettings();
    // Notes each file name it is asked for, which makes the chosen language visible from outside.
    InstallDocumentServices({.SensorLibraryTexts = [this](const std::string& file) {
      LibraryFiles.push_back(file);
      return platform::FileExists(file);
    }});
    MakeProgramFolder(LocalSettings(c.local));
    WriteProjectFile(c.projectCode);
    SetCommandLine({"KestoBody", "/A", "\\DataFlash\\Projects\\EN\\Motion\\QXAProject.qxs"});
    Boxes.clear();
    LibraryFiles.clear();
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(Boxes, c.boxes);
    // One file and no more: even when the first language fails, the sensor library is opened just
    // for the language finally used.
    EXPECT_EQ(LibraryFiles, (std::vector<std::string>{Program + c.library}));
  }
  // With no start document the default entry names the language; one that is missing gives "EN".
  ResetProgramSettings();
  SetCommandLine({"KestoBody"});
  // The default points at entry 3, for which there is no language.
  MakeProgramFolder(LocalSettings({{"Languages/Default", "3"}}));
  LibraryFiles.clear();
  InstallDocumentServices({.SensorLibraryTexts = [this](const std::string& file) {
    LibraryFiles.push_back(file);
    // Accepts any file, since the name that was asked for is what counts here.
    return true;
  }});
  EXPECT_TRUE(LoadSettings());
  EXPECT_EQ(LibraryFiles, (std::vector<std::string>{Program + std::string("LIB-EN.laf")}));
}

// The count claims two billion entries while 1025 exist, one more than the loader takes. A loader
// that trusted the count would run through all two billion.
std::map<std::string, std::string> ManyFavorites() {
  std::map<std::string, std::string> local{{"Favorites/Number", "2000000000"}};
  for (int i = 1; i <= 1025; ++i) local["Favorites/Path" + std::to_string(i)] = "\\F\\" + std::to_string(i) + ".qxa";
  return local;
}

// The description keys and the preferences, one local file variant at a time.
TEST_F(Startup, LocalSettingsFillTheRecord) {
  using Check = std::function<void(const TProgramSettings&)>;
  // Keys are written as "section/key". Values that cannot be used fall back to the default: a
  // timer of 70000 or "abc" gives 200, while 300 is accepted. In the library folders Number=3 cuts
  // off Path4 and the empty Path2 is skipped, which leaves \A and \C.
  const struct Case {
    const char* what;
    std::map<std::string, std::string> local;
    Check check;
  } cases[] = {
      {"clip Windows", {{"Description/ClipDecimalPoint", "Windows"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.ClipDecimalPoint, 1); }},
      {"clip comma", {{"Description/ClipDecimalPoint", ","}},
       [](const TProgramSettings& s) {
         // A character of its own gives mode 2 and is kept in ClipDecimalChar. "Windows" gives
         // mode 1, and "Default" in any case of letters, or an empty value, gives 0.
         EXPECT_EQ(s.ClipDecimalPoint, 2);
         EXPECT_EQ(s.ClipDecimalChar, ',');
       }},
      {"clip default", {{"Description/ClipDecimalPoint", "DeFault"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.ClipDecimalPoint, 0); }},
      {"clip empty", {{"Description/ClipDecimalPoint", ""}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.ClipDecimalPoint, 0); }},
      {"timer too large", {{"Description/UpdateTimer", "70000"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.UpdateTimer, 200); }},
      {"timer no number", {{"Description/UpdateTimer", "abc"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.UpdateTimer, 200); }},
      {"timer", {{"Description/UpdateTimer", "300"}}, [](const TProgramSettings& s) { EXPECT_EQ(s.UpdateTimer, 300); }},
      {"flags as text",
       {{"Description/WithNumbers", "1"},
        {"Description/CompressRichTexts", "yes"},
        {"Description/ForwardTimeInterval", "1"},
        {"Description/ShowNewActButton", "1"},
        {"Description/UseActivityLangugeForUTF8", "0"}},
       [](const TProgramSettings& s) {
         EXPECT_TRUE(s.WithNumbers);
         EXPECT_TRUE(ShowTextNumbers());
         // A flag is set by the number 1. The text "yes" does not count, and it turns this one off
         // although it is on in the shipped settings.
         EXPECT_FALSE(s.CompressRichTexts);
         EXPECT_TRUE(s.ForwardTimeInterval);
         EXPECT_TRUE(s.ShowNewActButton);
         EXPECT_FALSE(s.UseActivityLangugeForUTF8);
       }},
      {"blanks around the projects folder", {{"Description/QXAProjectsFolder", "  \\DataFlash\\Projects  "}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.StartFolder, "\\DataFlash\\Projects\\EN"); }},
      {"projects folder from the root", {{"Description/QXAProjectsFolder", "DataFlash\\Projects"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.StartFolder, "\\DataFlash\\Projects\\EN"); }},
      {"library folders",
       {{"Path/Number", "3"}, {"Path/Path1", "\\A"}, {"Path/Path2", ""}, {"Path/Path3", "\\C"}, {"Path/Path4", "\\D"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.LibraryPaths, (std::vector<std::string>{"\\A", "\\C"})); }},
      {"favourites beyond the entries read", ManyFavorites(),
       [](const TProgramSettings& s) {
         // Must stop the check on a wrong size, because back() on an empty list is undefined.
         ASSERT_EQ(s.Favorites->size(), 1024u);
         EXPECT_EQ(s.Favorites->back(), "\\F\\1024.qxa");
       }},
      {"current project",
       {{"Preferences/StartLocation", "0"},
        {"Preferences/Autofileopen", "1"},
        {"Preferences/CurrentProject", "\\DataFlash\\Other"}},
       [](const TProgramSettings& s) {
         // The stored project is taken because start location 0 asks for it and its folder exists.
         // When the folder is gone, the start folder takes its place.
         EXPECT_EQ(s.ProjectFolder, "\\DataFlash\\Other");
         EXPECT_TRUE(s.Autofileopen);
       }},
      {"current project gone",
       {{"Preferences/StartLocation", "0"}, {"Preferences/CurrentProject", "\\DataFlash\\Gone"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.ProjectFolder, "\\DataFlash\\Projects\\EN"); }},
      {"start location 1", {{"Preferences/StartLocation", "1"}, {"Preferences/CurrentProject", "\\DataFlash\\Other"}},
       [](const TProgramSettings& s) {
         EXPECT_EQ(s.StartLocation, 1);
         // The stored project's folder exists in this case too, so it is the start location that
         // makes the loader pass it over.
         EXPECT_EQ(s.ProjectFolder, "\\DataFlash\\Projects\\EN");
       }},
      {"start location 200",
       {{"Preferences/StartLocation", "200"}, {"Preferences/CurrentProject", "\\DataFlash\\Other"}},
       [](const TProgramSettings& s) { EXPECT_EQ(s.ProjectFolder, "\\DataFlash\\Projects\\EN"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramSettings();
    // The sensor library is not the subject here, so its check is made to succeed for any file.
    InstallDocumentServices({.SensorLibraryTexts = [](const std::string&) { return true; }});
    MakeProgramFolder(LocalSettings(c.local));
    // Makes the stored project's folder for all cases, while "\DataFlash\Gone" is left missing on
    // purpose.
    fs::create_directories(Host("DataFlash/Other"));
    ASSERT_TRUE(LoadSettings());
    EXPECT_TRUE(Boxes.empty());
    c.check(ProgramSettings());
  }
}

// Removing Motion leaves the EN folder in place but empty. The start folder then stays at the
// projects root and does not lead into a folder with nothing to show.
TEST_F(Startup, AnEmptyLanguageFolderMakesTheRootTheStartFolder) {
  MakeProgramFolder();
  fs::remove(Host("DataFlash/Projects/EN/Motion"));
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(ProgramSettings().StartFolder, "\\DataFlash\\Projects");
}

TEST_F(Startup, TextsOfTheLocalFileInBracketsAreTranslated) {
  // A section named after the local file is added to the shipped texts. The key is the text
  // between the brackets, so "<box4>" looks up box4.
  std::string texts = ShippedSource("lang/K6-EN.ini") + "\r\n[Kestolocal.ini]\r\nbox4=Bexil four ports\r\n";
  MakeProgramFolder();
  // Written after MakeProgramFolder, so that this language file is the one in place when the
  // settings are loaded.
  Make("AppFlash/KestoCE/K6-EN.LAF", ScrambledText(texts));
  EXPECT_EQ(TranslateLocalSettingText("<box4>"), "<box4>") << "before the language is loaded";
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(TranslateLocalSettingText("<box4>"), "Bexil four ports");
  // Both brackets and a known key are needed. The single "<" and the empty text check that the
  // short forms are handled before anything is cut off.
  for (const char* unchanged : {"<missing>", "box4", "<box4", "<", ""})
    EXPECT_EQ(TranslateLocalSettingText(unchanged), unchanged);
}

// The preferences and favourites go back; everything else of the file stays as it was.
TEST_F(Startup, SavingKeepsTheRestOfTheFileAndAFailedSaveKeepsItWhole) {
  // The Board section and its remark stand for content the program does not manage. The empty
  // Path2 makes the saved numbering differ from the loaded one.
  const std::string original =
      LocalSettings() +
      "\r\n[Board]\r\n; the interfaces\r\nNumber=1\r\n\r\n"
      "[Favorites]\r\nNumber=3\r\nPath1=\\DataFlash\\a.qxa\r\nPath2=\r\nPath3=\\DataFlash\\c.qxa\r\n";
  MakeProgramFolder(original);
  ASSERT_TRUE(LoadSettings());
  // The empty entry is dropped on loading, so the third path becomes the second in the list.
  EXPECT_EQ(*ProgramSettings().Favorites, (std::vector<std::string>{"\\DataFlash\\a.qxa", "\\DataFlash\\c.qxa"}));
  SetProjectFolder("\\DataFlash\\Projects\\EN\\Motion");
  ChangeProgramSettings([&](TProgramSettings& s) { s.Autofileopen = true; });
  const std::string local = "AppFlash/KestoCE/KestoLocal.ini";

  // A failing disk keeps the old file whole.
  for (const platform::SafeWriteFaults& fault : {platform::SafeWriteFaults{1, false}, {0, true}}) {
    platform::SetSafeWriteFaults(fault);
    platform::CapturedDebugOutput debug;
    platform::ScopedDebugSink sink(debug);
    // The settings have changed by now, so a save that got through would alter the file. The
    // unchanged bytes below show that it did not.
    SaveLocalSettings();
    EXPECT_EQ(Content(local), original);
    EXPECT_NE(debug.Text().find("not saved"), std::string::npos);
    // Puts the list back, so that the next save starts from the same two favourites whatever the
    // failed one left in the record.
    ChangeProgramSettings([&](TProgramSettings& s) {
      s.Favorites = std::vector<std::string>{"\\DataFlash\\a.qxa", "\\DataFlash\\c.qxa"};
    });
  }
  // The simulated failures stay set until they are cleared, and the save below has to succeed.
  platform::SetSafeWriteFaults({});

  // Saves first and then empties the record, so no separate call to SaveLocalSettings is needed.
  FinaliseSettings();
  EXPECT_FALSE(ProgramSettings().Favorites);
  EXPECT_TRUE(ProgramSettings().ProjectFolder.empty());
  // Keys are replaced where they stand. Number drops from 3 to 2 and Path2 takes the old third
  // path, while the old Path3 line stays and is ignored because of the count. The Preferences
  // section did not exist and is added at the end.
  EXPECT_EQ(Content(local), original.substr(0, original.find("Number=3")) +
                                "Number=2\r\nPath1=\\DataFlash\\a.qxa\r\nPath2=\\DataFlash\\c.qxa\r\n"
                                "Path3=\\DataFlash\\c.qxa\r\n"
                                "[Preferences]\r\nStartLocation=0\r\nAutofileopen=1\r\n"
                                "CurrentProject=\\DataFlash\\Projects\\EN\\Motion\r\n");
}

}  // namespace
