#pragma once
// Tables inside an open activity: the activity owns its tables and diagrams and a box window
// whose channel names and labels a test sets; the main window records every notice and keeps
// the tables in step with the measurement as the real one does; the recording shell's channel
// lookup, connector objects and message boxes and the manual-entry dialog answer from scripts.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/operations/GetManualsDlg.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "foundation/services/RunFlags.h"
#include "data/tests/tables/TableFixture.h"

class TablesBox : public TBoxPositions {
public:
  bool ActuatorPosDesc(uint8_t, TActuatorPosDesc&) const override { return false; }
  void AddChannelsToMeasurement() const override {}
  std::string ChannelName(uint8_t Position) const override {
    const auto at = Names.find(Position);
    return at == Names.end() ? std::string() : at->second;
  }
  std::string PositionLabel(uint8_t Position) const override {
    const auto at = Labels.find(Position);
    return at == Labels.end() ? std::string() : at->second;
  }
  std::map<uint8_t, std::string> Names;
  std::map<uint8_t, std::string> Labels;
};

class TablesActivity : public TActivityServices {
public:
  TMeasurementOptions MeasurementOptions() const override { return Options; }
  TTabDiagColl* TablesAndDiagrams() const override { return &Tables; }
  const TBoxPositions* BoxWindow() const override { return HasBox ? &Box : nullptr; }
  TObject* AssociatedDiagram() const override { return Diagram; }
  void SetAssociatedDiagram(TObject* Table) override { Diagram = Table; }

  TMeasurementOptions Options;
  mutable TTabDiagColl Tables;
  bool HasBox = true;
  TablesBox Box;
  TObject* Diagram = nullptr;
};

// A notice as the main window saw it: a table notice names its table (nil when gone), a row
// notice its two numbers.
struct TSeenNotice {
  platform::UINT Msg;
  platform::WPARAM WParam;
  TObject* Table = nullptr;
  int32_t First = 0;
  int32_t Second = 0;
  bool operator==(const TSeenNotice&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TSeenNotice& n) {
  return os << "{" << n.Msg - platform::WM_USER << ", " << n.WParam << ", " << n.Table << ", " << n.First << ", "
            << n.Second << "}";
}

inline TSeenNotice TableNotice(platform::UINT msg, TObject* table) { return {msg, 0, table}; }
inline TSeenNotice RowsNotice(platform::WPARAM kind, int32_t first, int32_t second) {
  return {platform::WM_MEASUREMENT_ROWS, kind, nullptr, first, second};
}

class TablesMainWindow : public harness::RecordingWindow {
public:
  explicit TablesMainWindow(TTabDiagColl& ATables) : tables_(ATables) {}

  std::vector<TSeenNotice> Take() { return std::exchange(Notices, {}); }
  // Only the notices of one message.
  std::vector<TSeenNotice> Take(platform::UINT msg) {
    std::vector<TSeenNotice> some;
    for (const TSeenNotice& n : Take())
      if (n.Msg == msg) some.push_back(n);
    return some;
  }

  std::vector<TSeenNotice> Notices;

protected:
  void Received(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    switch (msg) {
      case platform::WM_ITEM_CHANGED:
      case platform::WM_TABLE_DATA_CHANGED:
      case platform::WM_TABLE_COLUMNS_CHANGED:
        Notices.push_back(TableNotice(msg, NoticeTable(lParam)));
        break;
      case platform::WM_MEASUREMENT_ROWS: {
        const TMeasurementRows& rows = TMeasurementRowsPayload::Of(lParam);
        Notices.push_back(RowsNotice(wParam, rows.First, rows.Second));
        if (!MeasurementChangeFlag()) break;
        for (int32_t t = 0; t < tables_.Count; ++t) {
          TColumnCollection& columns = *tables_.Table(t)->Columns;
          if (columns.FixedRows != -1) continue;
          if (wParam == MeasurementValueSet) columns.ChannelChanged(rows.First, rows.Second);
          if (wParam == MeasurementRowsDeleted) columns.DeleteRows(rows.First, rows.Second);
          if (wParam == MeasurementRowsInserted) columns.InsertRows(rows.First, rows.Second);
        }
        break;
      }
      case platform::WM_EARLIER_RUNS_CHANGED:
        Notices.push_back({msg, wParam});
        for (int32_t t = 0; t < tables_.Count; ++t)
          tables_.Table(t)->SelectRun(static_cast<uint16_t>(wParam & 0xFF00), static_cast<int32_t>(wParam & 0xFF),
                                      nullptr);
        break;
      case platform::WM_MEASUREMENT_RESET:
        Notices.push_back({msg, wParam});
        for (int32_t t = 0; t < tables_.Count; ++t) tables_.Table(t)->RecalcDerivedColumns(false);
        break;
    }
  }

private:
  TTabDiagColl& tables_;
};

// One showing of the manual-entry dialog: the quantities it was given.
struct TManualsShown {
  std::string Title;
  std::vector<std::pair<int32_t, std::string>> Entries;  // position, name
};

class TablesFixture : public TableFixture {
protected:
  void SetUp() override {
    TableFixture::SetUp();
    SetCurrentActivity(&Acts);
    window_ = std::make_unique<TablesMainWindow>(Acts.Tables);
    SetMainWindowHandle(window_->Handle());
    harness::ChangeServices([this](TShellServices& s) {
      s.ChannelObject = [this](uint8_t position) -> TObject* {
        return Connected.count(position) ? &connectedObject_ : nullptr;
      };
    });
    harness::ChangeDataServices([this](TDataServices& s) {
      s.ChanDescriptionName = [this](const TChanDescription* source, bool) -> std::string {
        if (source->Kind == ChanKind::Sensor && source->Number == 0) return "Time";
        if (source->Kind == ChanKind::Sensor) return Acts.Box.ChannelName(static_cast<uint8_t>(source->Number));
        if (source->Kind == ChanKind::NamedChannel) return "Variable " + source->Name;
        return "????";
      };
      s.GetManualsDlg = [this](platform::HWND owner, const std::string& title, tOWLcollection& entries) {
        return std::make_unique<TScriptedManuals>(*this, owner, title, entries);
      };
    });
    Infos[{ChanKind::Sensor, 0}] = TChannelInfo{0.0, 10.0, 2, "Time", "s"};
    Connected.insert(0);
  }

  void TearDown() override {
    // The tables ask the activity while they go, and the window keeps them in step.
    Acts.Tables.FreeAll();
    window_.reset();
    TableFixture::TearDown();
  }

  // Takes the table into the activity's collection; answers it.
  TTable& Keep(std::unique_ptr<TTable> table) {
    TTable* t = table.get();
    EXPECT_EQ(Acts.Tables.InsertObject(std::move(table)), nullptr);
    return *t;
  }
  // A table of the columns, in the activity.
  TTable& NewTable(const std::string& name, std::unique_ptr<TColumnCollection> columns) {
    return Keep(std::make_unique<TTable>(name, std::move(columns), true, false, false, false, 0, nullptr));
  }

  // A sensor the main window and the box window know.
  void KnowSensor(uint8_t position, const std::string& name, const std::string& unit) {
    Infos[{ChanKind::Sensor, position}] = TChannelInfo{-5.0, 5.0, 3, name, unit};
    Acts.Box.Names[position] = name;
    Connected.insert(position);
  }

  static std::string Suffix() { return " " + LstrByName("PrefixDefault"); }

  TablesMainWindow& Window() { return *window_; }

  TablesActivity Acts;
  // What the recording shell showed and how it answers.
  std::vector<harness::TShownBox>& Shown = harness::Shell().Boxes;
  std::deque<int32_t>& Answers = harness::Shell().Answers;  // message-box answers in turn; none left: OK
  std::map<std::pair<uint8_t, uint16_t>, TChannelInfo>& Infos = harness::Shell().Channels;
  std::vector<int32_t>& Cursors = harness::Shell().Cursors;
  std::set<uint8_t> Connected;  // positions with a sensor object
  std::vector<TManualsShown> Manuals;
  std::deque<int32_t> ManualAnswers;  // dialog results in turn; none left: OK

private:
  // On OK every quantity gets the value 100 + its column number.
  class TScriptedManuals : public TGetManualsDlg {
  public:
    TScriptedManuals(TablesFixture& AFixture, platform::HWND AOwner, const std::string& ATitle,
                     tOWLcollection& AEntries)
        : TGetManualsDlg(AOwner, ATitle, AEntries), fixture_(AFixture) {}
    int32_t ShowModal() override {
      TManualsShown shown{Title, {}};
      for (int32_t i = 0; i < Entries.Count; ++i) shown.Entries.emplace_back(Entry(i)->ColumnNumber, Entry(i)->QuantityName);
      fixture_.Manuals.push_back(shown);
      int32_t answer = ModalResult::Ok;
      if (!fixture_.ManualAnswers.empty()) {
        answer = fixture_.ManualAnswers.front();
        fixture_.ManualAnswers.pop_front();
      }
      if (answer == ModalResult::Ok)
        for (int32_t i = 0; i < Entries.Count; ++i) {
          Entry(i)->Status = ValueStatus::Valid;
          Entry(i)->Value = 100.0 + Entry(i)->ColumnNumber;
        }
      return answer;
    }

  private:
    TablesFixture& fixture_;
  };

  TObject connectedObject_;
  std::unique_ptr<TablesMainWindow> window_;
};
