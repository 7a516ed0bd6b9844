// Build step: writes the example documents of the device image with the program's own writers,
// and on request the seeds of the activity fuzz target.
//   WriteExampleFiles <device root> [<seed folder>]
// The device root must hold the program folder's language files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "data/measurement/MeasureColl.h"
#include "document/activity/Activity.h"
#include "document/file/ActivityFile.h"
#include "document/settings/ProgramSettings.h"
#include "document/tools/ExampleActivity.h"
#include "document/tools/ExampleMeasuring.h"
#include "document/tools/ExampleProject.h"
#include "document/tools/OlderForms.h"
#include "foundation/services/Paths.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Without a closing backslash, as JoinPath gets it; main adds one where the settings take the
// folder.
const char* const kProgramFolder = "\\AppFlash\\KestoCE";
const char* const kProjectFolder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";
const char* const kActivity = "Cart on a slope.qxa";
const char* const kResult = "Cart on a slope.qxr";

// Has to run before the other writers, because it creates the project folder they write into.
void WriteExampleProject() {
  platform::CreateDirectories(kProjectFolder);
  // The picture is embedded; its source does not stay in the image.
  const std::string picture = std::string(kProjectFolder) + "\\title.bmp";
  // The picture has to be on the device before the description is written, and can go once that
  // call has returned, since the file is closed by then and holds its own copy.
  platform::WriteFileSafely(picture, DrawExampleBitmap());
  WriteProjectDescription(std::string(kProjectFolder) + "\\QXAProject.qxs",
                          {"First steps with the data-logger.", "Open an activity to begin."}, "EN", "", 1, picture);
  platform::DeleteFile(picture);
}

// The example's web page with a picture beside it and a relative link to a second page.
const char* const kSlopePage =
    "<html><head><title>Cart on a slope</title></head><body>\r\n"
    "<h3>Cart on a slope</h3>\r\n"
    "<p><img src=\"cart.bmp\" width=\"96\" height=\"64\"></p>\r\n"
    "<p>A cart rolls down a slope. The longer it rolls, the faster it goes.</p>\r\n"
    "<p><a href=\"Forces.htm\">The forces on the cart</a></p>\r\n"
    "</body></html>\r\n";
const char* const kForcesPage =
    "<html><head><title>The forces on the cart</title></head><body>\r\n"
    "<h3>The forces on the cart</h3>\r\n"
    "<p>Gravity pulls the cart down the slope; friction holds it back.</p>\r\n"
    "<p><a href=\"Slope.htm\">Back</a></p>\r\n"
    "</body></html>\r\n";

// The pages name each other and the picture by bare file names, so the three files have to stay in
// one folder under exactly these names. The picture is drawn at 96 x 64, the size the page gives
// it. Unlike the embedded pictures these files are left in place, because the activity stores a
// reference.
void WriteExamplePages(const std::string& Folder) {
  platform::WriteFileSafely(JoinPath(Folder, "cart.bmp"), DrawExampleBitmap(96, 64));
  platform::WriteFileSafely(JoinPath(Folder, "Slope.htm"), kSlopePage);
  platform::WriteFileSafely(JoinPath(Folder, "Forces.htm"), kForcesPage);
}

// Without a run this writes an activity, with one a result file; the run stays with the caller.
// The activity gets the name of the file it is written to.
void Save(TActivity& Activity, const std::string& FileName, tMeasureColl* Run) {
  TBinActivityFile file(FileName, true);
  Activity.FileName = FileName;
  WriteActivityFile(file, Activity, Run != nullptr, Run);
  // A modified mark that is still set after writing is taken as a failed write. The exception ends
  // the build step, so an incomplete image does not pass as finished.
  if (Activity.IsModified()) throw Exception("cannot write " + FileName);
}

void WriteExampleActivity() {
  const std::string folder = kProjectFolder;
  const std::string picture = folder + "\\slope.bmp";
  // The picture is needed by both activities below, so it is written once before them and deleted
  // after the second has been saved.
  platform::WriteFileSafely(picture, DrawExampleBitmap(96, 64));
  const std::string box = JoinPath(JoinPath(kProgramFolder, "Boxes"), "Bexil4.box");
  {
    // No rows here, since this file is saved without a run.
    auto activity = example::MakeActivity(JoinPath(folder, kActivity), picture, box, 0);
    // The page is looked up in the project folder.
    WriteExamplePages(folder);
    // The web page and the second note go into the activity file; the result file below is built
    // anew and has neither.
    activity->WebPages->InsertObject(
        std::make_unique<tFileDescriptionFatElement>("Slope.htm", "Cart on a slope", "Slope.htm", "", smReference, false));
    activity->Notes->InsertObject(std::make_unique<tNotesFatElement>("Questions", "Why does the cart go faster?", ""));
    Save(*activity, JoinPath(folder, kActivity), nullptr);
  }
  {
    // The run has to live until Save returns, as Save gets a plain pointer to it. The table is
    // given RunRows rows to match it.
    const auto run = example::MakeRun();
    auto activity = example::MakeActivity(JoinPath(folder, kResult), picture, box, example::RunRows);
    Save(*activity, JoinPath(folder, kResult), run.get());
  }
  platform::DeleteFile(picture);
}

// The measuring activity on the image's four sensors.
void WriteMeasuringActivity() {
  // Gives "Four sensors.qxa" in the project folder.
  const std::string file = JoinPath(kProjectFolder, std::string(example::MeasuringName) + ".qxa");
  auto activity =
      example::MakeMeasuringActivity(file, JoinPath(JoinPath(kProgramFolder, "Boxes"), "Bexil4.box"));
  Save(*activity, file, nullptr);
}

// Needs the example activity and result on the device already, as it copies them. Existing seeds
// are overwritten, so the step can be run again into the same folder.
void WriteSeeds(const std::filesystem::path& Seeds) {
  std::filesystem::create_directories(Seeds);
  for (const auto& [name, seed] : {std::pair{kActivity, "example.qxa"}, std::pair{kResult, "example.qxr"}})
    std::filesystem::copy_file(platform::HostPath(JoinPath(kProjectFolder, name)), Seeds / seed,
                               std::filesystem::copy_options::overwrite_existing);
  const std::string scratch = "\\DataFlash\\seed";
  for (const older_forms::TForm& form : older_forms::Forms()) {
    // Forms with the same extension share one scratch name, so a file is copied out and deleted
    // before the next form is written. The scratch file lies outside the project folder.
    const std::string name = scratch + form.Extension;
    older_forms::Write(name, form);
    std::filesystem::copy_file(platform::HostPath(name), Seeds / (std::string("older-") + form.Name + form.Extension),
                               std::filesystem::copy_options::overwrite_existing);
    platform::DeleteFile(name);
  }
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 after a failure reported on stderr and 0 when the
// files are written.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <device root> [<seed folder>]\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    // The device root is set before HostPath is asked for a path beneath it. The program folder is
    // then set twice: as a host path for the platform layer and as a device path for the program's
    // own services.
    platform::SetDeviceRoot(argv[1]);
    platform::SetProgramFolder(platform::HostPath(kProgramFolder));
    SetProgramFolder(kProgramFolder);
    ChangeProgramSettings([&](TProgramSettings& s) { s.ProgramFolder = std::string(kProgramFolder) + "\\"; });
    // The language texts have to be loaded before the writers run, since building the activities
    // depends on them. The keyword texts and the temporary names are set up before the writers
    // too.
    if (!LoadLanguageFile(JoinPath(kProgramFolder, "K6-EN.LAF"))) throw Exception("no language file K6-EN.LAF");
    SetKeywordTexts(CreateKeywordTexts("EN", "EN"));
    InitTempNames([] { return JoinPath(kProgramFolder, "Temp"); }, "No temporary name is free");
    WriteExampleProject();
    WriteExampleActivity();
    WriteMeasuringActivity();
    // The seeds come last, because they include copies of files written just above.
    if (argc == 3) WriteSeeds(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
