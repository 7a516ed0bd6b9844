// The section readers of activity and result files on arbitrary bytes. Bytes that begin with
// "L" are lines: each is read as a column definition line and as a connection text, and a column
// read from a line that carries its axis role must read back from the line the writer makes of
// it. Other bytes are a container: the tables its "NewTablesK10" lists, the pages of "NewText"
// and "NewNotes" and the measured results are read, in the file's character set, and written
// again. Internal errors of the container (a value of another type than asked) are answers;
// anything else (a crash, a leak, a hang, a read outside the data) is a fault.
//
// The seeds in fuzz/seeds/activity are written by this program with our own writers:
//   KESTO_WRITE_ACTIVITY_SEEDS=<folder> activity_fuzz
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
#include "document/activity/ElementTables.h"
#include "document/file/ActivityReadState.h"
#include "document/file/ConnectionText.h"
#include "document/file/FileCharset.h"
#include "document/file/ResultSections.h"
#include "document/file/TableSections.h"
#include "document/file/TextSections.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::filesystem::path gRoot;
constexpr size_t kMaxNames = 64;

const char kTexts[] =
    "[strings]\r\n215=No source\r\n216=Table\r\n218=Data\r\n219=Mismatch\r\n289=File\r\n698=Notes\r\n"
    "12000=Old value list\r\n12001=Old form\r\n12002=Fixed rows\r\n20000=0\r\nCannotReadData=Cannot read\r\n"
    "OldText=Newer program\r\nTooNewNewResults=Too new\r\n";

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

void ReadContainer(const uint8_t* data, size_t size) {
  MakeFile("fuzz.qxa", std::string(reinterpret_cast<const char*>(data), size));
  TTabDiagColl tables;
  std::unique_ptr<tMeasureColl> measurement;
  TExplanationFat texts;
  TNotesFat notes;
  {
    tBinaryConfigFile f("\\fuzz.qxa", false);
    TActivityReadState state;
    state.File = &f;
    state.Tables = &tables;
    Try([&] { SelectFileCharset(f, f.ReadString("Description", "Language", "")); });
    Try([&] { ReadingDurationUnit = f.ReadByte("Description", "DurationUnit", 1); });
    for (const std::string& name : Names(f, "NewTablesK10")) Try([&] { ReadTable(state, name); });
    for (const std::string& name : Names(f, "NewText")) Try([&] { ReadTextPage(f, texts, name); });
    for (const std::string& name : Names(f, "NewNotes")) Try([&] { ReadNotesPage(f, notes, name); });
    Try([&] { ReadResults(state, measurement); });
  }
  // What was read is written again.
  Try([&] {
    tBinaryConfigFile out("\\again.qxa", true);
    for (int32_t i = 0; i < texts.Count; ++i) WriteTextPage(out, *texts.AtAs<tTextFatElement>(i));
    for (int32_t i = 0; i < notes.Count; ++i) WriteNotesPage(out, *notes.AtAs<tTextFatElement>(i));
    for (int32_t i = 0; i < tables.Count; ++i) WriteTable(out, *tables.Table(i));
    if (measurement) WriteResults(out, *measurement, &tables);
    out.Close();
  });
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
  MakeFile("AppFlash/KestoCE/K6-EN.LAF", ScrambledText(kTexts));
  MakeFile("AppFlash/KestoCE/K6-PL.LAF", ScrambledText("[strings]\r\n20000=238\r\n"));
  MakeFile("AppFlash/KestoCE/K6-RU.LAF", ScrambledText("[strings]\r\n20000=204\r\n"));
  if (!LoadLanguageFile("\\AppFlash\\KestoCE\\K6-EN.LAF")) std::abort();
  ProgramSettings.ProgramFolder = "\\AppFlash\\KestoCE\\";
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
