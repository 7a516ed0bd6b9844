/*
 * Lets a test save an activity to the simulated device, look at the bytes written and read them
 * back. Save and Read drive the real writer and reader, while Listing walks the same bytes with
 * the record layout functions, so a test can check a file without going through the reader.
 * FileBoxWindow answers the writer with fixed settings and records which slots were described and
 * cleared. Read leaves the activity as the current one and the measurement in Run; TearDown lets
 * go of both.
 */
#pragma once
// Activity and result files written and read through TBinActivityFile under "\DataFlash": the
// program folder, the boxes folder and the temporary folder as the program has them, a box
// window with sensors at positions 1 and 2 and an actuator at 3 (two of its slots hold
// descriptions from outside the library), and a listing of a file's sections and items.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "document/file/ActivityFile.h"
#include "document/settings/ProgramPaths.h"
#include "document/tests/activity/ActivityFixture.h"
#include "foundation/container/BinaryRecords.h"
#include "foundation/services/Paths.h"
#include "foundation/text/Extended.h"
#include "foundation/text/LanTXTtype.h"
#include "platform/ce/FileSystem.h"

// The first field of the filled slots carries Collected, so the answer of Slot changes with
// CollectUsedSlots and ClearSlots; the writer has to ask between those two calls to see it set.
class FileBoxWindow : public RecordingBoxWindow {
public:
  FileBoxWindow() {
    // Channel i is kept at index i - 1 and starts out mapped to itself.
    for (uint8_t i = 1; i <= 16; ++i)
      for (auto* table : {&Aliasing.DigitalInputs, &Aliasing.DigitalOutputs, &Aliasing.AnalogInputs,
                          &Aliasing.AnalogOutputs, &Aliasing.Counters})
        (*table)[i - 1] = i;
    // Two channels differ from the identity, so the Aliases section has something to list: analog
    // input 3 maps to 7 and counter 1 to 4.
    Aliasing.AnalogInputs[2] = 7;
    Aliasing.Counters[0] = 4;
  }

  int32_t PositionCount() const override { return 8; }
  // Position 3 counts only when actuators are asked for: the highest connected position is 3 with
  // them and 2 without.
  bool IsConnected(int32_t P, bool WithActuators) const override { return P == 1 || P == 2 || (P == 3 && WithActuators); }
  TBoxPositionSettings PositionSettings(int32_t P) const override {
    TBoxPositionSettings s;
    // The two sensors differ in UseAs, so their sections differ in keys: position 1 is expected
    // with the counter keys and the extra shifts, position 2 with FrequencyUnit and the
    // calibration index.
    if (P == 1) {
      s.Slot = 1;
      s.Hardware = 1;
      s.Threshold = 2.5;
      s.ThresholdUp = 1;
      s.UseAs = 1;
      s.MaxForCounter = 1000.0;
      s.CounterUnit = "counts";
      s.Decimals = 2;
      s.OffValue = "off";
      s.OnValue = "on";
      s.ExtraShift = std::array<double, 3>{0.5, -1.0, 0.25};
    } else if (P == 2) {
      s.Slot = 2;
      s.Fix = true;
      s.Hardware = 2;
      s.UseAs = 3;
      s.FrequencyUnit = 1;
      s.CurrentCalibrationIndex = 3;
    } else if (P == 3) {
      s.IsSensor = false;
      s.Slot = 4;
      s.Hardware = 5;
      s.FirstBit = 2;
    }
    return s;
  }
  int32_t HighestSensorPosition() const override { return 2; }
  bool HideActuators() const override { return true; }
  int32_t SensorSlotCount() const override { return 2; }
  int32_t ActuatorSlotCount() const override { return 2; }
  // Slots 1 and 4, with a path and an empty text, are expected in the file as numbered references
  // with a description section each; the text of slot 2 is written as it stands. Any other index
  // gives an empty slot.
  TBoxSlot Slot(int32_t Index) const override {
    switch (Index) {
      case 1: return {Collected, 1, 11, "\\DataFlash\\Sensors\\home-made"};
      case 2: return {Collected, 2, 12, "*C10A"};
      case 4: return {Collected, 1, 21, ""};
    }
    return {};
  }
  TSlotSet CollectUsedSlots() override {
    Collected = true;
    return {1, 2, 4};
  }
  void ClearSlots(const TSlotSet& Slots) override {
    Collected = false;
    Cleared.push_back(Slots);
  }
  // Number counts the descriptions written, not the slots, so slot 4 can be description 2. The
  // pair is recorded to let a test check both.
  void WriteSlotDescription(tConfigFileBase& File, int32_t SlotIndex, int32_t Number) override {
    File.BeginSection("Slot description " + std::to_string(Number), -1);
    File.WriteInteger("Slot", SlotIndex);
    SlotWrites.emplace_back(SlotIndex, Number);
  }
  void WriteBoxDescription(tConfigFileBase& File, const std::string& Prefix) override {
    File.BeginSection(Prefix + "Interface", -1);
    File.WriteString("Name", "Fixture box");
  }
  TBoxAliases Aliases() const override { return Aliasing; }

  TBoxAliases Aliasing;
  bool Collected = false;
  std::vector<TSlotSet> Cleared;
  std::vector<std::pair<int32_t, int32_t>> SlotWrites;
};

// One line per section ("name[index]", NUL shown as "|", raw sections with their size) and per
// item ("  key[index] type=value").
inline std::vector<std::string> Listing(const std::string& Bytes) {
  std::vector<std::string> lines;
  const auto shown = [](std::string s) {
    for (char& c : s)
      if (c == '\0') c = '|';
    return s;
  };
  uint64_t at = sizeof(TBinaryFileHeader);
  // Stops when less than a section header is left, or at a section whose layout is refused. A
  // damaged file therefore gives a shorter listing, not an error.
  while (at + sizeof(TSectionRecordHeader) <= Bytes.size()) {
    TSectionRecordHeader h;
    std::memcpy(&h, Bytes.data() + at, sizeof h);
    TRecordLayout s;
    if (!SectionLayout(h, at, Bytes.size(), s)) break;
    std::string name = shown(Bytes.substr(s.NameOffset, s.NameLength));
    if (s.HasIndex) {
      int32_t index;
      std::memcpy(&index, Bytes.data() + s.IndexOffset, 4);
      name += "[" + std::to_string(index) + "]";
    }
    // The index is already part of the name here. The two results sections must match exactly, so
    // they count as raw only without an index, whereas embedded files such as "\x01[0]" are known
    // by their first character.
    const bool raw = name == "BinaryResults" || name == "BinaryTimeInterval" || name.starts_with("\x01");
    lines.push_back(raw ? name + " raw " + std::to_string(s.BodyLength) : name);
    for (uint64_t i = s.BodyOffset; !raw && i + sizeof(TItemRecordHeader) <= s.End;) {
      TItemRecordHeader ih;
      std::memcpy(&ih, Bytes.data() + i, sizeof ih);
      TRecordLayout item;
      if (!ItemLayout(ih, i, s.End, item)) break;
      std::string line = "  " + shown(Bytes.substr(item.NameOffset, item.NameLength));
      if (item.HasIndex) {
        int32_t index;
        std::memcpy(&index, Bytes.data() + item.IndexOffset, 4);
        line += "[" + std::to_string(index) + "]";
      }
      const std::string value = Bytes.substr(item.BodyOffset, item.BodyLength);
      line += " " + std::to_string(ih.ValueType) + "=";
      // to_string keeps six decimals, so 2.5 is listed as 2.500000 and smaller differences between
      // two files do not show.
      if (ih.ValueType == vtExtended)
        line += std::to_string(ExtendedAsBytesToDouble(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(value.data()), value.size())));
      else if (ih.ValueType == vtString)
        line += shown(value);
      else if (ih.ValueType == vtZippedText)
        line += std::to_string(value.size()) + " zipped bytes";
      else {
        // Starts at zero so that values shorter than four bytes are filled up with zeros: a single
        // byte FF is listed as 255. Of a longer value only the first four bytes are shown.
        uint32_t n = 0;
        std::memcpy(&n, value.data(), std::min<size_t>(value.size(), 4));
        line += std::to_string(n);
      }
      lines.push_back(line);
      i = item.End;
    }
    at = s.End;
  }
  return lines;
}

class ActivityFiles : public ActivityFixture {
protected:
  void SetUp() override {
    ActivityFixture::SetUp();
    fs::create_directories(Host("DataFlash"));
    fs::create_directories(Host("AppFlash/KestoCE/Temp"));
    ChangeProgramSettings([&](TProgramSettings& s) {
      s.ProgramFolder = Program;
      s.BoxesFolder = "\\AppFlash\\KestoCE\\Boxes";
    });
    InitTempNames(TempFolder, "no temporary name");
    SetKeywordTexts(CreateKeywordTexts("EN", "EN"));
    // The unit is global to the program and would carry over into the next test, so it is kept
    // here and put back in TearDown.
    savedUnit_ = ReadingDurationUnit();
  }

  void TearDown() override {
    // Faults go first, since a test that stopped at a failed ASSERT may have left them set, and
    // they would hit later saves.
    platform::SetSafeWriteFaults({});
    TActivity::SetCurrent(nullptr);
    Run.reset();
    SetReadingDurationUnit(savedUnit_);
    ActivityFixture::TearDown();
  }

  // Saves through the file object; answers whether the activity counts as saved afterwards.
  static bool Save(TActivity& A, const std::string& FileName, tMeasureColl* Measurement) {
    TBinActivityFile file(FileName, true);
    WriteActivityFile(file, A, Measurement != nullptr, Measurement);
    // The answer rests on the modified flag alone, so an activity must be marked modified before
    // the save for a refusal to show.
    return !A.IsModified();
  }

  // Reads into the open activity and Run; nil after a refusal.
  TActivity* Read(const std::string& FileName, bool Interactive) {
    TBinActivityFile file(FileName, false);
    // Starts as an address no activity has, so the comparison with the current activity also
    // notices a reader that leaves the pointer unset after a refusal.
    TActivity* activity = reinterpret_cast<TActivity*>(1);
    ReadActivityFile(file, activity, Run, Interactive);
    EXPECT_EQ(activity, TActivity::Current());
    return activity;
  }

  // A file written section by section.
  static void WriteRaw(const std::string& FileName, const std::function<void(tBinaryConfigFile&)>& Body) {
    tBinaryConfigFile file(FileName, true);
    Body(file);
    file.Close();
  }

  std::set<std::string> TempEntries() const { return NamesIn("AppFlash/KestoCE/Temp"); }

  std::unique_ptr<tMeasureColl> Run;

private:
  uint8_t savedUnit_ = 0;
};
