// Measured results in activity files: the byte layout of the raw sections, the channel layouts
// old and new, the value lists matched to the columns they were written for, and damaged
// sections that stop the reading with one box and keep what was read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/measurement/ValueColl.h"
#include "document/file/ResultSections.h"
#include "document/file/TableSections.h"
#include "document/tests/file/SectionsFixture.h"
#include "foundation/text/Extended.h"
#include "foundation/text/LanguageFile.h"

namespace {

// Builds a run in memory or lays section bytes down by hand, writes them to one file, reads them
// back through ReadResults and compares channels, statuses and the message boxes shown. Writing
// closes the file; OpenForReading then replaces the shared State, which ReadBack takes as its
// source, so it has to come first. Where value lists matter, ReadTable must run between the two,
// because ReadResults matches the lists to what the table reader recorded. The tests count rows
// from 1 and channels from 0: time, time interval, then the others.
class ResultSections : public SectionsFixture {
protected:
  // Raw section bytes.
  struct Bytes {
    std::string b;
    // Appends the four bytes as they lie in memory, so the expected low-byte-first layout holds on
    // a little-endian host. Returning the object lets a header be chained as
    // Int(0).Int(1).Int(rows).Int(columns).
    Bytes& Int(int32_t V) {
      b.append(reinterpret_cast<const char*>(&V), sizeof V);
      return *this;
    }
    // A cell is one status byte followed by the ten bytes of an extended number, 11 bytes in all.
    // The sizes and offsets computed in the tests rest on that 11.
    Bytes& Cell(uint8_t Status, double V) {
      b += static_cast<char>(Status);
      const TExtendedBytes e = DoubleToExtendedBytes(V);
      b.append(reinterpret_cast<const char*>(e.data()), e.size());
      return *this;
    }
  };

  // The stream belongs to the section opened here, so the bytes go in before EndSection. A failing
  // ASSERT leaves only this helper; the test that called it goes on.
  static void WriteRaw(tBinaryConfigFile& F, const char* Name, const std::string& B) {
    TStream* s = F.BeginSectionStream(Name, -1);
    ASSERT_NE(s, nullptr);
    s->WriteBuffer(B.data(), static_cast<int64_t>(B.size()));
    F.EndSection();
  }

  // "Results" listing the connection texts as ResultChannel1, 2, ...
  static void WriteChannels(tBinaryConfigFile& F, const std::vector<std::string>& Texts, bool Interval,
                            int32_t Number = -2) {
    F.BeginSection("Results", -1);
    F.WriteString("Name", "Run 1");
    // -2 stands for "as many as there are texts". Another value lets the stored count contradict
    // the keys, such as 4097 with two texts.
    F.WriteInteger("Number", Number == -2 ? static_cast<int32_t>(Texts.size()) : Number);
    F.WriteBool("sHasBinaryTimeInterval", Interval);
    // Keys count from 1 and an empty text leaves its key out without moving the later ones: {"",
    // "2"} writes only ResultChannel2.
    for (size_t k = 0; k < Texts.size(); ++k)
      if (!Texts[k].empty()) F.WriteString("ResultChannel" + std::to_string(k + 1), Texts[k]);
  }

  // Opens the file anew, which replaces the reader behind State; references to State stay good but
  // see the new file. The bytes are copied out, so the result outlives that reader.
  std::string RawSection(const char* Name) {
    TKestoMemoryStream& s = OpenForReading().File->SectionStream(Name, -1);
    return std::string(s.Memory(), static_cast<size_t>(s.Size()));
  }

  // A run of the time channel, the time interval and the sensors at the positions, each with
  // its rows (status 0).
  static std::unique_ptr<tMeasureColl> Run(const std::vector<std::vector<double>>& Channels) {
    auto m = std::make_unique<tMeasureColl>();
    // The collection already holds time and interval at 0 and 1, so only the channels from 2 on
    // are added. Index 2 becomes sensor 1, index 3 sensor 2.
    for (size_t k = 2; k < Channels.size(); ++k)
      m->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, static_cast<uint16_t>(k - 1), "", nullptr));
    // Channels are filled one after the other and may differ in length, which is how a run with a
    // sensor lacking its last row is made.
    for (size_t k = 0; k < Channels.size(); ++k)
      for (const double v : Channels[k]) m->AddValue(static_cast<int32_t>(k), v, ValueStatus::Valid);
    return m;
  }

  // The run starts as a null pointer and ReadResults has to create it. Tests look into the result
  // after a refused section too, so a run is expected even when nothing could be read.
  std::unique_ptr<tMeasureColl> ReadBack() {
    std::unique_ptr<tMeasureColl> m;
    ReadResults(State, m);
    return m;
  }

  // Collects rows 1 to ValueCount and drops the statuses; tests that care about a status call
  // GetValue themselves.
  static std::vector<double> Values(tMeasureColl& M, int32_t K) {
    std::vector<double> v;
    for (int32_t r = 1; r <= M.ValueCount(K); ++r) {
      uint8_t status = 0;
      v.push_back(M.GetValue(K, r, status));
    }
    return v;
  }

  // The box for data that can't be read. Sections that are too new and a column count that doesn't
  // match the channels have other texts and flags 0.
  Box CannotRead() const { return {LstrByName("CannotReadData"), Lstr(289), MessageBoxFlags::Exclamation}; }
};

std::string Hex(const std::string& B) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // The unsigned type matters: a byte from 80 up could be negative as a plain char and would index
  // in front of the digit table.
  for (const unsigned char c : B) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

TEST_F(ResultSections, ThreeRowsOfOneSensorByteForByte) {
  const auto m = Run({{0.0, 0.5, 1.0}, {0.5, 0.5, 0.5}, {2.0, 4.0, -1.0}});
  m->Name = "Run 1";
  Write([&](tBinaryConfigFile& f) { EXPECT_TRUE(WriteResults(f, *m, nullptr)); });

  TActivityReadState& s = OpenForReading();
  EXPECT_EQ(s.File->ReadString("Results", "Name", ""), "Run 1");
  // Two channels are listed for a run of three: the interval has no ResultChannel key in this
  // layout, only the flag and a section of its own.
  EXPECT_EQ(s.File->ReadInteger("Results", "Number", 0), 2);
  EXPECT_TRUE(s.File->ReadBool("Results", "sHasBinaryTimeInterval", false));
  EXPECT_EQ(s.File->ReadString("Results", "ResultChannel1", ""), "0");
  EXPECT_EQ(s.File->ReadString("Results", "ResultChannel2", ""), "1");
  // After the status come eight mantissa bytes, lowest first, then sign and exponent. The mantissa
  // stores its leading 1, hence the 80. For 0.5 the exponent is 16383 - 1 = 3FFE, stored as FE 3F;
  // the sign bit turns 3FFF into BFFF for -1.
  const std::string zero = "00" "00000000000000000000", half = "00" "0000000000000080FE3F",
                    one = "00" "0000000000000080FF3F", two = "00" "00000000000000800040",
                    four = "00" "00000000000000800140", minusOne = "00" "0000000000000080FFBF";
  // The header holds 0, version 1, 3 rows and 2 columns. Cells follow row by row, so time and
  // sensor alternate: 0, 2, then 0.5, 4, then 1, -1.
  EXPECT_EQ(Hex(RawSection("BinaryResults")),
            "00000000" "01000000" "03000000" "02000000" + zero + two + half + four + one + minusOne);
  // Only a version precedes the interval cells; no count is stored with them.
  EXPECT_EQ(Hex(RawSection("BinaryTimeInterval")), "01000000" + half + half + half);

  // A fresh reader, so that reading the run does not depend on what the raw reads did to the
  // section streams.
  OpenForReading();
  const auto back = ReadBack();
  ASSERT_EQ(back->Count, 3);
  EXPECT_EQ(back->Name, "Run 1");
  EXPECT_EQ(Values(*back, 0), (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(Values(*back, 1), (std::vector<double>{0.5, 0.5, 0.5}));
  EXPECT_EQ(Values(*back, 2), (std::vector<double>{2.0, 4.0, -1.0}));
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ResultSections, OnlyTimeAndIntervalWithFortyOneValues) {
  std::vector<double> times, intervals;
  // Most multiples of 0.1 have no exact binary form, yet the comparison below is exact: the 64-bit
  // mantissa of an extended number holds every bit of a double's 53.
  for (int i = 0; i < 41; ++i) times.push_back(i * 0.1), intervals.push_back(100.0);
  const auto m = Run({times, intervals});
  Write([&](tBinaryConfigFile& f) { WriteResults(f, *m, nullptr); });
  TActivityReadState& s = OpenForReading();
  EXPECT_EQ(s.File->ReadInteger("Results", "Number", 0), 1);
  EXPECT_EQ(s.File->ReadString("Results", "ResultChannel1", ""), "0");
  EXPECT_EQ(s.File->ReadString("Results", "ResultChannel2", "none"), "none");
  // One column besides the header: 16 + 41 * 11 = 467 bytes. The interval section has 4 + 451 =
  // 455.
  EXPECT_EQ(RawSection("BinaryResults").size(), 16u + 41u * 11u);
  EXPECT_EQ(RawSection("BinaryTimeInterval").size(), 4u + 41u * 11u);
  OpenForReading();
  const auto back = ReadBack();
  ASSERT_EQ(back->Count, 2);
  EXPECT_EQ(Values(*back, 0), times);
  EXPECT_EQ(Values(*back, 1), intervals);
}

// Rows of several channels, more than pass at once; a cell that is no number keeps the rows and
// the cells of its row before it.
TEST_F(ResultSections, ManyRowsComeBackInOrderAndABadCellKeepsWhatCameBefore) {
  std::vector<std::vector<double>> channels(4);
  for (int r = 0; r < 100; ++r)
    for (int k = 0; k < 4; ++k) channels[static_cast<size_t>(k)].push_back(k * 1000 + r);
  const auto m = Run(channels);
  Write([&](tBinaryConfigFile& f) { WriteResults(f, *m, nullptr); });
  // Taken as a copy to be damaged below. In a cell, byte 8 is the top mantissa byte with the
  // leading 1, bytes 9 and 10 hold the exponent. Writing 01 and 40 there clears the leading 1
  // while the exponent stays above zero, which is no valid number.
  std::string rows = RawSection("BinaryResults");
  OpenForReading();
  auto back = ReadBack();
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Values(*back, k), channels[static_cast<size_t>(k)]) << k;

  // Row 71 (1-based), its third cell (channel 3): its first two cells stay, its third does not.
  rows[16 + (70 * 3 + 2) * 11 + 8] = 0x01;
  rows[16 + (70 * 3 + 2) * 11 + 9] = 0x40;
  Write([&](tBinaryConfigFile& f) {
    // The flag is off, so the interval values don't come from a section; they are made up while
    // the rows are read.
    WriteChannels(f, {"0", "1", "2"}, false);
    WriteRaw(f, "BinaryResults", rows);
  });
  OpenForReading();
  back = ReadBack();
  EXPECT_EQ(Boxes, std::vector<Box>{CannotRead()});
  EXPECT_EQ(back->ValueCount(0), 71);
  EXPECT_EQ(back->ValueCount(2), 71);
  EXPECT_EQ(back->ValueCount(3), 70);
  EXPECT_EQ(back->ValueCount(1), 70);  // the invalid interval values of the rows read whole
  uint8_t status = 0;
  // Channel 2 holds 2000 + r with r from 0, so its 71st value is 2070. It stands before the bad
  // cell in the same row and must survive.
  EXPECT_EQ(back->GetValue(2, 71, status), 2070.0);
}

TEST_F(ResultSections, StatusesValueListsAndBackgroundSeriesGoAndComeBack) {
  auto m = Run({{0.0, 1.0, 2.0}, {1000, 1000, 1000}, {5.0, 6.0}});  // the sensor misses row 3
  // The comma in the name has to pass through the connection text in ResultChannel3 and come back
  // as part of the name.
  m->AddChannel(std::make_unique<TChanDescription>(ChanKind::NamedChannel, 0, "a,b", nullptr));
  m->AddValue(3, 7.0, ValueStatus::Invalid);
  m->AddValue(3, 8.0, ValueStatus::EmptyRow);
  m->AddValue(3, 9.0, ValueStatus::Valid);
  std::vector<std::unique_ptr<TColumnType>> columns;
  columns.push_back(MakeColumn("t", "0", 1, AxisX));
  columns.push_back(MakeColumn("list", "*", 2));
  Insert(Tables, MakeTable("T", std::move(columns)));
  TTable& t = *Tables.Table(0);
  // The table follows the measurement, so its row number is set by hand here; the value list is
  // written with two cells.
  t.Columns->CurrentRows = 2;
  t.Column(1)->Values->SetValue(1, ValueStatus::Valid, 1.25);
  t.Column(1)->Values->SetValue(2, ValueStatus::NoValue, 0.0);
  // Background values with one x cell and no y object: the writer still puts down a count for y.
  // The section comes to 16 + 99 + 26 + 15 + 4 = 160 bytes.
  t.Columns->OldXValues = std::make_unique<TValueColl>();
  t.Columns->OldXValues->SetValue(1, 0, 3.5);
  Write([&](tBinaryConfigFile& f) {
    WriteTable(f, t);
    EXPECT_TRUE(WriteResults(f, *m, &Tables));
  });
  // Rows, then one value list of 2 cells, then the background: x with one cell, y empty.
  EXPECT_EQ(RawSection("BinaryResults").size(), 16u + 3u * 3u * 11u + 4u + 2u * 11u + 4u + 11u + 4u);

  // Frees the table that t refers to, so t must not be used from here on; the values checked below
  // can only come from the file.
  Tables.FreeAll();
  TActivityReadState& s = OpenForReading();
  // Has to come before ReadBack: it records which column takes the value list stored after the
  // rows.
  ReadTable(s, "T");
  const auto back = ReadBack();
  ASSERT_EQ(back->Count, 4);
  EXPECT_EQ(back->Channel(3)->Description->Name, "a,b");
  uint8_t status = 0;
  EXPECT_EQ(back->GetValue(2, 3, status), 0.0);
  EXPECT_EQ(status, ValueStatus::NoValue);
  EXPECT_EQ(back->ValueCount(2), 3);  // the missing row is stored, as status 6
  const uint8_t statuses[] = {ValueStatus::Invalid, ValueStatus::EmptyRow, ValueStatus::Valid};
  for (int32_t r = 1; r <= 3; ++r) {
    EXPECT_EQ(back->GetValue(3, r, status), 6.0 + r);
    EXPECT_EQ(status, statuses[r - 1]);
  }
  TTable& read = *Tables.Table(0);
  double value = 0.0;
  read.Column(1)->Values->GetValue(1, status, value);
  EXPECT_EQ(value, 1.25);
  EXPECT_EQ(status, ValueStatus::Valid);
  EXPECT_EQ(read.Column(1)->Values->Count, 2);
  read.Column(1)->Values->GetValue(2, status, value);
  EXPECT_EQ(status, ValueStatus::NoValue);
  // The background is written, not read back.
  EXPECT_TRUE(!read.Columns->OldXValues || read.Columns->OldXValues->Count == 0);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ResultSections, VersionsAboveOneAreRefused) {
  const Bytes rows = Bytes().Int(0).Int(1).Int(1).Int(1).Cell(0, 2.5);
  // Each case pairs the two version numbers with the interval values expected to arrive. Only
  // versions above 1 are refused; 0 and -1 pass.
  const struct {
    int32_t rowsVersion, intervalVersion;
    bool refused;
    int32_t intervalValues;
  } cases[] = {{2, 1, true, 0}, {0, 1, false, 1}, {-1, 0, false, 1}, {1, -1, false, 1}, {1, 2, true, 0}};
  for (const auto& c : cases) {
    Boxes.clear();
    Write([&](tBinaryConfigFile& f) {
      WriteChannels(f, {"0"}, true, 1);
      std::string b = rows.b;
      // The version is the second integer of the header, at bytes 4 to 7, so one set of rows
      // serves every case.
      std::memcpy(b.data() + 4, &c.rowsVersion, 4);
      WriteRaw(f, "BinaryResults", b);
      WriteRaw(f, "BinaryTimeInterval", Bytes().Int(c.intervalVersion).Cell(0, 7.0).b);
    });
    OpenForReading();
    const auto m = ReadBack();
    // Rows that are too new stop everything, so the readable interval section yields nothing
    // either. An interval section that is too new comes later and leaves the one row in place.
    EXPECT_EQ(m->ValueCount(0), c.rowsVersion > 1 ? 0 : 1);
    EXPECT_EQ(m->ValueCount(1), c.intervalValues);
    const std::vector<Box> expected =
        c.refused ? std::vector<Box>{{LstrByName("TooNewNewResults"), Lstr(289), 0}} : std::vector<Box>{};
    EXPECT_EQ(Boxes, expected) << c.rowsVersion << " " << c.intervalVersion;
  }
}

TEST_F(ResultSections, ChannelLayoutsOldAndNew) {
  const struct {
    std::vector<std::string> channels;
    bool interval;
    std::vector<int32_t> counts;  // values per channel
    std::vector<uint8_t> intervalStatuses;
  } cases[] = {
      // Current layout without the interval section: every row gets an invalid interval value.
      {{"0", "1"}, false, {2, 2, 2}, {ValueStatus::Invalid, ValueStatus::Invalid}},
      // Older layout: the interval is a row column; its own section only when the flag says so.
      {{"0", ":<", "1"}, false, {2, 2, 2}, {0, 0}},
      {{"0", ":<", "1"}, true, {2, 4, 2}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Boxes.clear();
    // The header must state the columns really written: three when ":<" puts the interval among
    // the row cells, otherwise two.
    const int32_t columns = c.channels[1] == ":<" ? 3 : 2;
    Write([&](tBinaryConfigFile& f) {
      WriteChannels(f, c.channels, c.interval);
      Bytes b;
      b.Int(0).Int(1).Int(2).Int(columns);
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < columns; ++k) b.Cell(0, r * 10 + k);
      WriteRaw(f, "BinaryResults", b.b);
      // Written in every case, also where the flag is off, so the counts show that the flag
      // decides and not the presence of the section. With flag and column both, 2 + 2 = 4 interval
      // values arrive.
      WriteRaw(f, "BinaryTimeInterval", Bytes().Int(1).Cell(0, 5.0).Cell(0, 5.0).b);
    });
    OpenForReading();
    const auto m = ReadBack();
    ASSERT_EQ(m->Count, 3);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(m->ValueCount(k), c.counts[static_cast<size_t>(k)]) << k;
    for (int32_t r = 1; r <= m->ValueCount(1); ++r) {
      uint8_t status = 0;
      m->GetValue(1, r, status);
      EXPECT_EQ(status, c.intervalStatuses[static_cast<size_t>(r - 1)]);
    }
    uint8_t status = 0;
    // The second row holds 10, 11 and perhaps 12. The sensor is its last cell: 12 with an interval
    // column, 11 without.
    EXPECT_EQ(m->GetValue(2, 2, status), columns == 3 ? 12.0 : 11.0);
    EXPECT_TRUE(Boxes.empty());
  }
}

// Every check that fails stops the reading after one box; the run keeps what came before.
TEST_F(ResultSections, DamagedSectionsShowOneBoxAndKeepWhatWasRead) {
  const auto row = [](Bytes& b, double t) { b.Cell(0, t).Cell(0, t + 100); };
  const Bytes good = [&] {
    Bytes b;
    b.Int(0).Int(1).Int(2).Int(2);
    row(b, 1);
    row(b, 2);
    return b;
  }();
  // The header promises two rows. The first is sound and the second starts with the bad cell, so
  // exactly one time value is left.
  Bytes badCell = Bytes().Int(0).Int(1).Int(2).Int(2);
  row(badCell, 1);
  badCell.b += std::string("\0\0\0\0\0\0\0\0\0\x01\x40", 11);  // integer bit clear: no number
  // Fills up the second row, so that the length fits the header and the cell itself is what fails.
  badCell.Cell(0, 5);
  // The exponent 7FFE with a full mantissa is a valid extended number, near 1.2e4932, but a double
  // ends near 1.8e308.
  Bytes huge = Bytes().Int(0).Int(1).Int(2).Int(2);
  row(huge, 1);
  huge.b += std::string("\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE\x7F", 11);  // beyond every double
  huge.Cell(0, 5);
  const Box mismatch{Lstr(219), Lstr(218), 0};
  // timeValues tells how far reading got: 0 when a check ahead of the rows fails, 1 when the
  // second row breaks off at its first cell. In "more rows than bytes" three rows need 66 bytes
  // and 44 follow. The huge row count times 22 bytes exceeds 32 bits and must still be seen as too
  // large.
  const struct {
    const char* what;
    std::vector<std::string> channels;
    int32_t number;
    std::string rows;
    Box box;
    int32_t timeValues;
  } cases[] = {
      {"first channel not time", {"1", "2"}, 2, good.b, CannotRead(), 0},
      {"first channel missing", {"", "2"}, 2, good.b, CannotRead(), 0},
      {"too many channel keys", {"0", "2"}, 4097, good.b, CannotRead(), 0},
      {"no rows section", {"0", "2"}, 2, "", CannotRead(), 0},
      {"a channel key missing", {"0", "2", ""}, 3, Bytes().Int(0).Int(1).Int(0).Int(3).b, mismatch, 0},
      {"more rows than bytes", {"0", "2"}, 2, Bytes().Int(0).Int(1).Int(3).Int(2).b + good.b.substr(16), CannotRead(), 0},
      {"negative rows", {"0", "2"}, 2, Bytes().Int(0).Int(1).Int(-1).Int(2).b, CannotRead(), 0},
      {"huge rows", {"0", "2"}, 2, Bytes().Int(0).Int(1).Int(0x7FFFFFFF).Int(2).b, CannotRead(), 0},
      {"a cell that is no number", {"0", "2"}, 2, badCell.b, CannotRead(), 1},
      {"a cell beyond the doubles", {"0", "2"}, 2, huge.b, CannotRead(), 1},
  };
  for (const auto& c : cases) {
    Boxes.clear();
    Write([&](tBinaryConfigFile& f) {
      WriteChannels(f, c.channels, false, c.number);
      // An empty text stands for a section that isn't there, not for one of length zero.
      if (!c.rows.empty()) WriteRaw(f, "BinaryResults", c.rows);
    });
    OpenForReading();
    const auto m = ReadBack();
    EXPECT_EQ(Boxes, std::vector<Box>{c.box}) << c.what;
    EXPECT_EQ(m->ValueCount(0), c.timeValues) << c.what;
  }
}

TEST_F(ResultSections, ASectionCutAtAnyByteShowsOneBox) {
  const auto m = Run({{0.0, 1.0}, {1000, 1000}, {5.0, 6.0}});
  std::vector<std::unique_ptr<TColumnType>> columns;
  columns.push_back(MakeColumn("list", "*", 1));
  Insert(Tables, MakeTable("T", std::move(columns)));
  Tables.Table(0)->Columns->CurrentRows = 2;
  Tables.Table(0)->Column(0)->Values->SetValue(2, 0, 4.5);
  Write([&](tBinaryConfigFile& f) {
    WriteTable(f, *Tables.Table(0));
    WriteResults(f, *m, &Tables);
  });
  // Both sections are copied before the loop, since each round writes the file again.
  const std::string rows = RawSection("BinaryResults"), interval = RawSection("BinaryTimeInterval");
  // 16 + 44 + 4 + 22 = 86 bytes are needed. The two empty background counts bring the section to
  // 94, so cuts at 86 to 93 must go unnoticed.
  const size_t readPart = 16 + 2 * 2 * 11 + 4 + 2 * 11;  // the background blocks after it are not read
  ASSERT_EQ(rows.size(), readPart + 8);
  for (const bool cutRows : {true, false}) {
    const std::string& whole = cutRows ? rows : interval;
    // The last round uses the full length, which shows that the uncut section reads without a box.
    for (size_t length = 0; length <= whole.size(); ++length) {
      Boxes.clear();
      Write([&](tBinaryConfigFile& f) {
        WriteTable(f, *Tables.Table(0));
        WriteChannels(f, {"0", "1"}, true);
        WriteRaw(f, "BinaryResults", cutRows ? rows.substr(0, length) : rows);
        WriteRaw(f, "BinaryTimeInterval", cutRows ? interval : interval.substr(0, length));
      });
      // Reading goes into a collection of its own, because Tables still supplies the table written
      // in the next round. OpenForReading points State at Tables, so the pointer is changed after
      // it.
      TTabDiagColl tables;
      TActivityReadState& s = OpenForReading();
      s.Tables = &tables;
      ReadTable(s, "T");
      const auto back = ReadBack();
      const size_t complete = cutRows ? readPart : whole.size();
      EXPECT_EQ(Boxes.size(), length < complete ? 1u : 0u) << (cutRows ? "rows " : "interval ") << length;
      if (length >= complete) {
        EXPECT_EQ(back->ValueCount(2), 2);
        EXPECT_EQ(back->ValueCount(1), 2);
        EXPECT_EQ(tables.Table(0)->Column(0)->Values->Count, 2);
      }
      if (!cutRows) {
        EXPECT_EQ(back->ValueCount(0), 2);  // the rows were read before the cut section
      }
      // State outlives the local collection and must not keep pointing to it.
      s.Tables = &Tables;
      tables.FreeAll();
    }
  }
}

// The value lists of tables the reader skips are passed over; each table gets its own.
TEST_F(ResultSections, ValueListsFindTheColumnsTheyWereWrittenFor) {
  const auto m = Run({{0.0, 1.0}, {1000, 1000}});
  const auto table = [&](const std::string& Name, std::vector<std::string> Lists, int32_t Rows) {
    std::vector<std::unique_ptr<TColumnType>> columns;
    int32_t n = 0;
    for (const std::string& l : Lists) columns.push_back(MakeColumn(l, l == "time" ? "0" : "*", ++n));
    auto t = MakeTable(Name, std::move(columns), Rows);
    t->Columns->CurrentRows = 2;
    // Each cell encodes its place as 100 * table letter + 10 * column + row: table C, column 1,
    // row 2 holds 300 + 10 + 2 = 312. A list landing in the wrong column or table thus shows in
    // the number.
    for (int32_t i = 0; i < t->Columns->Count; ++i)
      for (int32_t r = 1; r <= t->Columns->RowCount(); ++r)
        t->Column(i)->Values->SetValue(r, 0, 100.0 * (Name[0] - 'A' + 1) + 10 * i + r);
    Insert(Tables, std::move(t));
  };
  table("A fixed", {"a1", "time", "a2"}, 3);  // listed first and not read
  // Skipped for another reason than the first table: it becomes a default table for sensor 1
  // below, and that adds no box.
  table("B default", {"b1"}, -1);
  table("C", {"time", "c1", "c2"}, -1);
  Tables.FindTable("B default")->DefaultFor = TextToChanDescription("1");
  Write([&](tBinaryConfigFile& f) {
    for (int32_t i = 0; i < Tables.Count; ++i) WriteTable(f, *Tables.Table(i));
    WriteResults(f, *m, &Tables);
  });
  Tables.FreeAll();
  TActivityReadState& s = OpenForReading();
  // Same order as written. The stored lists carry no names, so the reader can match them only by
  // the order in which tables and columns were recorded, including those it didn't keep.
  for (const char* name : {"A fixed", "B default", "C"}) ReadTable(s, name);
  ASSERT_EQ(Tables.Count, 1);
  ReadBack();
  // The single box is for the table with fixed rows; passing over the value lists themselves is
  // silent.
  EXPECT_EQ(Boxes, (std::vector<Box>{{Lstr(12002), Lstr(12001), MessageBoxFlags::Exclamation}}));
  TTable& c = *Tables.Table(0);
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(c.Column(i)->Values->Count, 2);
    for (int32_t r = 1; r <= 2; ++r) {
      uint8_t status = 0;
      double value = 0.0;
      c.Column(i)->Values->GetValue(r, status, value);
      EXPECT_EQ(value, 300.0 + 10 * i + r) << "column " << i << " row " << r;
    }
  }
}

}  // namespace
