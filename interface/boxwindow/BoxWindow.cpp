/*
 * Builds and runs the window of an interface box, with sensor and actuator windows placed at the
 * box's positions or waiting on a shelf of slots. CreateBoxWindow constructs it: the box
 * description is loaded first, then Build reads the activity file, where ReadStored fills a table
 * of entries that ReadConnection uses to put windows at positions, and Relayout connects them.
 * children_ owns the windows, Slots owns the loaded descriptions, and each box position holds a
 * plain pointer to its window, so FreeWindow must clear such pointers before a window goes. Later
 * changes arrive as messages in WndProc. Positions and slots are numbered from 1, while their
 * arrays start at 0.
 */
#include "interface/boxwindow/BoxWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/activity/Activity.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/BinaryRecords.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/settings/ConfigFileObj.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "interface/boxwindow/BoxMessages.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "interface/services/InterfaceServices.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Serves as the default when reading a float key, so that an absent key can be told from any
// number a file may hold, zero included.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// What an optional text key answers when it is absent.
const std::string kAbsentText = "#$%%%^&^%";
constexpr uint32_t MbYesNo = 0x04, MbIconError = 0x10, MbIconQuestion = 0x20;
constexpr int IdYes = 6;
// A window count from the file makes at most this many windows.
constexpr int32_t MaxWindowsPerSlot = 32;

std::string Numbered(const char* Key, int32_t N) { return Key + std::to_string(N); }

// A flag that a file may hold as an integer or, written by the activity writer, as a boolean.
int32_t ReadFlag(tConfigFileBase& F, const std::string& Section, const std::string& Key, int32_t Default) {
  try {
    return F.ReadInteger(Section, Key, Default);
  } catch (const Exception&) {
    // Reached when the integer read throws. The same key is read again as a boolean and turned
    // into 1 or 0, so callers can compare with numbers either way.
    return F.ReadBool(Section, Key, Default != 0) ? 1 : 0;
  }
}

// Bits 0 to 3 of ChannelKinds mark input kinds here, and HasOutputPosition tests bits 4 to 9. A
// position with 0x11 counts for both. Build uses the two answers to decide which slot ranges
// exist.
bool HasInputPosition(const tbox& B) {
  for (int32_t p = 1; p <= B.PositionCount; ++p)
    if ((B.Positions[p - 1].ChannelKinds & 0x0Fu) != 0) return true;
  return false;
}
bool HasOutputPosition(const tbox& B) {
  for (int32_t p = 1; p <= B.PositionCount; ++p)
    if ((B.Positions[p - 1].ChannelKinds & 0x3F0u) != 0) return true;
  return false;
}

}  // namespace

// A stored sensor or actuator of the activity: the slot it went to, or the global list's
// description of a further part, and how many windows it still wants.
struct TBoxWindow::TStoredEntry {
  // Not owned: it points into Slots or into the global sensor list, so an entry must not outlive
  // either.
  tActuator* Description = nullptr;
  int32_t Slot = 0;  // 0: a further part, without slot
  // ReadConnection takes one off for each window it places; Build makes shelf windows for what is
  // left.
  int32_t Windows = 0;
};

// The destructor does not run for a constructor that throws, so the catch block does the same
// teardown by hand before passing the exception on. An EAbort from here becomes a null result in
// CreateBoxWindow.
TBoxWindow::TBoxWindow(TCEWindowObject* AParent, const std::string& BoxFileName, const std::string& ActivityFileName,
                       int32_t AWidth, const std::string& Prefix, bool AskRetry, bool DescriptionOnly, bool UseDriver)
    : TCEWindowObject(AParent) {
  DriverFlagCell.reset();
  SetSensorLoadError(0);
  Changed = true;
  try {
    TCall call(*this);
    box = LoadBoxDescription(BoxFileName, Prefix, AskRetry, DescriptionOnly, UseDriver);
    if (!box) throw EAbort();
    Build(ActivityFileName, AWidth);
  } catch (...) {
    destroying_ = true;
    Teardown();
    throw;
  }
}

TBoxWindow::~TBoxWindow() {
  destroying_ = true;
  Teardown();
}

// The order matters: windows refer to descriptions in Slots, and FreeWindow still looks into the
// box's positions. So windows go first, then the descriptions, then the box. The callers set
// destroying_ beforehand, which makes FreeWindow destroy windows at once instead of parking them.
void TBoxWindow::Teardown() {
  // Plain position windows first, then every other child; their descriptions outlive them.
  if (box) {
    for (int32_t p = 1; p <= box->PositionCount; ++p) {
      tactuatorwindow* w = WindowRecordedAt(p);
      if (w && !w->IsPlaceholder()) FreeWindow(*w);
    }
  }
  while (!children_.empty()) FreeWindow(*children_.front());
  // Windows freed earlier but still parked here must also go before the descriptions are deleted
  // below.
  freed_.clear();
  adopted_.clear();
  // These pointers were released from their unique_ptr in ReadStored, so this loop is where their
  // ownership ends.
  for (int32_t k = 1; k <= SensorSlots + ActuatorSlots && k <= MaxSlots; ++k) {
    delete Slots[k - 1];
    Slots[k - 1] = nullptr;
  }
  SlotPlaceholders.fill(nullptr);
  box.reset();
  DriverFlagCell.reset();
}

// Destroys the windows that FreeWindow parked during the call. During teardown this is left to
// Teardown, which empties the list at its own point in the order.
void TBoxWindow::EndCall() {
  if (!destroying_) freed_.clear();
}

// Ownership passes to children_. The returned pointer is only a reference to the window and is
// good until FreeWindow removes it.
tactuatorwindow* TBoxWindow::Adopt(std::unique_ptr<tactuatorwindow> W) {
  children_.push_back(std::move(W));
  ChildrenChanged();
  return children_.back().get();
}

// Removes a child and every reference this object holds to it: box positions, slot placeholders
// and the home place of other children. A window that is not in children_ is ignored, so a
// repeated request does nothing.
void TBoxWindow::FreeWindow(tactuatorwindow& W) {
  const auto at = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &W; });
  if (at == children_.end()) return;
  TCall call(*this);
  W.Release();
  // Nothing keeps the window after this.
  if (box)
    for (::ActuatorPosDesc& pos : box->Positions)
      if (pos.Window == static_cast<TPositionWindowLink*>(&W)) pos.Window = nullptr;
  for (TEmptySensorPlace*& place : SlotPlaceholders)
    if (place == &W) place = nullptr;
  for (const auto& c : children_)
    if (c->HomePlace == &W) c->HomePlace = nullptr;
  // Release runs the window's own code, which may change children_, so the earlier iterator cannot
  // be relied on. Searching again also covers the case that the window has already been removed.
  const auto again = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &W; });
  if (again == children_.end()) return;
  std::unique_ptr<tactuatorwindow> owned = std::move(*again);
  children_.erase(again);
  W.Hide();
  // During teardown the local unique_ptr destroys the window on return. Otherwise it moves to
  // freed_, so that code of this window still on the call stack keeps a live object until EndCall.
  if (destroying_) return;
  freed_.push_back(std::move(owned));
  ChildrenChanged();
}

tactuatorwindow* TBoxWindow::ChildOfHandle(platform::HWND Handle) const {
  // Without this test, a zero handle would match the first child whose own handle is still zero.
  if (Handle == 0) return nullptr;
  for (const auto& c : children_)
    if (c->Handle() == Handle) return c.get();
  return nullptr;
}

TBoard* TBoxWindow::Board() const { return box ? box->board.get() : nullptr; }

::ActuatorPosDesc* TBoxWindow::Pos(int32_t P) const { return box ? box->Position(P) : nullptr; }

tactuatorwindow* TBoxWindow::WindowRecordedAt(int32_t P) const {
  const ::ActuatorPosDesc* pos = Pos(P);
  return pos && pos->Window ? static_cast<tactuatorwindow*>(pos->Window) : nullptr;
}

// Unlike WindowRecordedAt, this also answers null for a window that has no description.
tactuatorwindow* TBoxWindow::DescribedWindowAt(int32_t P) const {
  tactuatorwindow* w = WindowRecordedAt(P);
  return w && w->GetDescription() ? w : nullptr;
}

// The steps depend on each other: slot counts size the entry table and the layout, descriptions
// are read before connections, and placeholders must exist before windows that name them as home
// place. Without an activity file, only the empty places are made.
void TBoxWindow::Build(const std::string& ActivityFileName, int32_t AWidth) {
  const bool inputs = HasInputPosition(*box);
  const bool outputs = HasOutputPosition(*box);
  // Sensor slots come first and actuator slots follow. With both kinds, sensors have slots 1 to 16
  // and actuators 17 to 32; with outputs only, actuators start at slot 1.
  SensorSlots = inputs ? 16 : 0;
  ActuatorSlots = outputs ? 16 : 0;
  const int32_t top = TopBarHeight();
  SetBounds(3, top, AWidth, std::max(0, MainClientHeight() - top - BottomBarHeight()));

  std::unique_ptr<tConfigFileBase> file;
  bool binary = false;
  // One extra element, because entries are indexed from 1 and index 0 stands for no entry.
  std::vector<TStoredEntry> entries(static_cast<size_t>(SensorSlots + ActuatorSlots + 1));
  if (!ActivityFileName.empty()) {
    binary = IsBinaryConfigFileName(ActivityFileName);
    if (binary)
      file = std::make_unique<tBinaryConfigFile>(ActivityFileName, false);
    else
      file = std::make_unique<TConfigFileObj>(ActivityFileName, false);
    tConfigFileBase& f = *file;
    if (outputs) HideActuatorsFlag = f.ReadBool("BoxWindow", "HideActuators", false);
    if (TBoard* board = Board(); board && f.ReadInteger("Aliases", "Number", 0) != 0) {
      const std::pair<const char*, TAliasTable*> tables[] = {{"din", &board->DigitalInAlias},
                                                             {"dout", &board->DigitalOutAlias},
                                                             {"ain", &board->AnalogInAlias},
                                                             {"aout", &board->AnalogOutAlias},
                                                             {"cnt", &board->CounterAlias}};
      // A missing alias key defaults to its own number, so that channel maps to itself.
      for (int32_t k = 1; k <= 16; ++k)
        for (const auto& [prefix, table] : tables)
          (*table)[static_cast<size_t>(k - 1)] = static_cast<uint8_t>(f.ReadInteger("Aliases", Numbered(prefix, k), k));
    }
    if (inputs) ReadStored(f, binary, true, entries);
    if (outputs) ReadStored(f, binary, false, entries);
  }

  LayoutSlotPlaces(AWidth, Height());
  for (int32_t k = 1; k <= SensorSlots + ActuatorSlots; ++k) {
    const TPoint32 place = SlotPlaces[k - 1];
    SlotPlaceholders[k - 1] = k <= SensorSlots
                                  ? TEmptySensorPlace::Create(*this, place.x, place.y, static_cast<uint8_t>(k))
                                  : TEmptyActuatorPlace::Create(*this, place.x, place.y, static_cast<uint8_t>(k));
  }

  if (file) {
    tConfigFileBase& f = *file;
    const int32_t adHoc = f.ReadInteger("Description", "AdHocVersion", 0);
    // Sections past the box's positions would name records it does not have.
    const int32_t count =
        std::min<int32_t>(static_cast<uint8_t>(f.ReadInteger("BoxWindow", "MaxConPos", box->PositionCount)),
                          box->PositionCount);
    // Connections come before the shelf loop because they use up the window count. An entry that
    // wants 3 windows and has 2 connections leaves 1 to be made on the shelf.
    for (int32_t p = 1; p <= count; ++p) ReadConnection(f, binary, adHoc, p, entries);
    for (const TStoredEntry& e : entries) {
      // A further part of a multi-connector sensor waits on no shelf.
      if (!e.Description || e.Slot == 0) continue;
      for (int32_t i = 0; i < e.Windows; ++i)
        tactuatorwindow::CreateEmpty(*this, e.Description, true, SlotPlaceholders[e.Slot - 1]);
    }
    file.reset();
  }
  // ReadConnection has only recorded its windows at their positions; the reseating inside Relayout
  // makes the actual connections.
  Relayout();
}

// Loads the sensors or actuators listed in the file. Entries are indexed by the number in the
// file, because the Connect sections refer to that number, while slots are handed out without
// gaps. With 16 sensor slots, if actuator 2 is a further part, actuator 3 has entry 19 but slot
// 18.
void TBoxWindow::ReadStored(tConfigFileBase& F, bool Binary, bool Sensors, std::vector<TStoredEntry>& Entries) {
  (void)Binary;
  const int32_t base = Sensors ? 0 : SensorSlots;
  const int32_t limit = Sensors ? SensorSlots : ActuatorSlots;
  const int32_t n = std::min<int32_t>(Sensors ? F.ReadByte("BoxWindow", "Sensors", 0)
                                              : static_cast<uint8_t>(F.ReadInteger("BoxWindow", "Actuators", 0)),
                                      limit);
  int32_t kept = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const std::string name = F.ReadString("BoxWindow", Numbered(Sensors ? "Sensor" : "Actuator", k), "");
    std::unique_ptr<tActuator> d;
    if (!name.starts_with("/")) {
      // Library descriptions only: "*" and an identifier.
      d = LoadSensorDescription("", name, Sensors);
      if (!d) MessageBox(Handle(), LstrFmt(Sensors ? 578 : 577, name), Lstr(225), MbIconError);
    } else {
      // A leading slash marks a description held in the activity file itself, so that file's name
      // is passed along as the place to load from.
      d = LoadSensorDescription(name, F.GetFileName(), Sensors);
      if (!d) MessageBox(Handle(), LstrFmt(Sensors ? 580 : 579, name), Lstr(225), MbIconError);
    }
    TStoredEntry& e = Entries[static_cast<size_t>(base + k)];
    // A description that failed to load also takes a slot, which stays null. Its entry has no
    // description, so a later connection to it stops the building in ReadConnection.
    if (!d || d->GroupIndex < 2) {
      ++kept;
      e.Slot = base + kept;
      if (d) {
        e.Windows = std::clamp(F.ReadInteger("BoxWindow", Numbered(Sensors ? "NumberS" : "NumberA", k), 1), 0,
                               MaxWindowsPerSlot);
        e.Description = d.get();
      }
      Slots[static_cast<size_t>(e.Slot - 1)] = d.release();
    } else {
      // Drops the first character of the file name to get the identifier to look up. The
      // description just loaded is then discarded, since the entry uses the one in the global list
      // and takes no slot.
      const std::string id = d->FileName.size() > 1 ? d->FileName.substr(1) : std::string();
      d.reset();
      const int32_t index = FindSensorByName(GlobalSensors(), id);
      e.Description = index > 0 ? GlobalSensors()->Sensor(index - 1) : nullptr;
      e.Slot = 0;
    }
  }
}

// Restores the window at position P from its Connect section. The window is created with its
// description's defaults, overwritten with the stored values, and recorded at the position. A
// section that names no usable sensor or actuator is skipped.
void TBoxWindow::ReadConnection(tConfigFileBase& F, bool Binary, int32_t AdHoc, int32_t P,
                                std::vector<TStoredEntry>& Entries) {
  const std::string section = Numbered("Connect", P);
  int32_t entry = 0;
  const int32_t s = F.ReadInteger(section, "Sensor", 0);
  // A positive Sensor number wins and Actuator is then not read, even if the sensor number is
  // beyond the slots. With 16 sensor slots, Actuator 2 gives entry 18.
  if (s > 0) {
    if (s <= SensorSlots) entry = s;
  } else {
    const int32_t a = F.ReadInteger(section, "Actuator", 0);
    if (a > 0 && a <= ActuatorSlots) entry = SensorSlots + a;
  }
  if (entry == 0) return;
  TStoredEntry& e = Entries[static_cast<size_t>(entry)];
  tActuator* d = e.Description;
  // A connection to a description that could not be loaded abandons the whole window: the error
  // code is set and EAbort travels through the constructor to CreateBoxWindow.
  if (!d) {
    SetSensorLoadError(7);
    throw EAbort();
  }
  const ::ActuatorPosDesc& pos = box->Positions[static_cast<size_t>(P - 1)];
  const bool extra = e.Slot == 0;
  tactuatorwindow& w = *tactuatorwindow::Create(
      *this, d, !extra && ReadFlag(F, section, "Fix", 1) == 0, false, extra ? nullptr : SlotPlaceholders[e.Slot - 1],
      PictureOrigin.x + pos.x - 23, PictureOrigin.y + pos.y - 17, P);
  box->Positions[static_cast<size_t>(P - 1)].Window = &w;

  // Threshold, direction, use-as mode.
  const double v = F.ReadFloat(section, "Threshold", NaN);
  // For types 2 and 3 a text file holds a percentage, which is converted to volts; a binary file
  // holds the value as used. When Threshold is absent, K6Threshold is tried, and after that the
  // new window's own threshold stands.
  double threshold;
  if (!std::isnan(v))
    threshold = !Binary && (d->Type == 2 || d->Type == 3)
                    ? PercentToVolts(F.ReadFloat(section, "Threshold", 50.0), static_cast<uint16_t>(d->SensitidvityIndex))
                    : F.ReadFloat(section, "Threshold", w.Threshold);
  else
    threshold = F.ReadFloat(section, "K6Threshold", w.Threshold);
  // A type 2 threshold outside the input's voltage range is replaced by the 50 percent point.
  // Values exactly on either limit are kept.
  if (d->Type == 2) {
    const TVoltageRange range = InputVoltageRange(d->SensitidvityIndex);
    if (threshold < range.Low || threshold > range.High)
      threshold = PercentToVolts(50.0, static_cast<uint16_t>(d->SensitidvityIndex));
  }
  w.Threshold = threshold;
  // Text files turn 0 into 1, keep 3, and make anything else 2, including an absent key through
  // the 9999 default. Binary files change only 0, to 1, and otherwise keep the stored byte.
  if (!Binary) {
    const int32_t up = F.ReadInteger(section, "ThresholdUp", 9999);
    w.ThresholdUp = up == 0 ? 1 : up == 3 ? 3 : 2;
  } else {
    const uint8_t up = static_cast<uint8_t>(F.ReadInteger(section, "ThresholdUp", 2));
    w.ThresholdUp = up == 0 ? 1 : up;
  }
  uint8_t useAs = 1;
  // A set counter flag means mode 1 whatever UseAs says. Otherwise UseAs decides, and a value
  // above 4 falls back to 0.
  if (ReadFlag(F, section, "UseAsCOunter", 0) != 1) {
    useAs = static_cast<uint8_t>(F.ReadInteger(section, "UseAs", 0));
    if (useAs > 4) useAs = 0;
  }
  w.SetUseAs(useAs);
  w.UpdateHint();
  w.UpdateColors();

  // The Set flags in this and the next two blocks record that the file had the key, so a stored
  // value can be told from a default.
  if (const double m = F.ReadFloat(section, "MaxForCounter", NaN); !std::isnan(m)) {
    w.MaxForCounter = m;
    w.MaxForCounterSet = true;
  }
  if (std::string t = F.ReadString(section, "CounterQuantity", kAbsentText); t != kAbsentText) {
    w.CounterQuantity = std::move(t);
    w.CounterQuantitySet = true;
  }
  if (std::string t = F.ReadString(section, "CounterUnit", kAbsentText); t != kAbsentText) {
    w.CounterUnit = std::move(t);
    w.CounterUnitSet = true;
  }
  w.Decimals = F.ReadByte(section, "Decimals", 0);
  w.EventCal = F.ReadInteger(section, "EventCal", 1);
  w.EventCalEquals = F.ReadFloat(section, "EventCalEquals", 1.0);
  w.Shift = F.ReadFloat(section, "Shift", 0.0);
  w.EventCalPeriod = F.ReadInteger(section, "EventCalPeriod", 0);
  w.UpdateEventCalibration();
  w.MinForFrequency = F.ReadFloat(section, "MinForFrequency", 0.0);
  w.MaxForFrequency = F.ReadFloat(section, "MaxForFrequency", 1000.0);
  w.MinForPeriod = F.ReadFloat(section, "MinForPeriod", 0.0);
  int32_t c = F.ReadInteger(section, "CurrentCalibrationIndex", 0);
  // Renumbers the index for this one description in files with AdHocVersion below 1: 0 and 1
  // become 4, 2 becomes 1, and 5 becomes 4. It must come before the range check that follows.
  if (d->FileName == "*1EFB438DAA" && AdHoc < 1) c = c == 0 || c == 1 ? 4 : c - 1;
  // A calibration the description does not have is the main one.
  w.CalibrationIndex = c >= 0 && c <= d->NumCalibrations ? c : 0;
  // ExtraShiftX decides for the group: without it, the other two shift keys are not read.
  if (const double x = F.ReadFloat(section, "ExtraShiftX", NaN); !std::isnan(x)) {
    w.ExtraShiftSet = true;
    w.ExtraShiftX = x;
    w.ExtraShiftY = F.ReadFloat(section, "ExtraShiftY", 0.0);
    w.ZeroShift = F.ReadFloat(section, "ExtraShiftDY", 0.0);
  }
  w.MaxForPeriod = F.ReadFloat(section, "MaxForPeriod", 10.0);
  w.FrequencyDecimals = F.ReadByte(section, "FrequencyDecimals", 2);
  w.SetFrequencyUnit(F.ReadByte(section, "FrequencyUnit", 0));
  w.FrequencyQuantity = F.ReadString(section, "FrequencyQuantity", LstrByName("FrequencyQuantity"));
  w.DigitalQuantity = F.ReadString(section, "DigitalQuantity", LstrByName("DigitalQuantity"));
  w.PeriodDecimals = F.ReadByte(section, "PeriodDecimals", 2);
  w.SetPeriodUnit(F.ReadByte(section, "PeriodUnit", 3));
  w.PeriodQuantity = F.ReadString(section, "PeriodQuantity", LstrByName("PeriodQuantity"));
  w.LastPeriodThresholdDir = F.ReadByte(section, "LastPeriodThresholdDir", 0);
  w.OnValue = F.ReadString(section, "sOnValue", SensorLibraryTextOr("DigitalStateName", 1, "1"));
  w.OffValue = F.ReadString(section, "OffValue", SensorLibraryTextOr("DigitalStateName", 0, "0"));
  w.UpdateHint();
  if (e.Windows > 0) --e.Windows;
}

// Fills columns from the top, sensors from the left edge rightwards and actuators from the right
// edge leftwards. At a height of 200, y runs 6, 42, 78, 114, 150; the next, 186, would end at 220,
// so a new column starts 49 further on, giving five places per column.
void TBoxWindow::LayoutSlotPlaces(int32_t ClientWidth, int32_t ClientHeight) {
  int32_t x = 3, y = 6;
  for (int32_t k = 1; k <= SensorSlots; ++k) {
    if (y + 34 > ClientHeight) {
      x += 49;
      y = 6;
    }
    SlotPlaces[k - 1] = {x, y};
    y += 36;
  }
  x = ClientWidth - 49;
  y = 6;
  for (int32_t k = SensorSlots + 1; k <= SensorSlots + ActuatorSlots; ++k) {
    if (y + 34 > ClientHeight) {
      x -= 49;
      y = 6;
    }
    SlotPlaces[k - 1] = {x, y};
    y += 36;
  }
}

void TBoxWindow::UpdateInputs() {
  if (!box) return;
  TCall call(*this);
  box->UpdateAllInputs();
}

// LayoutShelf checks which windows have position 0, and reseating can change that, so it runs
// second.
void TBoxWindow::Relayout() {
  TCall call(*this);
  ReseatPositionWindows();
  LayoutShelf();
}

// Takes each recorded window off its position and connects it there again. Record and Position are
// cleared first and restored only on success; on failure the window is reset and the position
// stays empty.
void TBoxWindow::ReseatPositionWindows() {
  if (!box) return;
  TCall call(*this);
  for (int32_t p = 1; p <= box->PositionCount; ++p) {
    tactuatorwindow* w = WindowRecordedAt(p);
    if (!w || w->IsPlaceholder()) continue;
    box->Positions[static_cast<size_t>(p - 1)].Window = nullptr;
    w->Position = 0;
    int32_t at = p;
    if (!ConnectWindow(*w, at, false, true, false, ChangeFlag::Disconnection)) {
      w->Reset();
    } else {
      box->Positions[static_cast<size_t>(p - 1)].Window = w;
      w->SetPosition(p);
    }
  }
}

void TBoxWindow::FreeSensorWindowAt(int32_t P) {
  TCall call(*this);
  if (tactuatorwindow* w = DescribedWindowAt(P)) FreeWindow(*w);
}

// Moves the board's alias entries from the channel a sensor had before to the channel of position
// P, so P must already describe the new place. D.Type selects the table, and unchanged single
// channels are left alone.
void TBoxWindow::SetChannelAlias(const tActuator& D, int32_t P, int32_t OldChannel, int32_t OldFirstBit,
                                 int32_t OldCounters) {
  TBoard* board = Board();
  const ::ActuatorPosDesc* pos = Pos(P);
  if (!board || !pos) return;
  const auto remap = [](TAliasTable& table, int32_t from, int32_t to) {
    TBoard::RemapAlias(table, static_cast<uint8_t>(from), static_cast<uint8_t>(to));
  };
  const auto bits = [&](TAliasTable& table) {
    const int32_t g = GroupStartBit(pos->MultiBit, pos->Digital, D.Bits);
    if (OldFirstBit == 0 && g == 0) return;
    // Each bit of a group moves with its offset: with 2 bits, an old start of 3 and a new start of
    // 5, 3 goes to 5 and 4 to 6.
    for (int32_t i = 0; i < D.Bits; ++i) remap(table, OldFirstBit + i, g + i);
  };
  switch (D.Type) {
    case 0:
      bits(board->DigitalInAlias);
      break;
    case 1:
      if (pos->analog != OldChannel) remap(board->AnalogInAlias, OldChannel, pos->analog);
      break;
    case 2:
      if (pos->counter != OldChannel) remap(board->CounterAlias, OldChannel, pos->counter);
      break;
    case 3:
      // Step counters share the counter table and sit after the plain counters: with 4 counter
      // inputs, step counter 1 is number 5. The old number uses the old count of counters, which
      // may differ from the present one.
      if (pos->stepcounter + box->CounterInputs != OldChannel + OldCounters)
        remap(board->CounterAlias, OldChannel + OldCounters, pos->stepcounter + box->CounterInputs);
      break;
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
      bits(board->DigitalOutAlias);
      // Two output bits belong to one slider channel, so the old channel follows from the first
      // bit: bits 1 and 2 give 1, bits 3 and 4 give 2.
      if (D.Type == 4 && D.PowerSlider && pos->SliderAction == 0)
        remap(board->AnalogOutAlias, (OldFirstBit - 1) / 2 + 1, pos->SliderNum);
      break;
    case 5:
      if (pos->analog != OldChannel) remap(board->AnalogOutAlias, OldChannel, pos->analog);
      break;
    default:
      break;
  }
}

platform::LRESULT TBoxWindow::WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) {
  TCall call(*this);
  // WParam carries a position number in the messages that use p. LParam is a window handle for
  // Connect and a record pointer for ThresholdToRaw.
  const int32_t p = static_cast<int32_t>(WParam);
  switch (Msg) {
    case BoxMessage::FreePosition:
      // Clears only the position's record; the window itself stays in children_.
      if (::ActuatorPosDesc* pos = Pos(p)) pos->Window = nullptr;
      return 0;
    case BoxMessage::LayoutShelf:
    // Despite its name, this message only lays out the shelf; windows at positions are not
    // reseated as they are in the Relayout method.
    case BoxMessage::Relayout:
      LayoutShelf();
      return 0;
    case BoxMessage::Connect: {
      tactuatorwindow* w = ChildOfHandle(static_cast<platform::HWND>(LParam));
      if (!w) return 0;
      int32_t at = p;
      return ConnectWindow(*w, at, false, true, false, ChangeFlag::Connection) ? 1 : 0;
    }
    case BoxMessage::WindowFreed:
    case BoxMessage::WindowMade:
      Changed = true;
      return 0;
    case BoxMessage::Threshold:
      if (!Pos(p)) return 0;
      if (tactuatorwindow* w = WindowRecordedAt(p)) SendThreshold(p, *w);
      // The main window is told even when no window is recorded at the position.
      platform::SendMessage(MainWindowHandle(), BoxMessage::ChannelChanged, WParam, ChangeFlag::Connection);
      return 0;
    case BoxMessage::ThresholdToRaw: {
      auto* record = reinterpret_cast<TThresholdRecord*>(LParam);
      if (!record) return 0;
      return ThresholdToRaw(p, record->Level, record->Direction) ? 1 : 0;
    }
    default: {
      bool handled = false;
      // The shelf gets the first chance at other messages; what it does not mark as handled goes
      // to the base class.
      const platform::LRESULT result = ShelfMessage(Msg, WParam, LParam, handled);
      return handled ? result : TCEWindowObject::WndProc(Msg, WParam, LParam);
    }
  }
}

// Shows the places up to the last slot in use, plus one empty place if there is no gap before it.
// With slots 1 and 2 in use, 3 is shown as well; with 1 and 3 in use, slot 2 is the free place and
// nothing is added. With none in use, the first place is shown.
void TBoxWindow::LayoutShelf() {
  if (destroying_ || BoxWindowReplacing()) return;
  const int32_t all = SensorSlots + ActuatorSlots;
  const auto inUse = [&](int32_t k) { return Slots[k - 1] && Slots[k - 1]->UseCount > 0; };
  int32_t s = 0;
  for (int32_t k = 1; k <= SensorSlots; ++k)
    if (inUse(k)) s = k;
  int32_t a = SensorSlots;
  for (int32_t k = SensorSlots + 1; k <= all; ++k)
    if (inUse(k)) a = k;
  const auto noneEmpty = [&](int32_t from, int32_t to) {
    for (int32_t k = from; k <= to; ++k)
      if (SlotPlaceholders[k - 1] && !inUse(k)) return false;
    return true;
  };
  if (s < SensorSlots && noneEmpty(1, s)) ++s;
  // Starting at SensorSlots makes the actuator range empty, which is how hiding the actuators
  // works.
  int32_t lastActuator = SensorSlots;
  if (!HideActuatorsFlag) {
    if (a < all && noneEmpty(SensorSlots + 1, a)) ++a;
    lastActuator = a;
  }
  const TActivity* activity = TActivity::Current();
  const bool pupil = activity && activity->Options.PupilLevel != 0;
  for (int32_t k = 1; k <= all; ++k) {
    TEmptySensorPlace* place = SlotPlaceholders[k - 1];
    if (!place) continue;
    bool shown = k <= s || (k > SensorSlots && k <= lastActuator);
    // A place outside the range is still shown if a window with its description has no position,
    // or is pinned while PupilLevel is not zero. This applies to hidden actuators too.
    if (!shown && Slots[k - 1]) {
      for (const auto& c : children_) {
        if (c->IsPlaceholder() || c->GetDescription() != Slots[k - 1]) continue;
        if (c->Position == 0 || (c->Pinned && pupil)) shown = true;
      }
    }
    place->SetVisible(shown);
  }
}

void TBoxWindow::SetHideActuators(bool Flag) {
  HideActuatorsFlag = Flag;
  LayoutShelf();
}

void TBoxWindow::SendActivityOptions() {
  TBoard* board = Board();
  const TActivity* activity = TActivity::Current();
  if (board && activity) board->SetActivityOptions(&activity->Options, sizeof(activity->Options));
}

// K is the slot to write and N the number used in the embedded name, so 3 gives "/3:". An empty
// slot or a file that is not a binary container writes nothing.
void TBoxWindow::WriteSlotDescription(tConfigFileBase& File, int32_t K, int32_t N) {
  const tActuator* d = SlotDescription(K);
  auto* container = dynamic_cast<tBinaryConfigFile*>(&File);
  if (d && container) d->WriteEmbedded(*container, "/" + std::to_string(N) + ":");
}

void TBoxWindow::WriteBoxDescription(tConfigFileBase& File, const std::string& Prefix) {
  if (box) box->WriteDescription(File, Prefix);
}

// Starts with each channel mapped to itself, 1 to 16, which is also the answer when there is no
// board.
TBoxAliases TBoxWindow::Aliases() const {
  TBoxAliases a;
  for (size_t i = 0; i < 16; ++i)
    a.DigitalInputs[i] = a.DigitalOutputs[i] = a.AnalogInputs[i] = a.AnalogOutputs[i] = a.Counters[i] =
        static_cast<uint8_t>(i + 1);
  if (const TBoard* b = Board()) {
    a.DigitalInputs = b->DigitalInAlias;
    a.DigitalOutputs = b->DigitalOutAlias;
    a.AnalogInputs = b->AnalogInAlias;
    a.AnalogOutputs = b->AnalogOutAlias;
    a.Counters = b->CounterAlias;
  }
  return a;
}

// Without a board there is nothing to reconnect and the result is true. A nonzero result from
// Initialise counts as failure and unloads the driver again; windows are reseated only after
// success.
bool TBoxWindow::ReconnectInterface() {
  TBoard* board = Board();
  if (!board) return true;
  TCall call(*this);
  bool result = board->ReloadDriver(DriverFlagCell.get());
  if (result) {
    if (board->HasDriver && board->Initialise(ProgramSettings().LocalSettingsFile, nullptr) != 0) {
      result = false;
      board->UnloadDriver();
    }
    SendActivityOptions();
  }
  if (result) ReseatPositionWindows();
  return result;
}

void TBoxWindow::ReleaseInterface() {
  if (TBoard* board = Board()) board->ReleaseDriver(DriverFlagCell);
}

// Only EAbort becomes a null result; other exceptions reach the caller. The width is 6 less than
// the main window's because Build places the window at x = 3, leaving 3 on each side.
std::unique_ptr<TBoxWindow> CreateBoxWindow(TCEWindowObject* AParent, const std::string& BoxFileName,
                                            const std::string& ActivityFileName, const std::string& Prefix,
                                            bool AskRetry, bool DescriptionOnly, bool UseDriver) {
  try {
    return std::make_unique<TBoxWindow>(AParent, BoxFileName, ActivityFileName, MainClientWidth() - 6, Prefix,
                                        AskRetry, DescriptionOnly, UseDriver);
  } catch (const EAbort&) {
    return nullptr;
  }
}

// Null when there is no current activity or when its box window is of another class.
TBoxWindow* ActivityBoxWindowOfCurrent() {
  TActivity* activity = TActivity::Current();
  return activity ? dynamic_cast<TBoxWindow*>(activity->ActivityBoxWindow()) : nullptr;
}

void AddBoxWindowServices(TInterfaceServices& Services) {
  // The window is looked up on each call, so the service follows a change of activity. True means
  // that a box exists; the board handed back may still be null.
  Services.ActivityBoard = [](TBoard*& Board) {
    TBoxWindow* w = ActivityBoxWindowOfCurrent();
    if (!w || !w->box) return false;
    Board = w->Board();
    return true;
  };
}

// The identity test comes first, so a description without a file name does not differ from itself.
// A null or unnamed A otherwise counts as different, and names are compared without regard to
// case.
bool IsOtherSensor(const tActuator* A, const tActuator& B) {
  if (A == &B) return false;
  if (!A || A->FileName.empty()) return true;
  return CompareTextIgnoreCase(A->FileName, B.FileName) != 0;
}
