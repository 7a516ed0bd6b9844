#pragma once
// Tables without the rest of the program: the shipped English keyword texts made current and a
// second language "XX", an open activity whose tables a test registers, table objects bound to
// column sets, the recording shell with a main window that reads the table notices it receives,
// and a measurement run that tests fill point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/activity/ActivityServices.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/FormulaColumns.h"
#include "data/tables/TableNotices.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "platform/win/Messages.h"
#include "testing/DeviceRootTest.h"
#include "testing/LanguageFiles.h"
#include "testing/RecordingShell.h"

// Keyword texts of a second language; the words differ from the English ones.
inline const std::string TableSecondKeywords = harness::SecondKeywords(
    "150=mikros\r\n151=millis\r\n152=sek\r\n153=minute\r\n154=stunde\r\n155=tag\r\n");

// A table object: the column model knows tables only by their binding to a column set.
class TableStandIn : public TObject {
public:
  explicit TableStandIn(TColumnCollection* Columns) { BindTableColumns(this, Columns); }
  ~TableStandIn() override { ForgetTable(this); }
};

// An open activity with the tables a test registers.
class TableActivity : public TActivityServices {
public:
  TMeasurementOptions MeasurementOptions() const override { return Options; }
  bool IsColumnNameFree(const std::string& Name, TColumnCollection* Columns, const TColumnType* Except,
                        const TObject* SkipTable, uint8_t Kind) const override {
    auto bears = [&](TColumnCollection* set) {
      for (int32_t i = 0; set && i < set->Count; ++i) {
        const TColumnType* d = set->Column(i);
        if (d != Except && d->Kind() == Kind && d->Name == Name) return true;
      }
      return false;
    };
    for (const TObject* table : Tables)
      if (table != SkipTable && bears(ColumnsOfTable(table))) return false;
    return !bears(Columns);
  }
  const TBoxPositions* BoxWindow() const override { return nullptr; }
  void AttachMeasurement(tMeasureColl*) override {}
  void ClearEarlierRunChannels(uint16_t) override {}

  TMeasurementOptions Options;
  std::vector<const TObject*> Tables;
};

// A table notice as the main window saw it; Table is nil when the table was gone.
struct TTableMessage {
  platform::UINT Msg;
  TObject* Table;
  bool operator==(const TTableMessage&) const = default;
};

class TableMainWindow : public harness::RecordingWindow {
public:
  std::vector<TTableMessage> Take() { return std::exchange(Notices, {}); }
  std::vector<TTableMessage> Notices;

protected:
  void Received(platform::UINT msg, platform::WPARAM, platform::LPARAM lParam) override {
    if (msg == platform::WM_TABLE_DATA_CHANGED || msg == platform::WM_ITEM_CHANGED ||
        msg == platform::WM_TABLE_COLUMNS_CHANGED)
      Notices.push_back({msg, NoticeTable(lParam)});
  }
};

class TableFixture : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    UseProgramFolder("");
    harness::WriteLanguageFiles(root_, TableSecondKeywords);
    ASSERT_TRUE(LoadLanguageFile("\\K6-EN.LAF"));
    Second = std::make_unique<lanTXTtype>("XX");
    ASSERT_TRUE(Second->Loaded);
    SetKeywordTexts(std::make_unique<lanTXTtype>("EN"));
    ASSERT_TRUE(CurrentKeywordTexts()->Loaded);
    main_ = &static_cast<TableMainWindow&>(harness::Shell().Install({}, std::make_unique<TableMainWindow>()));
    SetCurrentActivity(&Activity);
    SetCurrentMeasurement(std::make_unique<tMeasureColl>());
  }

  void TearDown() override {
    // The activity is the fixture's own.
    SetCurrentActivity(nullptr);
    DeviceRootTest::TearDown();
  }

  static tMeasureColl& Run() { return *CurrentMeasurement(); }

  // A sensor channel at connector position P in the current run; answers its index.
  static int32_t AddSensorChannel(uint16_t P) {
    Run().AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, P, "", nullptr));
    int32_t index = 0;
    TChanDescription key(ChanKind::Sensor, P, "", nullptr);
    EXPECT_TRUE(Run().Search(&key, index));
    return index;
  }

  // Appends one measured point: the time and one value per further channel (from index 2).
  static void AddPoint(double time, const std::vector<double>& values) {
    Run().AddValue(0, time, ValueStatus::Valid);
    Run().AddValue(1, 0.0, ValueStatus::Valid);
    for (size_t i = 0; i < values.size(); ++i) {
      const double v = values[i];
      Run().AddValue(static_cast<int32_t>(i) + 2, v, std::isnan(v) ? ValueStatus::Invalid : ValueStatus::Valid);
    }
  }

  static std::unique_ptr<TColumnType> Column(const std::string& name, std::unique_ptr<TChanDescription> source,
                                             uint8_t axisRole = AxisY1, uint8_t timeUnit = 0,
                                             const std::string& unit = "", int32_t number = 0) {
    return std::make_unique<TColumnType>(name, unit, std::move(source), 2, 0.0, 10.0, 1, 1, 1, 3, 0, number, false,
                                         false, false, axisRole, 1, timeUnit);
  }
  static std::unique_ptr<TChanDescription> Source(uint8_t kind, uint16_t number = 0, const std::string& name = "") {
    return std::make_unique<TChanDescription>(kind, number, name, nullptr);
  }

  // Adds a column and answers its position.
  static int32_t Add(TColumnCollection& cols, std::unique_ptr<TColumnType> column) {
    TColumnType* c = column.get();
    EXPECT_EQ(cols.InsertColumn(std::move(column)), nullptr);
    return cols.IndexOfPointer(static_cast<TObject*>(c)) + 1;
  }
  static int32_t AddMeasured(TColumnCollection& cols, const std::string& name, uint16_t position,
                             uint8_t axisRole = AxisY1, uint8_t timeUnit = 0) {
    const int32_t p = Add(cols, Column(name, Source(ChanKind::Sensor, position), axisRole, timeUnit));
    cols.Column(p - 1)->LocateChannel(CurrentMeasurement());
    return p;
  }
  static int32_t AddValueList(TColumnCollection& cols, const std::string& name, const std::vector<double>& values,
                              uint8_t axisRole = AxisY1) {
    const int32_t p = Add(cols, Column(name, Source(ChanKind::ValueList), axisRole));
    for (size_t i = 0; i < values.size(); ++i) {
      const double v = values[i];
      cols.Column(p - 1)->Values->SetValue(static_cast<int32_t>(i) + 1,
                                           std::isnan(v) ? ValueStatus::Invalid : ValueStatus::Valid,
                                           std::isnan(v) ? 0.0 : v);
    }
    return p;
  }
  // A formula column; the check must pass.
  static int32_t AddFormula(TColumnCollection& cols, const std::string& name, const std::string& text) {
    const int32_t p = Add(cols, Column(name, Source(ChanKind::Formula, 0, text)));
    EXPECT_TRUE(CheckColumnFormula(cols, p - 1, text, true)) << text;
    return p;
  }

  struct TCell {
    uint8_t Status;
    double Value;
  };
  static TCell Cell(TColumnCollection& cols, int32_t position, int32_t row) {
    uint8_t status = 99;
    const double v = cols.Value(position, row, status, CurrentMeasurement(), -1, CurrentTimeBase);
    return {status, v};
  }
  static double ValueOf(TColumnCollection& cols, int32_t position, int32_t row) {
    const TCell c = Cell(cols, position, row);
    EXPECT_EQ(c.Status, ValueStatus::Valid) << "position " << position << " row " << row;
    return c.Value;
  }
  // The rows of a formula column whose cell is not computed.
  static std::vector<int32_t> Uncomputed(TColumnCollection& cols, int32_t position, int32_t rows) {
    std::vector<int32_t> out;
    for (int32_t r = 1; r <= rows; ++r) {
      uint8_t status = 0;
      double v = 0;
      cols.Column(position - 1)->Values->GetValue(r, status, v);
      if (status == ValueStatus::NoValue) out.push_back(r);
    }
    return out;
  }
  static void ReadAll(TColumnCollection& cols) {
    for (int32_t p = 1; p <= cols.Count; ++p)
      for (int32_t r = 1; r <= cols.RowCount(); ++r) Cell(cols, p, r);
  }

  TableActivity Activity;
  std::unique_ptr<lanTXTtype> Second;
  std::vector<harness::TShownBox>& Boxes = harness::Shell().Boxes;  // the message boxes shown
  TableMainWindow* main_ = nullptr;                                 // the shell's
};
