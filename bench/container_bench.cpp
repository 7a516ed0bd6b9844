// A result-shaped binary container: a raw section of 16 channels x 50,000 rows of 11-byte
// cells, 500 items, a zipped text of 100 KB and an embedded 2 MB file. Each part written and
// read back through the container, against the same bytes with plain buffered file I/O (the
// raw section, the whole file) or with zlib's own deflate at the fastest level (the zipped
// parts). The container's save ends with a flush to the disk, as every safe save does; the
// plain write is shown with and without that flush.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/container/BinaryConfigFile.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/text/Extended.h"
#include "foundation/collections/KestoObject.h"
#include "foundation/services/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "foundation/container/TemporaryFiles.h"

namespace {

constexpr int kChannels = 16;
constexpr int kRows = 50000;
constexpr int kCell = 11;
constexpr int kItems = 500;
constexpr size_t kTextBytes = 100 * 1024;
constexpr size_t kFileBytes = 2 * 1024 * 1024;

// The device root with its Temp folder for the container's temporary files.
bench::BenchRoot& Root() {
  static bench::BenchRoot root("container-bench");
  static const bool temp = [] {
    std::filesystem::create_directories(root.Host("Temp"));
    InitTempNames([] { return std::string("\\Temp"); }, "No temporary name is free");
    return true;
  }();
  (void)temp;
  return root;
}

// Measured cells: a status byte and an extended real per channel and row.
const std::string& RawData() {
  static const std::string data = [] {
    std::string d;
    d.reserve(size_t{kChannels} * kRows * kCell);
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        d += '\0';
        const TExtendedBytes v = DoubleToExtendedBytes(row * 0.01 + c * 1.5);
        d.append(reinterpret_cast<const char*>(v.data()), v.size());
      }
    }
    return d;
  }();
  return data;
}

const std::string& Text() {
  static const std::string text = [] {
    std::string t = "{\\rtf1\\ansi ";
    for (int i = 0; t.size() < kTextBytes; ++i)
      t += "The temperature of sample " + std::to_string(i) + " rose by " + std::to_string(i % 17) + " degrees. ";
    t.resize(kTextBytes);
    return t;
  }();
  return text;
}

// A picture-like file: runs of bytes with noise, compressible but not trivially.
const std::string& PictureFile() {
  static const std::string path = [] {
    std::string bytes(kFileBytes, '\0');
    uint32_t x = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
      x = x * 1664525 + 1013904223;
      bytes[i] = static_cast<char>((i / 64) % 251 + ((x >> 28) & 3));
    }
    std::ofstream(Root().Host("picture.bmp"), std::ios::binary) << bytes;
    return std::string("\\picture.bmp");
  }();
  return path;
}

std::string HostBytes(const std::filesystem::path& host) {
  std::ifstream in(host, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteItems(tBinaryConfigFile& f) {
  f.BeginSection("Settings", -1);
  for (int i = 0; i < kItems; ++i) {
    const std::string key = "Key" + std::to_string(i);
    switch (i % 4) {
      case 0: f.WriteInteger(key, i); break;
      case 1: f.WriteFloat(key, i * 0.5); break;
      case 2: f.WriteString(key, "Value of item " + std::to_string(i)); break;
      default: f.WriteBool(key, i % 3 == 0); break;
    }
  }
}

void ReadItems(tBinaryConfigFile& f) {
  for (int i = 0; i < kItems; ++i) {
    const std::string key = "Key" + std::to_string(i);
    switch (i % 4) {
      case 0: benchmark::DoNotOptimize(f.ReadInteger("Settings", key, 0)); break;
      case 1: benchmark::DoNotOptimize(f.ReadFloat("Settings", key, 0)); break;
      case 2: benchmark::DoNotOptimize(f.ReadString("Settings", key, "")); break;
      default: benchmark::DoNotOptimize(f.ReadBool("Settings", key, false)); break;
    }
  }
}

void WriteResult(const std::string& name, uint8_t embedMode) {
  tBinaryConfigFile f(name, true);
  WriteItems(f);
  f.BeginSection("Notes", -1);
  f.WriteCompressedText(Text(), false);
  f.BeginSectionStream("Data", -1)->WriteBuffer(RawData().data(), static_cast<int64_t>(RawData().size()));
  f.BeginSection("Elements", -1);
  f.WriteFileItem("Picture", PictureFile(), embedMode, "Picture", "stamp", false);
  f.Close();
}

void ReadResult(const std::string& name) {
  TStringList extracted;
  {
    tBinaryConfigFile f(name, false, &extracted);
    ReadItems(f);
    benchmark::DoNotOptimize(f.ReadText("Notes", false));
    benchmark::DoNotOptimize(f.SectionStream("Data", -1).Memory());
    benchmark::DoNotOptimize(f.ReadFileItem("Elements", "Picture"));
  }
  DeleteTemporaryFiles(extracted);
}

void WritePlain(const std::filesystem::path& host, const std::string& bytes, bool flush) {
  std::FILE* out = std::fopen(host.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fflush(out);
  if (flush) ::fsync(fileno(out));
  std::fclose(out);
}

std::string ReadPlain(const std::filesystem::path& host) {
  std::FILE* in = std::fopen(host.c_str(), "rb");
  std::fseek(in, 0, SEEK_END);
  std::string bytes(static_cast<size_t>(std::ftell(in)), '\0');
  std::fseek(in, 0, SEEK_SET);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// --- The whole result file ----------------------------------------------------------------

void BM_ResultWrite(benchmark::State& state) {
  Root();
  const auto mode = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) WriteResult("\\result.qxr", mode);
  SetBytes(state, std::filesystem::file_size(Root().Host("result.qxr")));
}
BENCHMARK(BM_ResultWrite)->Arg(smStored)->Arg(smZippedFile)->Unit(benchmark::kMillisecond);

void BM_ResultRead(benchmark::State& state) {
  Root();
  WriteResult("\\result.qxr", static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) ReadResult("\\result.qxr");
  SetBytes(state, std::filesystem::file_size(Root().Host("result.qxr")));
}
BENCHMARK(BM_ResultRead)->Arg(smStored)->Arg(smZippedFile)->Unit(benchmark::kMillisecond);

// The same bytes as the result file with the raw embedded file, written and read plainly.
void BM_PlainWriteSameBytes(benchmark::State& state) {
  Root();
  WriteResult("\\result.qxr", smStored);
  const std::string bytes = HostBytes(Root().Host("result.qxr"));
  for (auto _ : state) WritePlain(Root().Host("plain.bin"), bytes, state.range(0) != 0);
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_PlainWriteSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainReadSameBytes(benchmark::State& state) {
  Root();
  WriteResult("\\result.qxr", smStored);
  const std::string bytes = HostBytes(Root().Host("result.qxr"));
  WritePlain(Root().Host("plain.bin"), bytes, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadPlain(Root().Host("plain.bin")));
    // The embedded file's copy in the temporary folder.
    WritePlain(Root().Host("Temp/copy.bmp"), bytes.substr(bytes.size() - kFileBytes), false);
  }
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_PlainReadSameBytes)->Unit(benchmark::kMillisecond);

// --- The raw section alone ------------------------------------------------------------------

void BM_RawSectionWrite(benchmark::State& state) {
  Root();
  for (auto _ : state) {
    tBinaryConfigFile f("\\raw.qxr", true);
    f.BeginSectionStream("Data", -1)->WriteBuffer(RawData().data(), static_cast<int64_t>(RawData().size()));
    f.Close();
  }
  SetBytes(state, RawData().size());
}
BENCHMARK(BM_RawSectionWrite)->Unit(benchmark::kMillisecond);

void BM_RawSectionRead(benchmark::State& state) {
  Root();
  {
    tBinaryConfigFile f("\\raw.qxr", true);
    f.BeginSectionStream("Data", -1)->WriteBuffer(RawData().data(), static_cast<int64_t>(RawData().size()));
    f.Close();
  }
  for (auto _ : state) {
    tBinaryConfigFile f("\\raw.qxr", false);
    benchmark::DoNotOptimize(f.SectionStream("Data", -1).Memory());
  }
  SetBytes(state, RawData().size());
}
BENCHMARK(BM_RawSectionRead)->Unit(benchmark::kMillisecond);

void BM_PlainRawWrite(benchmark::State& state) {
  Root();
  for (auto _ : state) WritePlain(Root().Host("plain-raw.bin"), RawData(), state.range(0) != 0);
  SetBytes(state, RawData().size());
}
BENCHMARK(BM_PlainRawWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainRawRead(benchmark::State& state) {
  Root();
  WritePlain(Root().Host("plain-raw.bin"), RawData(), false);
  for (auto _ : state) benchmark::DoNotOptimize(ReadPlain(Root().Host("plain-raw.bin")));
  SetBytes(state, RawData().size());
}
BENCHMARK(BM_PlainRawRead)->Unit(benchmark::kMillisecond);

// --- Zipped parts against zlib at the fastest level -----------------------------------------

// What every save costs besides its content: creating, flushing and renaming the file.
void BM_EmptyContainerWrite(benchmark::State& state) {
  Root();
  for (auto _ : state) {
    tBinaryConfigFile f("\\empty.qxa", true);
    f.Close();
  }
}
BENCHMARK(BM_EmptyContainerWrite)->Unit(benchmark::kMillisecond);

void BM_ZippedTextWrite(benchmark::State& state) {
  Root();
  for (auto _ : state) {
    tBinaryConfigFile f("\\text.qxa", true);
    f.BeginSection("Notes", -1);
    f.WriteCompressedText(Text(), false);
    f.Close();
  }
  SetBytes(state, Text().size());
}
BENCHMARK(BM_ZippedTextWrite)->Unit(benchmark::kMillisecond);

void BM_ZippedTextRead(benchmark::State& state) {
  Root();
  {
    tBinaryConfigFile f("\\text.qxa", true);
    f.BeginSection("Notes", -1);
    f.WriteCompressedText(Text(), false);
    f.Close();
  }
  for (auto _ : state) {
    tBinaryConfigFile f("\\text.qxa", false);
    benchmark::DoNotOptimize(f.ReadText("Notes", false));
  }
  SetBytes(state, Text().size());
}
BENCHMARK(BM_ZippedTextRead)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate(benchmark::State& state) {
  Root();
  PictureFile();
  const std::string source = state.range(0) == 0 ? Text() : HostBytes(Root().Host("picture.bmp"));
  std::vector<Bytef> out(compressBound(source.size()));
  for (auto _ : state) {
    uLongf size = out.size();
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(source.data()), source.size(), Z_BEST_SPEED);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, source.size());
}
BENCHMARK(BM_ZlibDeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  Root();
  PictureFile();
  const std::string source = state.range(0) == 0 ? Text() : HostBytes(Root().Host("picture.bmp"));
  std::vector<Bytef> packed(compressBound(source.size()));
  uLongf packedSize = packed.size();
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(source.data()), source.size(), Z_BEST_SPEED);
  std::vector<Bytef> out(source.size());
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(out.data(), &size, packed.data(), packedSize);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, source.size());
}
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EmbeddedFileWrite(benchmark::State& state) {
  Root();
  const auto mode = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) {
    tBinaryConfigFile f("\\embed.qxa", true);
    f.BeginSection("Elements", -1);
    f.WriteFileItem("Picture", PictureFile(), mode, "Picture", "stamp", false);
    f.Close();
  }
  SetBytes(state, kFileBytes);
}
BENCHMARK(BM_EmbeddedFileWrite)->Arg(smStored)->Arg(smZippedFile)->Unit(benchmark::kMillisecond);

void BM_EmbeddedFileRead(benchmark::State& state) {
  Root();
  const auto mode = static_cast<uint8_t>(state.range(0));
  {
    tBinaryConfigFile f("\\embed.qxa", true);
    f.BeginSection("Elements", -1);
    f.WriteFileItem("Picture", PictureFile(), mode, "Picture", "stamp", false);
    f.Close();
  }
  for (auto _ : state) {
    TStringList extracted;
    {
      tBinaryConfigFile f("\\embed.qxa", false, &extracted);
      benchmark::DoNotOptimize(f.ReadFileItem("Elements", "Picture"));
    }
    DeleteTemporaryFiles(extracted);
  }
  SetBytes(state, kFileBytes);
}
BENCHMARK(BM_EmbeddedFileRead)->Arg(smStored)->Arg(smZippedFile)->Unit(benchmark::kMillisecond);

// --- Zipped texts just under the cap of a part ---------------------------------------------
// Eight zipped text parts of 255 MiB each in a small file: read as the activity reader reads a
// section's lines. The texts of one file share one bound (256 MiB), so the later parts read as
// missing. The peak is measured in a child process; peak_ratio is it over one part's size.

double PeakRatioOfRead(const std::string& name, double partBytes) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    {
      tBinaryConfigFile f(name, false);
      benchmark::DoNotOptimize(f.ReadSectionLines("Notes"));
    }
    ::getrusage(RUSAGE_SELF, &after);
    const double grown = double(after.ru_maxrss - before.ru_maxrss) * 1024;
    (void)!::write(out[1], &grown, sizeof grown);
    ::_exit(0);
  }
  double grown = -1;
  ::close(out[1]);
  (void)!::read(out[0], &grown, sizeof grown);
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return grown / partBytes;
}

void BM_ZippedTextPartsRead(benchmark::State& state) {
  Root();
  const int parts = static_cast<int>(state.range(0));
  const std::size_t partBytes = std::size_t{255} << 20;
  {
    std::string text(partBytes, ' ');
    for (std::size_t i = 0; i < text.size(); i += 61) text[i] = static_cast<char>('a' + i % 26);
    tBinaryConfigFile f("\\texts.qxa", true);
    f.BeginSection("Notes", -1);
    for (int i = 0; i < parts; ++i) f.WriteCompressedText(text, false);
    f.Close();
  }
  std::size_t read = 0;
  for (auto _ : state) {
    tBinaryConfigFile f("\\texts.qxa", false);
    const auto lines = f.ReadSectionLines("Notes");
    read = 0;
    for (int i = 0; i < lines->Count(); ++i) read += lines->Get(i).size();
  }
  state.counters["parts_read"] = double(read) / double(partBytes);
  state.counters["peak_ratio"] = PeakRatioOfRead("\\texts.qxa", double(partBytes));
}
BENCHMARK(BM_ZippedTextPartsRead)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

// --- An embedded folder of many files in one folder ---------------------------------------
// Opening such an activity extracts every file into a new folder of Temp: linear in the files
// (each new name read the whole folder before). Up to the archive cap of 65,535 entries.

void BM_EmbeddedFolderRead(benchmark::State& state) {
  Root();
  const int files = static_cast<int>(state.range(0));
  const std::string folder = "\\pages" + std::to_string(files);
  const std::filesystem::path host = Root().Host("pages" + std::to_string(files));
  std::filesystem::create_directories(host);
  for (int i = 0; i < files; ++i) std::ofstream(host / ("page" + std::to_string(i) + ".htm")) << "<p>" << i;
  {
    tBinaryConfigFile f("\\folder.qxa", true);
    f.BeginSection("Elements", -1);
    f.WriteFileItem("Pages", folder + "\\page0.htm", smZippedFolder, "Pages", "stamp", false);
    f.Close();
  }
  for (auto _ : state) {
    TStringList extracted;
    {
      tBinaryConfigFile f("\\folder.qxa", false, &extracted);
      benchmark::DoNotOptimize(f.ReadFileItem("Elements", "Pages"));
    }
    state.PauseTiming();
    DeleteTemporaryFiles(extracted);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(host);
  state.SetComplexityN(files);
  state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_EmbeddedFolderRead)->Arg(1000)->Arg(4000)->Arg(65535)->Complexity()->Unit(benchmark::kMillisecond);

// --- Many sections opened in written order ---------------------------------------------------

void BM_ManySectionsInOrder(benchmark::State& state) {
  Root();
  const int sections = static_cast<int>(state.range(0));
  {
    tBinaryConfigFile f("\\many.qxa", true);
    for (int i = 0; i < sections; ++i) {
      f.BeginSection("Column", i);
      f.WriteInteger("Number", i);
      f.WriteString("Name", "Column " + std::to_string(i));
    }
    f.Close();
  }
  for (auto _ : state) {
    tBinaryConfigFile f("\\many.qxa", false);
    for (int i = 0; i < sections; ++i) {
      benchmark::DoNotOptimize(f.ReadIndexedInteger("Column", "Number", 0, i, -1));
      benchmark::DoNotOptimize(f.ReadIndexedString("Column", "Name", "", i, -1));
    }
  }
  state.SetComplexityN(sections);
}
BENCHMARK(BM_ManySectionsInOrder)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
