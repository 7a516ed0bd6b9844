// The readers of activity and result files on arbitrary bytes. Bytes that begin with "L" are
// lines: each is read as a column definition line and as a connection text, and a column read
// from a line that carries its axis role must read back from the line the writer makes of it.
// Other bytes are a container, read twice. First section by section: the tables its
// "NewTablesK10" lists, the pages of "NewText" and "NewNotes", the value and meter elements and
// the measured results are read, in the file's character set, and written again. Then whole, as
// the program opens a file: without and with the questions of the interactive mode (answered
// from a script); what was read is saved, and what was saved must open again. Internal errors of
// the container (a value of another type than asked) are answers; anything else (a crash, a
// leak, a hang, a read outside the data, an extracted file left behind) is a fault.
//
// The seeds in fuzz/seeds/activity are written by this program with our own writers:
//   KESTO_WRITE_ACTIVITY_SEEDS=<folder> activity_fuzz
// and by the example writer of the image (example files and older forms):
//   WriteExampleFiles <device root> <folder>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/measurement/ValueColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/activity/ElementTables.h"
#include "document/elements/MeterValueFat.h"
#include "document/file/ActivityFile.h"
#include "document/file/ActivityReadState.h"
#include "document/elements/ConnectionText.h"
#include "document/file/FileCharset.h"
#include "document/file/ResultSections.h"
#include "document/file/TableSections.h"
#include "document/file/TextSections.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/TemporaryFiles.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/Langs.h"
#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Exceptions.h"
#include "testing/LanguageFiles.h"

namespace {

std::filesystem::path gRoot;
constexpr size_t kMaxNames = 64;
// Picks the answers of the message boxes.
size_t gAnswer = 0;

void MakeFile(const std::string& relative, const std::string& bytes) {
  const std::filesystem::path host = gRoot / relative;
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

template <class Step>
void Try(Step step) {
  try {
    step();
  } catch (const Exception&) {
  }
}

std::vector<std::string> Names(tBinaryConfigFile& f, const char* section) {
  std::vector<std::string> names;
  Try([&] {
    const auto lines = f.ReadTextLines(section, true);
    for (int i = 0; i < lines->Count() && names.size() < kMaxNames; ++i) names.push_back((*lines)[i]);
  });
  return names;
}

void ReadLines(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    start = end + 1;
    TextToChanDescription(line);
    KeyTextToChanDescription(line);
    std::unique_ptr<TColumnType> column;
    bool carries = false;
    if (!ParseColumnLine(line, column, nullptr, carries) || !carries) continue;
    // The writer's line of a column read with its axis role is a line the reader takes.
    const std::string written = ColumnLine(*column);
    std::unique_ptr<TColumnType> again;
    if (!ParseColumnLine(written, again, nullptr, carries) || again->Kind() != column->Kind() ||
        again->Name != column->Name)
      std::abort();
  }
}

void ReadSections(const std::string& name) {
  TTabDiagColl tables;
  std::unique_ptr<tMeasureColl> measurement;
  TExplanationFat texts;
  TNotesFat notes;
  std::unique_ptr<TValueFat> values;
  std::unique_ptr<TMeterFat> meters;
  TStringList extracted;
  {
    tBinaryConfigFile f(name, false, &extracted);
    TActivityReadState state;
    state.File = &f;
    state.Tables = &tables;
    Try([&] { SelectFileCharset(f, f.ReadString("Description", "Language", "")); });
    Try([&] { SetReadingDurationUnit(f.ReadByte("Description", "DurationUnit", 1)); });
    for (const std::string& name : Names(f, "NewTablesK10")) Try([&] { ReadTable(state, name); });
    for (const std::string& name : Names(f, "NewText")) Try([&] { ReadTextPage(f, texts, name); });
    for (const std::string& name : Names(f, "NewNotes")) Try([&] { ReadNotesPage(f, notes, name); });
    Try([&] { values = TValueFat::Load(f); });
    Try([&] { meters = TMeterFat::Load(f); });
    Try([&] { ReadResults(state, measurement); });
  }
  // What was read is written again.
  Try([&] {
    tBinaryConfigFile out("\\again.qxa", true);
    for (int32_t i = 0; i < texts.Count; ++i) WriteTextPage(out, *texts.AtAs<tTextFatElement>(i));
    for (int32_t i = 0; i < notes.Count; ++i) WriteNotesPage(out, *notes.AtAs<tTextFatElement>(i));
    for (int32_t i = 0; i < tables.Count; ++i) WriteTable(out, *tables.Table(i));
    if (values) values->Save(out);
    if (meters) meters->Save(out);
    if (measurement) WriteResults(out, *measurement, &tables);
    out.Close();
  });
  DeleteTemporaryFiles(extracted);
}

// The activity read from the file, or nil.
TActivity* ReadWhole(const std::string& name, bool interactive, std::unique_ptr<tMeasureColl>& measurement) {
  TBinActivityFile file(name, false);
  TActivity* activity = nullptr;
  ReadActivityFile(file, activity, measurement, interactive);
  if (activity != TActivity::Current()) std::abort();
  return activity;
}

void ReadWholeFile(const std::string& name) {
  for (const bool interactive : {false, true}) {
    std::unique_ptr<tMeasureColl> measurement;
    TActivity* activity = ReadWhole(name, interactive, measurement);
    if (!activity) continue;
    // Saved under the kind of name it was read from; a save that succeeds must open again.
    const std::string again = "\\again" + FileExtension(name);
    const bool withResults = activity->WithResults && measurement;
    activity->SetModified(true);
    {
      TBinActivityFile out(again, true);
      WriteActivityFile(out, *activity, withResults, measurement.get());
    }
    const bool saved = !activity->IsModified();
    TActivity::SetCurrent(nullptr);
    if (saved) {
      std::unique_ptr<tMeasureColl> reread;
      if (!ReadWhole(again, false, reread)) std::abort();
      TActivity::SetCurrent(nullptr);
    }
  }
}

void ReadContainer(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The kind of name its marker asks for, and now and then the other one.
  bool activity = true;
  Try([&] {
    MakeFile("fuzz.qxa", bytes);
    tBinaryConfigFile probe("\\fuzz.qxa", false);
    activity = probe.ReadBool("Description", ActivityMarkerKey, false);
  });
  if (size % 5 == 0) activity = !activity;
  const std::string name = activity ? "fuzz.qxa" : "fuzz.qxr";
  if (!activity) {
    std::filesystem::remove(gRoot / "fuzz.qxa");
    MakeFile(name, bytes);
  }
  gAnswer = size;
  ReadSections("\\" + name);
  ReadWholeFile("\\" + name);
  std::filesystem::remove(gRoot / name);
  // Every copy extracted from the file went with what was read.
  if (!std::filesystem::is_empty(gRoot / "Temp")) std::abort();
}

// ---------------------------------------------------------------------------------------------
// Seeds

std::unique_ptr<TColumnType> Column(const std::string& name, const std::string& source, int32_t number,
                                    uint8_t axis) {
  return std::make_unique<TColumnType>(name, "u", TextToChanDescription(source), 2, -1.5, 12.25, 2, 1, 1, 3, 0,
                                       number, false, false, false, axis, 2, source == "0" ? 3 : 0);
}

std::unique_ptr<TTable> Table(const std::string& name, int32_t rows, std::vector<std::unique_ptr<TColumnType>> cs) {
  auto set = std::make_unique<TColumnCollection>(10, 5, rows);
  for (auto& c : cs) set->InsertColumn(std::move(c));
  return std::make_unique<TTable>(name, std::move(set), true, false, true, false, 0, nullptr);
}

std::unique_ptr<tMeasureColl> SeedRun(int rows) {
  auto m = std::make_unique<tMeasureColl>();
  m->Name = "Run";
  m->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 1, "", nullptr));
  m->AddChannel(std::make_unique<TChanDescription>(ChanKind::NamedChannel, 0, "Speed, m/s", nullptr));
  for (int r = 0; r < rows; ++r) {
    m->AddValue(0, r * 0.1, ValueStatus::Valid);
    m->AddValue(1, 100.0, ValueStatus::Valid);
    m->AddValue(2, r * r, r == 3 ? ValueStatus::Invalid : ValueStatus::Valid);
    if (r % 2) m->AddValue(3, -r, ValueStatus::Valid);
  }
  return m;
}

void WriteActivitySeed(const std::string& fileName) {
  TTabDiagColl tables;
  const auto add = [&](std::unique_ptr<TTable> t) {
    t->Columns->CurrentRows = 3;
    for (int32_t i = 0; i < t->Columns->Count; ++i)
      for (int32_t r = 1; r <= t->Columns->RowCount(); ++r) t->Column(i)->Values->SetValue(r, 0, r + i);
    if (tables.Insert(static_cast<TObject*>(t.get()))) t.release();
  };
  {
    std::vector<std::unique_ptr<TColumnType>> cs;
    cs.push_back(Column("czas", "0", 1, AxisX));
    cs.push_back(Column("\xC5\x81\xC3\xB3\x64\xC5\xBA", "*", 2, AxisY1));
    cs.push_back(Column("a,\"b\"", "/czas*2", 3, AxisY2));
    cs.push_back(Column("link", "+a,\"b\"", 4, AxisY1));
    add(Table("Tabela \xC5\xBB", -1, std::move(cs)));
  }
  {
    std::vector<std::unique_ptr<TColumnType>> cs;
    cs.push_back(Column("n", ":", 1, AxisX));
    cs.push_back(Column("v", "*", 2, AxisY1));
    add(Table("Fixed", 4, std::move(cs)));
  }
  {
    std::vector<std::unique_ptr<TColumnType>> cs;
    cs.push_back(Column("t", "0", 1, AxisX));
    cs.push_back(Column("s", "1", 2, AxisY1));
    cs.push_back(Column("w", "*", 3, AxisY1));
    auto t = Table("Sensor 1", -1, std::move(cs));
    t->DefaultFor = TextToChanDescription("1");
    add(std::move(t));
  }
  const auto run = SeedRun(12);
  tBinaryConfigFile f(fileName, true);
  SelectFileCharset(f, "PL");
  f.BeginSection("Description", -1);
  f.WriteString("Language", "PL");
  f.WriteByte("DurationUnit", 1);
  f.BeginSection("NewText", -1);
  f.WriteText("Intro");
  f.WriteText("Long");
  WriteTextPage(f, tTextFatElement("Intro", "Plain text \xC5\x82", "{\\rtf1 Plain}"));
  WriteTextPage(f, tTextFatElement("Long", std::string(4000, 'p'), std::string(1200, 'r')));
  f.BeginSection("NewNotes", -1);
  f.WriteText("Intro");
  WriteNotesPage(f, tTextFatElement("Intro", "notes", ""));
  f.BeginSection("NewTablesK10", -1);
  for (int32_t i = 0; i < tables.Count; ++i) f.WriteText(tables.Table(i)->Name());
  for (int32_t i = 0; i < tables.Count; ++i) WriteTable(f, *tables.Table(i));
  WriteResults(f, *run, &tables);
  f.Close();
}

void WriteResultSeed(const std::string& fileName) {
  const auto run = SeedRun(30);
  tBinaryConfigFile f(fileName, true);
  WriteResults(f, *run, nullptr);
  f.Close();
}

void WriteLinesSeed(const std::filesystem::path& path) {
  std::string text = "L";
  for (const char* line : {"time,min,0,3,0,3,8,1,0,0,1,0,1,1,0,2,8,1,1,4,0",
                           "T,\xC2\xB0" "C,1,1,-40,125,1,1,0,0,2,0,1,1,0,0,1,1,1,0,0",
                           ",,:,0,1,10,8,0,3,0,1,0,1,1,0,2,8,1,0,0,3", "x,s,0,2", "v,m,*,1,0.5,2.5,4,2,7",
                           "\"a,b\",\"say \"\"m\"\"\",\"/x,y\",3,0.5,1e+20,7,1,5,1,5,1,0,1,0,2,6,12,4,3,24",
                           "%", "+x1F", " $1F", "::", ":<", ";list"})
    text += std::string(line) + "\n";
  std::ofstream(path, std::ios::binary) << text;
}

void WriteSeeds(const std::filesystem::path& folder) {
  WriteActivitySeed("\\activity.qxa");
  WriteResultSeed("\\result.qxr");
  std::filesystem::create_directories(folder);
  for (const char* name : {"activity.qxa", "result.qxr"})
    std::filesystem::copy_file(gRoot / name, folder / name, std::filesystem::copy_options::overwrite_existing);
  WriteLinesSeed(folder / "lines");
}

}  // namespace

// One run passes through most of the program, so the entropic schedule's bookkeeping of the
// features of each input costs more than the run itself; it is off unless the caller says.
void TurnEntropicOff(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char flag[] = "-entropic=0";
  args.assign(*argv, *argv + *argc);
  for (char* a : args)
    if (std::string_view(a).starts_with("-entropic=")) return;
  args.insert(args.begin() + 1, flag);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  TurnEntropicOff(argc, argv);
  // Every input is written back through the safe writer: in memory where the system offers it.
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
  std::string folder = (base / "activity-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  gRoot = folder;
  platform::SetDeviceRoot(gRoot);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
  });
  std::filesystem::create_directories(gRoot / "AppFlash/KestoCE");
  harness::WriteLanguageFiles(gRoot / "AppFlash/KestoCE", harness::SecondKeywords());
  MakeFile("AppFlash/KestoCE/KestoLocal.ini",
           "[Languages]\r\nNumber=2\r\nLanguage1=EN\r\nLanguage2=XX\r\nDefault=1\r\n");
  MakeFile("AppFlash/KestoCE/K6-PL.LAF", ScrambledText("[strings]\r\n20000=238\r\n"));
  MakeFile("AppFlash/KestoCE/K6-RU.LAF", ScrambledText("[strings]\r\n20000=204\r\n"));
  if (!LoadLanguageFile("\\AppFlash\\KestoCE\\K6-EN.LAF")) std::abort();
  ChangeProgramSettings([&](TProgramSettings& s) {
    s.ProgramFolder = "\\AppFlash\\KestoCE\\";
    s.BoxesFolder = "\\AppFlash\\KestoCE\\Boxes";
  });
  SetProgramFolder("\\AppFlash\\KestoCE");
  LoadLanguageList("\\AppFlash\\KestoCE\\KestoLocal.ini", "EN", "English");
  SetKeywordTexts(CreateKeywordTexts("EN", "EN"));
  std::filesystem::create_directories(gRoot / "Temp");
  InitTempNames([] { return std::string("\\Temp"); }, "No temporary name is free");
  // The questions of the interactive mode: OK, Cancel, Yes and No in an order the input picks.
  TShellServices services;
  services.MessageBox = [](platform::HWND, const std::string&, const std::string&, uint32_t) {
    static const int answers[] = {1, 2, 6, 7};
    return answers[gAnswer++ % 4];
  };
  InstallShellServices(std::move(services));
  if (const char* seeds = std::getenv("KESTO_WRITE_ACTIVITY_SEEDS")) {
    try {
      WriteSeeds(seeds);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "activity seeds: %s\n", e.what());
      std::exit(1);
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 'L')
    ReadLines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  else
    ReadContainer(data, size);
  return 0;
}
