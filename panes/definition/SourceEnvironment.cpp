#include "panes/definition/SourceEnvironment.h"

#include "data/measurement/ChanDescription.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TabDiagColl.h"
#include "document/activity/Activity.h"
#include "document/current/BoxWindowServices.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/text/LanguageFile.h"
#include "data/measurement/MeasureColl.h"
#include "shell/documents/model/ChannelInformation.h"
#include "shell/mainwindow/MainWindowU.h"

namespace {

TActivityBoxWindow* Box() {
  TActivity* activity = TActivity::Current();
  return activity ? activity->ActivityBoxWindow() : nullptr;
}

std::unique_ptr<TChanDescription> Plain(uint8_t Kind) {
  return std::make_unique<TChanDescription>(Kind, 0, "", nullptr);
}

}  // namespace

std::string TProgramSourceEnvironment::SourceText(const TChanDescription* S, bool BrokenLink) const {
  if (!S) return "????";
  switch (S->Kind) {
    case ChanKind::Sensor:
      if (S->Number == 0) return Lstr(609);
      return Box() ? ChannelName(S->Number) : "???";
    case ChanKind::NamedChannel:
      return S->Name.empty() ? LstrByName("NewVariable") : LstrByName("VariableColumn") + " " + S->Name;
    case ChanKind::Formula:
      return Lstr(818);
    case ChanKind::ValueList:
      return Lstr(819);
    case ChanKind::Manual:
      return Lstr(906);
    case ChanKind::TableFormula:
      return Lstr(BrokenLink && !S->SourceObject ? 938 : 936) + " " + S->Name;
    case ChanKind::TableValues:
      return Lstr(BrokenLink && !S->SourceObject ? 1090 : 1091) + " " + S->Name;
    case ChanKind::RowNumber:
      return Lstr(529);
    case ChanKind::Sequence:
      return LstrByName("equidistant");
    case ChanKind::TimeInterval:
      return LstrByName("IntervalChanName");
    default:
      return "";
  }
}

int32_t TProgramSourceEnvironment::PositionCount() const { return Box() ? Box()->PositionCount() : 0; }

bool TProgramSourceEnvironment::IsConnected(int32_t Position) const {
  return Box() && Box()->IsConnected(Position, false);
}

std::string TProgramSourceEnvironment::ChannelName(int32_t Position) const {
  return Box() && Position >= 0 && Position <= 255 ? Box()->ChannelName(static_cast<uint8_t>(Position)) : "";
}

std::string TProgramSourceEnvironment::PositionName(int32_t Position) const {
  return Box() && Position >= 0 && Position <= 255 ? Box()->PositionLabel(static_cast<uint8_t>(Position)) : "";
}

int32_t TProgramSourceEnvironment::ChannelIndexByName(const std::string& Name) const {
  if (TMainWindow* main = MainWindow()) return main->ChannelIndexByName(Name);
  if (Name == Lstr(609)) return 0;
  for (int32_t p = 1; p <= PositionCount(); ++p)
    if (ChannelName(p) == Name) return p;
  return -1;
}

bool TProgramSourceEnvironment::HasChannelObject(int32_t Number) const {
  return Number >= 0 && Number <= 255 && ChannelObject(static_cast<uint8_t>(Number)) != nullptr;
}

TChannelInfo TProgramSourceEnvironment::ChannelInfoOf(uint16_t Number, uint8_t Kind) const {
  return ::ChannelInfoOf(Number, Kind);
}

std::unique_ptr<TChanDescription> TProgramSourceEnvironment::SourceOfText(const std::string& Text) const {
  const std::string name = StripDefaultSuffix(Text);
  if (name.empty()) return nullptr;
  const std::pair<std::string, uint8_t> whole[] = {
      {LstrByName("NewVariable"), ChanKind::NamedChannel}, {Lstr(906), ChanKind::Manual},
      {LstrByName("IntervalChanName"), ChanKind::TimeInterval}, {Lstr(609), ChanKind::Sensor},
      {Lstr(818), ChanKind::Formula}, {Lstr(819), ChanKind::ValueList},
      {Lstr(529), ChanKind::RowNumber}, {LstrByName("equidistant"), ChanKind::Sequence}};
  for (const auto& [text, kind] : whole)
    if (name == text) return Plain(kind);
  TActivity* activity = TActivity::Current();
  TTabDiagColl* tables = activity ? activity->TablesAndDiagrams() : nullptr;
  struct TPrefix {
    std::string Text;
    uint8_t Kind;
    uint8_t LookUp;  // the kind of column a link names; 0: no look-up
  };
  const TPrefix prefixes[] = {{LstrPlain(936), ChanKind::TableFormula, ChanKind::Formula},
                              {LstrPlain(1091), ChanKind::TableValues, ChanKind::ValueList},
                              {LstrPlain(938), ChanKind::TableFormula, 0},
                              {LstrPlain(1090), ChanKind::TableValues, 0},
                              {LstrByName("VariableColumn"), ChanKind::NamedChannel, 0}};
  for (const TPrefix& p : prefixes) {
    if (p.Text.empty() || name.size() <= p.Text.size() + 1) continue;
    if (UpperText(name.substr(0, p.Text.size())) != UpperText(p.Text)) continue;
    const std::string rest = name.substr(p.Text.size() + 1);
    int32_t number = 0;
    TObject* table = nullptr;
    if (p.LookUp && tables) tables->FindColumn(rest, p.LookUp, number, table);
    return std::make_unique<TChanDescription>(p.Kind, static_cast<uint16_t>(number), rest, table);
  }
  if (name.find(" : ") != std::string::npos) {
    const int32_t n = ChannelIndexByName(name);
    if (n >= 0 && n <= 0xFFFF) return std::make_unique<TChanDescription>(ChanKind::Sensor, n, "", nullptr);
  }
  return nullptr;
}

int32_t TProgramSourceEnvironment::ExpectedPointCount() const {
  if (TMainWindow* main = MainWindow()) return main->ExpectedPointCount();
  return ::ExpectedPointCount(TActivity::Current(), CurrentMeasurement());
}
