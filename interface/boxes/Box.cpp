#include "interface/boxes/Box.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/activity/ActivityServices.h"
#include "data/measurement/TimeUnits.h"
#include "document/settings/ProgramPaths.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/collections/KestoStringList.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "interface/boxes/BoardList.h"
#include "interface/driver/Board.h"
#include "interface/driver/LibList.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Count keys of a file drive at most this many reads.
constexpr int32_t kMaxCount = 256;

// The platform message box's buttons, icon and answers.
constexpr uint32_t kAbortRetryIgnore = 0x02;
constexpr uint32_t kYesNoCancel = 0x03;
constexpr uint32_t kQuestion = 0x20;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;
constexpr int kYes = 6;
constexpr int kNo = 7;

struct TKindKeys {
  const char* Count;
  const char* Item;
};
// By conversion kind.
constexpr TKindKeys kKindKeys[ConversionKindCount] = {
    {"DigitalKinds", "DigitalKind"},       {"AnalogKinds", "AnalogKind"},         {"CounterKinds", "CounterKind"},
    {"StepCounterKinds", "StepCounterKind"}, {"DigitalKinds", "DigitalKind"},     {"AnalogKinds", "AnalogKind"},
    {"StepMotorKinds", "StepMotorKind"},   {"StepMotorKinds", "StepMotorKind"}, {"StepMotorKinds", "StepMotorKind"},
    {"StepMotorKinds", "StepMotorKind"},   {"nonono", "nonono"}};

[[noreturn]] void Abort(uint8_t Code) {
  SetSensorLoadError(Code);
  throw EAbort();
}

bool IsBitKind(uint8_t Type) { return Type == 0 || Type == 4 || (Type >= 6 && Type <= 9); }

uint8_t Low8(int32_t Value) { return static_cast<uint8_t>(Value); }

// A library text by number; empty for numbers the texts cannot have.
std::string LibraryText(const std::string& Section, int64_t Number) {
  if (Number < 0 || Number > 0xFFFF) return {};
  return SensorLibraryText(Section, static_cast<uint16_t>(Number));
}

uint8_t KindMember(int32_t Value) { return static_cast<uint8_t>(((Value % 256) + 256) % 256); }

bool SameWord(const std::string& A, const std::string& B) { return CompareTextIgnoreCase(A, B) == 0; }

std::vector<std::string> SplitCommas(const std::string& Text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= Text.size()) {
    const size_t comma = std::min(Text.find(',', start), Text.size());
    if (comma > start) items.push_back(Text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// Bit I (from 1) of a board read; bits beyond 16 read 0.
template <class Read>
int32_t ReadBits(int32_t First, int32_t Count, Read ReadBit) {
  int32_t value = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t bit = First + i;
    if (bit >= 1 && bit <= 16 && ReadBit(static_cast<uint8_t>(bit))) value |= 1 << i;
  }
  return value;
}

// Into the signed 32-bit range the windows keep, by its low 32 bits (counters wrap there).
int32_t Low32(int64_t Value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Value))); }

}  // namespace

tbox::tbox(const std::string& AFileName, const std::string& Prefix, bool AskRetry, bool ADescriptionOnly,
           bool UseDriver)
    : tBoxActConfigFileObj(AFileName, false) {
  SetSensorLoadError(0);
  SetCurrentSensorFile(AFileName);
  if (Prefix.empty() && (AFileName.empty() || !FileFound(AFileName))) Abort(2);
  FileName = AFileName;
  DescriptionOnly = ADescriptionOnly;
  Read(Prefix, AskRetry, UseDriver);
}

tbox::tbox(tConfigFileBase& Source, const std::string& Prefix) : tBoxActConfigFileObj(std::string(), false) {
  SetSensorLoadError(0);
  SetCurrentSensorFile(Source.GetFileName());
  Source_ = &Source;
  FileName = CurrentSensorFile();
  DescriptionOnly = true;
  const std::string previous = Source.SectionPrefix;
  try {
    Read(Prefix, false, false);
  } catch (...) {
    Source.SectionPrefix = previous;
    throw;
  }
  Source.SectionPrefix = previous;
}

tbox::~tbox() = default;

tConfigFileBase& tbox::In() { return Source_ ? *Source_ : *this; }

std::string tbox::ReadBoxFileName(const std::string& Section, const std::string& Key) {
  if (!Source_) return ReadFileName(Section, Key, "");
  return ResolveResourcePath(Source_->ReadString(Section, Key, ""));
}

void tbox::Read(const std::string& Prefix, bool AskRetry, bool UseDriver) {
  tConfigFileBase& in = In();
  in.SectionPrefix = Prefix;

  const uint16_t minimum = ProgramSettings().UpdateTimer;
  UpdateTimer = std::max(in.ReadWord("Description", "UpdateTimer", minimum), minimum);
  if (UseDriver) {
    Interfaces = std::make_unique<std::vector<std::string>>();
    const uint8_t count = Low8(in.ReadInteger("Interfaces", "Number", 0));
    for (int32_t j = 1; j <= count; ++j) {
      std::string name = in.ReadString("Interfaces", "Interface" + std::to_string(j), "");
      if (!name.empty()) Interfaces->push_back(std::move(name));
    }
  }
  NameIndex = in.ReadInteger("Description", "NameIndex", -1);
  PosNameIndex = in.ReadInteger("Description", "PosNameIndex", -1);
  Name = NameIndex == -1 ? in.ReadString("Description", "Name", "") : LibraryText("BoxName", NameIndex);

  if (!in.IsOpen || !OpenInterface(AskRetry, UseDriver)) Abort(SensorLoadError() == 10 ? 10 : 1);
  UseDriver = board->HasDriver;

  uint8_t info[6];
  board->GetInfo(info);
  struct TCount {
    const char* Key;
    uint8_t& Field;
    uint8_t Board;
  };
  for (const TCount& c : {TCount{"AnalogInputs", AnalogInputs, info[0]}, TCount{"AnalogOutputs", AnalogOutputs, info[1]},
                          TCount{"DigitalInputs", DigitalInputs, info[2]},
                          TCount{"DigitalOutputs", DigitalOutputs, info[3]},
                          TCount{"CounterInputs", CounterInputs, info[4]},
                          TCount{"StepCounterInputs", StepCounterInputs, info[5]}}) {
    const uint8_t value = Low8(in.ReadInteger("Description", c.Key, 0));
    c.Field = UseDriver && value > c.Board ? c.Board : value;
  }
  PositionCount = Low8(in.ReadInteger("Description", "Positions", 0));
  // Dropping positions beyond the array would orphan the connections stored for them.
  if (PositionCount > MaxPositions) Abort(6);
  Bitmap = ReadBoxFileName("Description", "Bitmap");
  if (DescriptionOnly) DigitalInputs = DigitalOutputs = 0;
  for (int32_t i = 1; i <= PositionCount; ++i) ReadPosition(i);

  for (int32_t n = 1; n <= AnalogOutputs; ++n) {
    const std::string section = "AnalogOutput" + std::to_string(n);
    const double min = in.ReadFloat(section, "Min", NaN);
    const double max = in.ReadFloat(section, "Max", NaN);
    double low = 1.0, high = 1.0, step = 1.0;
    int32_t output = 0;
    for (int32_t p = 0; p < PositionCount; ++p) {
      const ActuatorPosDesc& pos = Positions[p];
      if (pos.SliderAction == 0 && pos.SliderNum == n) {
        low = pos.SliderMin;
        high = pos.SliderMax;
        step = pos.SliderDelta;
        output = pos.Digital;
        break;
      }
    }
    board->SetAnalogOutputRange(static_cast<uint8_t>(n), min, max, low, high, step, output);
  }
}

void tbox::ReadPosition(int32_t I) {
  tConfigFileBase& in = In();
  ActuatorPosDesc& pos = Positions[I - 1];
  const std::string section = "Position" + std::to_string(I);
  auto exactlyOne = [&](const char* Key, int32_t Default) { return in.ReadInteger(section, Key, Default) == 1; };

  pos.Name = PosNameIndex == -1 ? in.ReadString(section, "Name", "")
                                : LibraryText("BoxPositionName", static_cast<int64_t>(PosNameIndex) + I - 1);
  if (pos.Name.empty()) pos.Name = std::to_string(I);
  pos.PosGroupIndex = in.ReadInteger(section, "PosGroupIndex", 0);
  pos.GroupLeader = I;
  if (pos.PosGroupIndex == 0) {
    pos.GroupName = pos.Name;
    pos.GroupIndex = 0;
  } else {
    pos.GroupName = LibraryText("BoxPositionGroupName", pos.PosGroupIndex);
    if (pos.GroupName.empty()) pos.GroupName = pos.Name;
    pos.GroupIndex = 1;
    bool first = true;
    for (int32_t j = 1; j < I; ++j) {
      const ActuatorPosDesc& other = Positions[j - 1];
      if (other.PosGroupIndex != pos.PosGroupIndex) continue;
      if (first) {
        pos.GroupLeader = j;
        pos.GroupName = other.GroupName;
        first = false;
      }
      ++pos.GroupIndex;
    }
  }

  pos.x = in.ReadInteger(section, "x", -1);
  pos.y = in.ReadInteger(section, "y", -1);
  if ((pos.x == -1 || pos.y == -1) && !DescriptionOnly) Abort(6);

  pos.Window = nullptr;
  pos.VoltsRect = {};
  pos.VoltsText.clear();
  pos.FixedElement = in.ReadInteger(section, "FixedElement", 0);
  pos.DetectNum = pos.FixedElement != 0 ? 0 : in.ReadInteger(section, "DetectNum", 0);
  pos.LastDetect = {};
  pos.CanStandByHere = in.ReadInteger(section, "NoStandByValue", 0) == 0;
  pos.CanAnalogThresholdBoth = exactlyOne("CanAnalogThresholdBoth", 0);
  pos.CanAnalogTriggerBoth = exactlyOne("CanAnalogTriggerBoth", 0);
  pos.CanAnalogEventSource = exactlyOne("CanAnalogEventSource", 0);
  pos.CanDigitalEventSource = exactlyOne("CanDigitalEventSource", 0);
  pos.CanTriggerOnCounters = exactlyOne("CanTriggerOnCounters", 0);
  pos.CanTriggerOnStepCounters = exactlyOne("CanTriggerOnStepCounters", 0);
  pos.CanUseAsOnPeakToPeak = exactlyOne("CanUseAsOnPeakToPeak", 0);
  pos.CanUseAsOnAverage = exactlyOne("CanUseAsOnAverage", 0);
  pos.TriggerEventSource = exactlyOne("TriggerEventSource", 1);
  pos.SampleEventSource = exactlyOne("SampleEventSource", 1);

  std::string types = in.ReadString(section, "AllowedConversionTypes", "samples");
  types.erase(std::remove(types.begin(), types.end(), ' '), types.end());
  pos.AllowedConversionTypes = SplitCommas(types);
  if (pos.AllowedConversionTypes.empty()) pos.AllowedConversionTypes.push_back("samples");
  pos.AllowedPeriodKinds.reset();
  static const char* const kPeriodWords[] = {"down", "up", "both", "low", "high"};
  for (const std::string& word : SplitCommas(in.ReadString(section, "AllowedPeriodKinds", "up,down,high,low,both")))
    for (int32_t k = 0; k < 5; ++k)
      if (SameWord(word, kPeriodWords[k])) pos.AllowedPeriodKinds.set(k + 1);

  const std::string type = UpperText(in.ReadString(section, "Type", ""));
  if (type != "INPUT" && type != "OUTPUT") Abort(6);
  pos.IsInput = type == "INPUT";

  pos.Digital = Low8(in.ReadInteger(section, "Digital", 0));
  if (pos.Digital != 0) {
    const uint8_t widths = Low8(in.ReadInteger(section, "MultiBits", 0));
    pos.MultiBit = widths != 0;
    if (pos.MultiBit) {
      pos.BitMask = widths;
    } else {
      const int32_t bits = in.ReadInteger(section, "Bits", 1);
      if (bits < 1 || bits > 8) Abort(6);
      pos.BitMask = static_cast<uint8_t>(1u << (bits - 1));
    }
  }
  pos.analog = Low8(in.ReadInteger(section, "analog", 0));

  if (pos.IsInput) {
    pos.UseAsPlain = true;
    pos.SetThreshold = exactlyOne("SetThreshold", 0);
    pos.AnalogAsCounter = exactlyOne("AnalogAsCounter", 0);
    pos.AnalogAs1Bit = exactlyOne("AnalogAs1Bit", 0);
    pos.AnalogAsFrequency = exactlyOne("AnalogAsFrequency", 0);
    pos.AnalogAsPeriod = exactlyOne("AnalogAsPeriod", 0);
    AnalogInputs = std::max(AnalogInputs, pos.analog);
    pos.counter = Low8(in.ReadInteger(section, "counter", 0));
    CounterInputs = std::max(CounterInputs, pos.counter);
    if (pos.counter != 0) {
      pos.MaxCounterValue = in.ReadCardinal(section, "MaxCounterValue", 65535);
      if (pos.counter <= 16) board->CounterMax[pos.counter - 1] = pos.MaxCounterValue;
    }
    pos.stepcounter = Low8(in.ReadInteger(section, "stepcounter", 0));
    StepCounterInputs = std::max(StepCounterInputs, pos.stepcounter);
    if (pos.stepcounter != 0) {
      pos.MaxStepCounterValue = in.ReadInteger(section, "MaxStepCounterValue", 32767);
      pos.MinStepCounterValue = in.ReadInteger(section, "MinStepCounterValue", -32768);
      if (pos.stepcounter <= 16) {
        board->StepCounterMax[pos.stepcounter - 1] = pos.MaxStepCounterValue;
        board->StepCounterMin[pos.stepcounter - 1] = pos.MinStepCounterValue;
      }
    }
    pos.ChannelKinds = (pos.Digital != 0 ? 1u : 0u) | (pos.analog != 0 ? 2u : 0u) | (pos.counter != 0 ? 4u : 0u) |
                       (pos.stepcounter != 0 ? 8u : 0u);
    if (pos.ChannelKinds == 0) Abort(6);
    ReadKinds(pos, section);
    pos.SliderAction = 1;
    pos.VoltsX = -1;
    if (pos.analog != 0) {
      pos.VoltsX = in.ReadInteger(section, "VoltsX", -1);
      pos.VoltsY = in.ReadInteger(section, "VoltsY", -1);
      pos.VoltsW = in.ReadInteger(section, "VoltsW", 44);
      pos.VoltsColor = Low8(in.ReadInteger(section, "VoltsColor", 0));
      pos.VoltsBackground = Low8(in.ReadInteger(section, "VoltsBackground", 7));
      pos.VoltsBold = in.ReadInteger(section, "VoltsBold", 0);
      if (pos.VoltsBold == 1) pos.VoltsBold = 700;
      const std::string align = UpperText(in.ReadString(section, "VoltsPos", ""));
      pos.VoltsPos = align == "LEFT" ? 1 : align == "RIGHT" ? 2 : 0;
      pos.VoltsDecimal = in.ReadInteger(section, "VoltsDecimal", 0);
      const std::string texts = "AnalogInput" + std::to_string(I);
      const std::string unit = in.ReadString(texts, "Unit", "");
      const std::string quantity = in.ReadString(texts, "Quantity", "");
      pos.HardwareUnit = unit.empty() ? std::string() : SensorLibraryTextByKey("HardwareUnit", unit);
      pos.HardwareQuantity = quantity.empty() ? std::string() : SensorLibraryTextByKey("HardwareQuantity", quantity);
    }
    return;
  }

  pos.UseAsPlain = false;
  AnalogOutputs = std::max(AnalogOutputs, pos.analog);
  const int32_t stepMotors = pos.Digital != 0 ? in.ReadInteger(section, "Stepmotors", 0) : 0;
  pos.ChannelKinds = pos.analog != 0 ? 1u << 5 : 0u;
  if (pos.Digital != 0) {
    pos.ChannelKinds |= 1u << 4;
    if (stepMotors == 1 && (pos.BitMask & 2) != 0) pos.ChannelKinds |= 1u << 6 | 1u << 7;
    if ((pos.BitMask & 8) != 0) pos.ChannelKinds |= 1u << 8 | 1u << 9;
  }
  if (pos.ChannelKinds == 0) Abort(6);
  ReadKinds(pos, section);
  const std::string action = UpperText(in.ReadString(section, "slideraction", ""));
  if (action.empty()) {
    pos.SliderAction = 1;
  } else if (action == "POWER") {
    pos.SliderAction = 0;
    pos.SliderMin = in.ReadFloat(section, "slidermin", 1.0);
    pos.SliderMax = in.ReadFloat(section, "slidermax", 8.0);
    pos.SliderDefault = in.ReadFloat(section, "sliderdefault", 255.0);
    pos.SliderDelta = in.ReadFloat(section, "sliderdelta", 1.0);
    pos.SliderNum = static_cast<uint16_t>(in.ReadInteger(section, "slidernum", (pos.Digital - 1) / 2 + 1));
    if (pos.SliderDefault < pos.SliderMin) {
      pos.SliderDefault = pos.SliderMin;
    } else if (pos.SliderDefault > pos.SliderMax) {
      pos.SliderDefault = pos.SliderMax;
    }
    AnalogOutputs = static_cast<uint8_t>(std::max<int32_t>(AnalogOutputs, std::min<int32_t>(pos.SliderNum, 255)));
  } else {
    Abort(6);
  }
  pos.VoltsX = -1;
}

void tbox::ReadKinds(ActuatorPosDesc& Pos, const std::string& Section) {
  tConfigFileBase& in = In();
  TKindSet common;
  const int32_t n = in.ReadInteger(Section, "Kinds", 0);
  for (int32_t j = 1; j <= n && j <= kMaxCount; ++j) {
    const int32_t v = in.ReadInteger(Section, "Kind" + std::to_string(j), -1);
    if (v != -1) common.set(KindMember(v));
  }
  if (common.none()) common.set(KindMember(in.ReadInteger(Section, "Kind", 0)));
  for (uint8_t t = 0; t < ConversionKindCount; ++t) {
    TKindSet& set = Pos.Kinds[t];
    set.reset();
    if (!Pos.HasKind(t)) continue;
    const int32_t count = in.ReadInteger(Section, kKindKeys[t].Count, 0);
    for (int32_t j = 1; j <= count && j <= kMaxCount; ++j) {
      const int32_t v = in.ReadInteger(Section, kKindKeys[t].Item + std::to_string(j), -1);
      if (v != -1) set.set(KindMember(v));
    }
    if (set.none()) set = common;
  }
}

bool tbox::OpenInterface(bool AskRetry, bool UseDriver) {
  std::unique_ptr<TBoard> bound;
  if (UseDriver && Interfaces) {
    for (;;) {
      bool firmware = false;
      for (const std::string& name : *Interfaces)
        if (LoadInterfaceDriver(UpperText(name), bound, firmware)) break;
      if (firmware) {
        SetSensorLoadError(10);
        break;
      }
      if (bound || !AskRetry) break;
      const int answer = MessageBox(MainWindowHandle(), LstrFmt(390, Name), Name, kAbortRetryIgnore | kQuestion);
      if (answer == kRetry) continue;
      if (answer != kIgnore) return false;
      UseDriver = false;
      break;
    }
  } else {
    UseDriver = false;
  }
  if (!UseDriver) bound = CreateBoard(std::string(), false);
  if (!bound) return false;
  board = std::move(bound);
  ReadCapabilities();
  return true;
}

void tbox::ReadCapabilities() {
  tConfigFileBase& in = In();
  auto key = [&](const char* Key, int32_t Default = 0) { return in.ReadInteger("Capability", Key, Default) > 0; };
  for (auto& row : MeasurePossible) row.fill(false);
  const bool measure = key("CanMeasure");
  const bool step = key("CanMeasureStep");
  CanTrigger = key("CanTrigger");
  const bool directly = key("CanMeasureDirectly");
  CanStandByKey = board->HasDriver && key("CanStandBy");
  bool offlineMeasure, offlineStep;
  if (key("CanMeasureOfline")) {
    offlineMeasure = measure;
    offlineStep = step;
    CanOfflineTrigger = CanTrigger;
    CanOfflineStandBy = CanStandByKey;
  } else {
    offlineMeasure = key("CanOfflineMeasurements");
    offlineStep = key("CanOfflineStep");
    CanOfflineTrigger = key("CanOfflineTrigger");
    CanOfflineStandBy = key("CanOfflineStandBy");
  }
  CanRelativeCounter = key("CanRelativeCounter");
  CanOfflineRelativeCounter = key("CanOfflineRelativeCounter");
  CanEventBasedWithNumberPassesPerEvent = key("CanEventBasedWithNumberPassesPerEvent");
  CanOfflineEventBasedWithNumberPassesPerEvent = key("CanOfflineEventBasedWithNumberPassesPerEvent");
  CanAnalogEventSource = key("CanAnalogEventSource");
  CanDigitalEventSource = key("CanDigitalEventSource");
  CanTriggerOnCounters = key("CanTriggerOnCounters");
  CanTriggerOnStepCounters = key("CanTriggerOnStepCounters");
  CanSnapshotDuringMeasurement = key("CanSnapshotDuringMeasurement");
  CanSetToZero = !key("CannotSetToZero");
  CanMeasureRepeatedly = key("CanMeasureRepeatedly");
  InterpretNaNAsCannotStandby = key("InterpretNaNAsCannotStandby");
  ManualMode = key("ManualMode", 1);
  EventDrivenThresholdAndDirection = key("EventDrivenThresholdAndDirection", 1);
  HasOwnTrigMessage = in.ReadInteger("Description", "HasOwnTrigMessage", 0) != 0;
  StrictFrequency = in.ReadInteger("Description", "StrictFrequency", 0) != 0;
  StrictMaxPoints = in.ReadInteger("Description", "StrictMaxPoints", 0) != 0;
  MaxPoints = in.ReadInteger("Description", "MaxPoints", 0);
  DefaultEventSourcePosition = in.ReadInteger("Description", "DefaultEventSourcePosition", 0);
  DelayForStartMeasurement = in.ReadFloat("Description", "DelayForStartMeasurement", 0.0);
  MeasurePossible[0][1] = directly;
  MeasurePossible[1][1] = measure;
  MeasurePossible[1][2] = offlineMeasure;
  MeasurePossible[3][1] = step;
  MeasurePossible[3][2] = offlineStep;
  for (int32_t k = 0; k < 4; ++k)
    MethodPossible[k] = MeasurePossible[k][1] || MeasurePossible[k][2] || MeasurePossible[k][4] || MeasurePossible[k][5];
}

bool LoadInterfaceDriver(const std::string& Name, std::unique_ptr<TBoard>& Board, bool& FirmwareRequest) {
  Board.reset();
  FirmwareRequest = false;
  // The name is joined to the program folder whole: only a plain name stays inside it.
  if (!IsPlainName(Name) || !IsListedDriver(Name)) return false;
  const std::string path = UpperText(JoinPath(ProgramSettings().ProgramFolder, Name) + ".DLL");
  std::unique_ptr<TBoard> board = CreateBoard(path, true);
  if (!board) return false;
  if (board->Initialise(ProgramSettings().LocalSettingsFile, &FirmwareRequest) != 0) return false;
  if (FirmwareRequest) {
    const int answer = MessageBox(0, LstrByName("UpdateFirmwareTxt"), Lstr(291), kYesNoCancel | kQuestion);
    if (answer == kYes) {
      board->UpdateFirmware();
      return true;
    }
    if (answer != kNo) return true;
    FirmwareRequest = false;
  }
  Board = std::move(board);
  return true;
}

std::unique_ptr<tbox> LoadBoxDescription(const std::string& FileName, const std::string& Prefix, bool AskRetry,
                                         bool DescriptionOnly, bool UseDriver) {
  try {
    return std::make_unique<tbox>(FileName, Prefix, AskRetry, DescriptionOnly, UseDriver);
  } catch (const EAbort&) {
    return nullptr;
  }
}

std::unique_ptr<tbox> LoadBoxDescription(tConfigFileBase& Source, const std::string& Prefix) {
  try {
    return std::make_unique<tbox>(Source, Prefix);
  } catch (const EAbort&) {
    return nullptr;
  }
}

ActuatorPosDesc* tbox::Position(int32_t P) { return P >= 1 && P <= PositionCount ? &Positions[P - 1] : nullptr; }

const ActuatorPosDesc* tbox::Position(int32_t P) const {
  return P >= 1 && P <= PositionCount ? &Positions[P - 1] : nullptr;
}

bool tbox::CanStandBy() const {
  const TActivityServices* activity = CurrentActivity();
  return activity && activity->MeasurementOptions().MeasureMode == 2 ? CanOfflineStandBy : CanStandByKey;
}

bool tbox::PositionCanStandBy(int32_t P) const {
  if (P == 0) return true;
  const ActuatorPosDesc* pos = Position(P);
  if (!pos || !CanStandBy() || !pos->CanStandByHere) return false;
  const tActuator* d = pos->Window ? pos->Window->Description() : nullptr;
  return !d || d->Current != 0;
}

bool tbox::PositionCanSetThreshold(int32_t P) const {
  const ActuatorPosDesc* pos = Position(P);
  return pos && pos->SetThreshold;
}

bool tbox::PositionCanThresholdBoth(int32_t P) const {
  const ActuatorPosDesc* pos = Position(P);
  return pos && pos->CanAnalogThresholdBoth;
}

bool tbox::PositionCanTriggerBoth(int32_t P) const {
  const ActuatorPosDesc* pos = Position(P);
  return pos && pos->CanAnalogTriggerBoth;
}

bool tbox::PositionAllowsKind(int32_t P, int32_t PeriodKind) const {
  const ActuatorPosDesc* pos = Position(P);
  return pos && PeriodKind >= 1 && PeriodKind <= 5 && pos->AllowedPeriodKinds.test(PeriodKind);
}

bool tbox::PositionAccepts(const tActuator& Description, int32_t P) const {
  const ActuatorPosDesc* pos = Position(P);
  if (!pos) return false;
  if (pos->GroupIndex != Description.GroupIndex && !(pos->GroupIndex == 1 && Description.GroupIndex == 0)) return false;
  const uint8_t type = Description.Type;
  if (type >= ConversionKindCount || !pos->HasKind(type)) return false;
  if (!pos->Kinds[type].test(Description.Kind)) return false;
  // A width of 0 fits nowhere.
  if ((type == 0 || type == 4) &&
      (Description.Bits < 1 || Description.Bits > 8 || (pos->BitMask >> (Description.Bits - 1) & 1) == 0))
    return false;
  if (Description.MeasuringModes) {
    for (int32_t i = 0; i < Description.MeasuringModes->Count(); ++i) {
      const std::string& mode = Description.MeasuringModes->Get(i);
      if (std::none_of(pos->AllowedConversionTypes.begin(), pos->AllowedConversionTypes.end(),
                       [&](const std::string& allowed) { return SameWord(allowed, mode); }))
        return false;
    }
  }
  return true;
}

bool tbox::AcceptsSensor(const tActuator& Description) const { return CountAcceptingPositions(Description) > 0; }

int32_t tbox::CountAcceptingPositions(const tActuator& Description) const {
  int32_t count = 0;
  for (int32_t p = 1; p <= PositionCount; ++p)
    if (PositionAccepts(Description, p)) ++count;
  return count;
}

bool tbox::CanConnectAt(const tActuator& Description, int32_t P) const {
  if (!PositionAccepts(Description, P)) return false;
  const ActuatorPosDesc& pos = Positions[P - 1];
  if (!pos.MultiBit || !IsBitKind(Description.Type)) return true;
  const uint8_t t = Description.Type >= 6 ? 4 : Description.Type;
  const int32_t b = Description.Bits;
  const int32_t g = GroupStartBit(true, pos.Digital, Description.Bits);
  const int32_t last = g + b - 1;
  for (int32_t q = 1; q <= PositionCount; ++q) {
    if (q == P) continue;
    const ActuatorPosDesc& other = Positions[q - 1];
    if (!other.HasKind(t) || !other.Window) continue;
    const tActuator* d = other.Window->Description();
    if (!d) continue;
    if (other.Digital >= 1 && other.Digital <= 32 && other.Digital >= g && other.Digital <= last) return false;
    if (other.MultiBit && IsBitKind(d->Type)) {
      const int32_t first = GroupStartBit(true, other.Digital, d->Bits);
      if (first <= last && first + d->Bits - 1 >= g) return false;
    }
  }
  return true;
}

void tbox::UpdatePositionValue(int32_t P, bool Show) {
  ActuatorPosDesc* pos = Position(P);
  if (!pos || !pos->Window) return;
  TPositionWindowLink& window = *pos->Window;
  const tActuator* d = window.Description();
  if (!d) return;
  const bool standBy = PositionCanStandBy(P);
  if (!standBy && !InterfaceStarted()) return;
  Show = Show && standBy;
  TBoard& b = *board;
  const uint8_t kind = window.EffectiveKind();
  switch (kind) {
    case 0:
      if (window.UseAs() == 2) {
        window.SetRaw(b.GetMeasuredOneBit(pos->analog) ? 1 : 0, 0, Show);
      } else {
        const int32_t first = GroupStartBit(pos->MultiBit, pos->Digital, d->Bits);
        window.SetRaw(ReadBits(first, d->Bits, [&](uint8_t bit) { return b.GetMeasuredBit(bit); }), 0, Show);
      }
      break;
    case 1: {
      double value;
      if (window.UseAs() == 3) {
        value = b.GetMeasuredFrequency(pos->analog);
        static constexpr double kDivisors[] = {1.0, 1000.0, 1000000.0};
        if (!std::isnan(value) && window.FrequencyUnit() < 3) value /= kDivisors[window.FrequencyUnit()];
        window.SetValue(value, Show, false);
      } else if (window.UseAs() == 4) {
        value = b.GetMeasuredPeriod(pos->analog);
        if (!std::isnan(value)) value *= ColumnTimeUnitFactor(window.PeriodUnit());
        window.SetValue(value, Show, false);
      } else {
        value = b.GetMeasuredValue(pos->analog);
        window.SetValue(value, Show, true);
      }
      pos->LastValue = value;
      break;
    }
    case 2:
      window.SetRaw(Low32(b.GetCounter(pos->counter)), 0, Show);
      break;
    case 3:
      window.SetRaw(Low32(b.GetStepCounter(pos->stepcounter)), 0, Show);
      break;
    case 4: {
      const int32_t first = GroupStartBit(pos->MultiBit, pos->Digital, d->Bits);
      const int32_t bits = ReadBits(first, d->Bits, [&](uint8_t bit) { return b.GetMeasuredOutBit(bit); });
      uint8_t power = 0;
      if (pos->SliderAction == 0 && pos->SliderNum <= 0xFF) {
        const double volts = RoundHalfEven(b.GetMeasuredOutVolt(static_cast<uint8_t>(pos->SliderNum)));
        power = std::isnan(volts) || volts <= 0.0 ? 0 : volts >= 255.0 ? 255 : static_cast<uint8_t>(volts);
      }
      window.SetRaw(bits, power, Show);
      break;
    }
    case 6:
    case 7:
    case 8:
    case 9:
      window.SetRaw(pos->StepCount, 0, Show);
      break;
    default:
      break;
  }
  if (kind != 1 && pos->VoltsX != -1) pos->LastValue = b.GetMeasuredValue(pos->analog);
}

void tbox::UpdateAllInputs() {
  for (int32_t p = 1; p <= PositionCount; ++p) UpdatePositionValue(p, true);
}

void tbox::WriteDescription(tConfigFileBase& File, const std::string& Prefix) const {
  File.BeginSection(Prefix + "Description", -1);
  File.WriteByte("Positions", PositionCount);
  if (PosNameIndex != -1) File.WriteInteger("PosNameIndex", PosNameIndex);
  File.WriteByte("DigitalInputs", DigitalInputs);
  File.WriteByte("DigitalOutputs", DigitalOutputs);
  File.WriteByte("AnalogInputs", AnalogInputs);
  File.WriteByte("AnalogOutputs", AnalogOutputs);
  File.WriteByte("CounterInputs", CounterInputs);
  File.WriteByte("StepCounterInputs", StepCounterInputs);
  File.EndSection();
  for (int32_t i = 1; i <= PositionCount; ++i) {
    const ActuatorPosDesc& pos = Positions[i - 1];
    File.BeginSection(Prefix + "Position" + std::to_string(i), -1);
    if (PosNameIndex == -1) File.WriteString("Name", pos.Name);
    File.WriteString("Type", pos.IsInput ? "INPUT" : "OUTPUT");

    auto writeSet = [&](const TKindSet& Set, const char* Count, const char* Item) {
      int32_t n = 0;
      for (int32_t k = 0; k < 256; ++k)
        if (Set.test(k)) File.WriteInteger(Item + std::to_string(++n), k);
      File.WriteInteger(Count, n);
    };
    const TKindSet* last = nullptr;
    bool differ = false;
    for (uint8_t t = 0; t < ConversionKindCount; ++t) {
      if (pos.Kinds[t].none()) continue;
      if (last && *last != pos.Kinds[t]) differ = true;
      if (t <= 9) last = &pos.Kinds[t];
    }
    if (!differ && last) {
      writeSet(*last, "Kinds", "Kind");
    } else {
      // Kinds 6..9 (and 0 with 4, 1 with 5) share their keys: each key set is written once.
      std::vector<const char*> written;
      for (uint8_t t = 0; t < ConversionKindCount; ++t) {
        if (!pos.HasKind(t) || std::find(written.begin(), written.end(), kKindKeys[t].Count) != written.end())
          continue;
        written.push_back(kKindKeys[t].Count);
        writeSet(pos.Kinds[t], kKindKeys[t].Count, kKindKeys[t].Item);
      }
    }

    if (pos.HasKind(1) || pos.HasKind(5)) File.WriteByte("analog", pos.analog);
    if (pos.HasKind(0) || pos.HasKind(4) || pos.HasKind(6) || pos.HasKind(7) || pos.HasKind(8) || pos.HasKind(9)) {
      File.WriteByte("Digital", pos.Digital);
      if (pos.MultiBit) File.WriteByte("MultiBits", pos.BitMask);
      if (pos.HasKind(6) || pos.HasKind(7) || pos.HasKind(8) || pos.HasKind(9)) File.WriteInteger("Stepmotors", 1);
    }
    if (pos.HasKind(2)) File.WriteByte("counter", pos.counter);
    if (pos.HasKind(3)) File.WriteByte("stepcounter", pos.stepcounter);
    File.EndSection();
  }
}

int32_t PositionMatchScore(const ActuatorPosDesc& A, const ActuatorPosDesc& B) {
  if (A.IsInput != B.IsInput) return 5;
  bool matched = false, mismatched = false, aOnly = false, bOnly = false, shared = false;
  for (uint8_t t = 0; t < ConversionKindCount; ++t) {
    const bool inA = A.HasKind(t), inB = B.HasKind(t);
    if (inA && inB && (A.Kinds[t] & B.Kinds[t]).any()) {
      shared = true;
      bool same;
      switch (t) {
        case 1:
        case 5: same = A.analog == B.analog; break;
        case 2: same = A.counter == B.counter; break;
        case 3: same = A.stepcounter == B.stepcounter; break;
        case 10: continue;
        default:
          same = A.Digital == B.Digital && (A.BitMask & ~B.BitMask) == 0 && (!A.MultiBit || B.MultiBit);
          break;
      }
      (same ? matched : mismatched) = true;
    } else if (inA) {
      aOnly = true;
    } else if (inB) {
      bOnly = true;
    }
  }
  if (!matched) return shared ? 4 : 5;
  if (mismatched) return 3;
  if (aOnly && !bOnly) return 2;
  if (bOnly && !aOnly) return 1;
  return aOnly && bOnly ? 3 : 0;
}

int32_t FindBestPosition(const ActuatorPosDesc& A, const TPositions& Positions, int32_t Count) {
  int32_t best = 5, choice = 1;
  const int32_t last = std::min(Count, MaxPositions);
  for (int32_t i = 1; i <= last && best > 0; ++i) {
    const ActuatorPosDesc& pos = Positions[i - 1];
    const int32_t score = pos.Window ? 5 : PositionMatchScore(A, pos);
    if (score < best) {
      best = score;
      choice = i;
    }
  }
  return best == 5 ? 0 : choice;
}
