// The table pane on a fixture activity: a run arriving row by row, the event-based run's empty
// last row, the header, the menu's states, the pasted block, the sound of a column, the
// analysis launchers and the scan position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tests/tables/TableFixture.h"
#include "document/media/WavFile.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/text/Fonts.h"
#include "foundation/services/RunFlags.h"
#include "panes/grid/TabWin.h"
#include "panes/table/InsDelDlg.h"
#include "panes/table/NewSortDialog.h"
#include "panes/table/Qtable.h"
#include "panes/table/model/ScanPosition.h"
#include "panes/table/model/TableColumns.h"
#include "panes/table/model/TableSound.h"
#include "panes/tests/PanesFixture.h"
#include "platform/lcl/Forms.h"
#include "platform/lcl/Menus.h"
#include "platform/win/Messages.h"
#include "platform/win/qt/Clipboard.h"
#include "platform/wave/WavePlayback.h"
#include "platform/win/qt/ModalLoop.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/input/InputPanels.h"
#include "shell/mainwindow/Creators.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/PaneMenus.h"
#include "shell/panes/model/ScanMark.h"
#include "testing/ScreenHarness.h"

namespace {

// The main window's relays the pane needs: measurement rows into the tables and on to the pane,
// item notices to the pane; scan positions are recorded.
class PaneMainWindow : public TableMainWindow {
public:
  TQtable* Pane = nullptr;
  TTable* Shown = nullptr;
  std::vector<int32_t> ScanRows;
  std::vector<std::pair<uint8_t, TObject*>> Deferred;  // kind and target of each deferred command

protected:
  void Received(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    TableMainWindow::Received(msg, wParam, lParam);
    if (msg == platform::WM_DEFERRED_COMMAND && lParam) {
      const auto* rec = reinterpret_cast<const TWaitRec*>(lParam);
      Deferred.emplace_back(rec->Kind, rec->Target);
    }
    if (msg == platform::WM_SCAN_POSITION) ScanRows.push_back(lParam ? TScanPositionPayload::Of(lParam).Row : 0);
    if (msg == platform::WM_MEASUREMENT_ROWS && lParam && Shown && Shown->Columns->FixedRows == -1) {
      const TMeasurementRows rows = TMeasurementRowsPayload::Of(lParam);
      if (wParam == MeasurementRowsDeleted) Shown->Columns->DeleteRows(rows.First, rows.Second);
      if (wParam == MeasurementRowsInserted) Shown->Columns->InsertRows(rows.First, rows.Second);
    }
    if ((msg == platform::WM_MEASUREMENT_ROWS || msg == platform::WM_ITEM_CHANGED) && Pane)
      platform::SendMessage(Pane->Handle(), msg, wParam, lParam);
  }
};

class RecordingHost : public TPaneHost {
public:
  TPopupMenu* Menu = nullptr;
  int NewTables = 0, Erases = 0;
  TPopupMenu* PaneMenu(uint8_t) const override { return Menu; }
  void NewTableClick() override { ++NewTables; }
  void EraseAllValuesClick() override { ++Erases; }
};

class QtableTest : public TableFixture {
protected:
  void SetUp() override {
    TableFixture::SetUp();
    window_ = &static_cast<PaneMainWindow&>(harness::Shell().Install({}, std::make_unique<PaneMainWindow>()));
    main_ = window_;
    harness::ChangeServices([this](TShellServices& s) { s.ChannelObject = [this](uint8_t) { return &sensor_; }; });
    InitInputPanels();
    menu_ = std::make_unique<TPopupMenu>(nullptr);
    FillPaneMenu(menu_.get(), 3);
    host_.Menu = menu_.get();
    SetPaneHost(&host_);
    form_ = Create<TForm>(nullptr);
    form_->SetBorderStyle(bsNone);
    form_->SetBounds(0, 0, 320, 240);
    form_->Font()->SetName("DejaVu Sans");
    form_->Font()->SetSize(-11);
    form_->Show();
  }
  void TearDown() override {
    SetRunActive(false);
    SetDiagramScanMark(false);
    window_->Pane = nullptr;
    FreeAndNil(form_);
    harness::Settle();
    tables_.clear();
    SetPaneHost(nullptr);
    ResetInputPanelState();
    TableFixture::TearDown();
  }

  // A table that follows the measurement: the time, a sensor at position 1 and a formula.
  TTable* Measured() {
    AddSensorChannel(1);
    auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "s", 1);
    AddFormula(*cols, "f", "s*2");
    return Keep(std::move(cols));
  }
  TTable* Keep(std::unique_ptr<TColumnCollection> cols) {
    tables_.push_back(std::make_unique<TTable>("T", std::move(cols), true, false, true, false, 0, nullptr));
    tables_.back()->Setup();
    return tables_.back().get();
  }
  TQtable* Show(TTable* table) {
    auto* pane = static_cast<TQtable*>(CreateTablePane(form_, nullptr, table));
    pane->SetBounds(0, 0, 320, 200);
    window_->Pane = pane;
    window_->Shown = table;
    harness::Settle();
    return pane;
  }
  static std::vector<std::string> Visible(TMenuItem* items) {
    std::vector<std::string> names;
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Visible()) names.push_back(items->Items(i)->Name());
    return names;
  }
  // The menu's visible top items as the pane would show them.
  std::vector<std::string> MenuOf(TQtable* pane, const std::string& choice = "") {
    std::vector<std::string> seen;
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
      seen = Visible(menu.Items());
      return choice;
    });
    pane->PopupAtControl(pane);
    TKestoGeneralPanel::ResetPopupScript();
    return seen;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  PaneMainWindow* window_ = nullptr;
  TObject sensor_;
  std::unique_ptr<TPopupMenu> menu_;
  RecordingHost host_;
  TForm* form_ = nullptr;
  std::vector<std::unique_ptr<TTable>> tables_;
};

TEST_F(QtableTest, ARunArrivesRowByRowWithItsFormulaColumn) {
  TTable* table = Measured();
  TQtable* pane = Show(table);
  EXPECT_FALSE(pane->SensorsMissing);
  EXPECT_TRUE(pane->Grid->Visible());
  EXPECT_EQ(pane->Grid->RowCount(), 0);
  for (int i = 0; i < 5; ++i) {
    AddPoint(i * 0.1, {static_cast<double>(i)});
    pane->UpdateQuad();
  }
  EXPECT_EQ(pane->Grid->RowCount(), 5);
  EXPECT_EQ(pane->RowsShown, 5);
  EXPECT_EQ(pane->Grid->GetCellText(3, 4, 0, false), "6") << "the formula follows";
  Run().DeleteRows(2, 2);
  EXPECT_EQ(pane->Grid->RowCount(), 3) << "rows deleted in the run reach the grid";
  Run().InsertRows(1, 1);
  EXPECT_EQ(pane->Grid->RowCount(), 4);
}

TEST_F(QtableTest, AnEventBasedRunKeepsOneEmptyLastRowUntilItEnds) {
  Activity.Options.Method = 3;
  TTable* table = Measured();
  TQtable* pane = Show(table);
  SetRunActive(true);
  platform::SendMessage(pane->Handle(), platform::WM_RUN_STARTED, 0, 0);
  EXPECT_EQ(pane->Grid->RowCount(), 1);
  for (int i = 0; i < 3; ++i) {
    AddPoint(i, {1.0 * i});
    pane->UpdateQuad();
  }
  EXPECT_EQ(pane->Grid->RowCount(), 4) << "three points and the empty row";
  EXPECT_EQ(pane->Grid->GetCellText(2, 4, 0, false), "") << "the empty row stays last";
  EXPECT_EQ(pane->Grid->GetCellText(2, 3, 0, false), "2");
  for (int i = 3; i < 50000; ++i) AddPoint(i, {1.0});
  pane->UpdateQuad();
  EXPECT_EQ(pane->Grid->RowCount(), 50001) << "at the row limit too";
  pane->Grid->GoToCell(1, 50001, false, false);
  SetRunActive(false);
  platform::SendMessage(pane->Handle(), platform::WM_RUN_ENDED, 0, 0);
  EXPECT_EQ(pane->Grid->RowCount(), 50000);
  EXPECT_FALSE(pane->ExtraRow);
}

TEST_F(QtableTest, HeaderAndMessagesOfMissingSensorsAndNoColumns) {
  TTable* table = Measured();
  for (int i = 0; i < 3; ++i) AddPoint(i, {1.0 * i});
  TQtable* pane = Show(table);
  pane->UpdateQuad();
  harness::Settle();
  const int32_t h = pane->HeaderTextHeight;
  EXPECT_EQ(pane->HeaderHeight(), 2 * h + 3);
  EXPECT_EQ(pane->Grid->Top(), 2 * h + 3 - pane->BorderY);
  EXPECT_TRUE(harness::MatchesGolden(pane->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "table-header"));
  table->ColumnLetters = true;
  pane->LayoutGrid();
  EXPECT_EQ(pane->HeaderHeight(), 3 * h + 5);
  EXPECT_TRUE(harness::MatchesGolden(pane->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "table-labels"));
  const int32_t narrow = pane->Grid->ColWidth();
  for (int i = 3; i < 40; ++i) AddPoint(i, {1.0});
  pane->UpdateQuad();
  harness::Settle();
  EXPECT_TRUE(pane->Grid->ScrollBarShown());
  EXPECT_LT(pane->Grid->ColWidth(), narrow + 1);
  EXPECT_TRUE(harness::MatchesGolden(pane->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "table-scrolled"));

  harness::ChangeServices([](TShellServices& s) { s.ChannelObject = [](uint8_t) { return nullptr; }; });
  TQtable* missing = Show(Measured());
  EXPECT_TRUE(missing->SensorsMissing);
  EXPECT_FALSE(missing->Grid->Visible());
  EXPECT_TRUE(harness::MatchesGolden(missing->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "table-missing"));
  TQtable* none = Show(Keep(std::make_unique<TColumnCollection>(10, 10, 5)));
  EXPECT_TRUE(none->NoColumns);
  EXPECT_TRUE(harness::MatchesGolden(none->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "table-no-columns"));
}

TEST_F(QtableTest, MenuStatesForRunMissingSensorsNoColumnsAndEmptyMeasurement) {
  TTable* table = Measured();
  TQtable* pane = Show(table);
  const auto empty = MenuOf(pane);
  EXPECT_FALSE(Has(empty, "Eraseallvalues2")) << "an empty measurement";
  EXPECT_TRUE(Has(empty, "Rows1"));
  AddPoint(0, {1});
  pane->UpdateQuad();
  const auto full = MenuOf(pane);
  EXPECT_TRUE(Has(full, "Eraseallvalues2"));
  EXPECT_TRUE(Has(full, "CreateEdittable1"));
  SetRunActive(true);
  const auto running = MenuOf(pane);
  EXPECT_FALSE(Has(running, "CreateEdittable1"));
  EXPECT_FALSE(Has(running, "Eraseallvalues2"));
  EXPECT_FALSE(Has(running, "Rows1"));
  EXPECT_FALSE(Has(running, "DataAnalysis2")) << "no analysis item during a run";
  SetRunActive(false);
  MenuOf(pane, "NewTable2");
  EXPECT_EQ(host_.NewTables, 1);
  MenuOf(pane, "Eraseallvalues2");
  EXPECT_EQ(host_.Erases, 1) << "a table that follows the measurement erases through the main window";
  TQtable* none = Show(Keep(std::make_unique<TColumnCollection>(10, 10, 5)));
  const auto noColumns = MenuOf(none);
  EXPECT_FALSE(Has(noColumns, "Rows1"));
  EXPECT_TRUE(Has(noColumns, "Edit1")) << "Paste stays, to fill the empty table";
}

TEST_F(QtableTest, APastedBlockMakesColumnsAndRowsOfANewTable) {
  TTable* table = Keep(std::make_unique<TColumnCollection>(10, 10, -1));
  TQtable* pane = Show(table);
  ASSERT_TRUE(platform::OpenClipboard(0));
  platform::EmptyClipboard();
  platform::SetClipboardData(platform::CF_UNICODETEXT, u"1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n10\t11\t12\r\n13\t14\t15\r\n");
  platform::CloseClipboard();
  pane->PasteClick();
  ASSERT_EQ(table->Columns->Count, 3);
  EXPECT_EQ(table->Column(0)->AxisRole, AxisX);
  EXPECT_EQ(table->Column(1)->Kind(), ChanKind::ValueList);
  pane->UpdateQuad();
  EXPECT_EQ(table->Columns->RowCount(), 5);
  EXPECT_EQ(pane->Grid->RowCount(), 5);
  EXPECT_EQ(pane->Grid->GetCellText(3, 5, 0, false), "15");
}

TEST_F(QtableTest, ScanPositionsGoOutAndComeIn) {
  TTable* table = Measured();
  for (int i = 0; i < 10; ++i) AddPoint(i, {1.0 * i});
  TQtable* pane = Show(table);
  pane->UpdateQuad();
  pane->Grid->GoToCell(1, 3, false, false);
  EXPECT_TRUE(window_->ScanRows.empty()) << "not scanning";
  SetDiagramScanMark(true);
  pane->Grid->GoToCell(1, 7, false, false);
  EXPECT_EQ(window_->ScanRows, (std::vector<int32_t>{7}));
  TScanPosition record;
  record.Kind = ScanTableRow;
  record.Row = 4;
  platform::SendMessage(pane->Handle(), platform::WM_SCAN_POSITION, 1, std::make_unique<TScanPositionPayload>(record));
  EXPECT_EQ(pane->Grid->CurRow(), 4);
  EXPECT_EQ(pane->Grid->Selection().Count(), pane->Grid->ColCount()) << "the whole row";
}

TEST_F(QtableTest, LaunchersHandTheCursorsColumnAndNoRanges) {
  TTable* table = Measured();
  for (int i = 0; i < 10; ++i) AddPoint(i, {1.0 * i});
  struct Call {
    int32_t Column;
    double XMin, XMax;
  };
  std::vector<Call> calls;
  TMainWindowCreators creators;
  creators.Slope = [&](platform::HWND, TTable*, int32_t column, tOWLcollection* lines, double x0, double x1, double,
                       double, double, double) {
    EXPECT_NE(lines, nullptr);
    calls.push_back({column, x0, x1});
    return std::unique_ptr<TModalDialog>();
  };
  InstallMainWindowCreators(creators);
  TQtable* pane = Show(table);
  pane->UpdateQuad();
  pane->Grid->GoToCell(1, 2, false, false);
  const auto menu = MenuOf(pane, "Slope2");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Column, 2) << "the x column gives the first y column";
  EXPECT_GT(calls[0].XMin, calls[0].XMax) << "no range";
  TMenuItem* analysis = FindMenuItem(menu_->Items(), "DataAnalysis2");
  ASSERT_NE(analysis, nullptr);
  ASSERT_NE(FindMenuItem(analysis, "SmoothGraph2"), nullptr);
  EXPECT_FALSE(FindMenuItem(analysis, "SmoothGraph2")->Visible()) << "a launcher without its window is hidden";
  EXPECT_TRUE(FindMenuItem(analysis, "Slope2")->Visible());
}

TEST_F(QtableTest, AColumnSoundsOverItsRangeAtTheSequencesRate) {
  auto cols = std::make_unique<TColumnCollection>(10, 10, 8001);
  Add(*cols, std::make_unique<TColumnType>("n", "", Source(ChanKind::Sequence), 2, 0.0, 1.0, 1, 1, 1, 3, 0, 0, false,
                                           false, false, AxisX, 1, 0));
  AddValueList(*cols, "y", {0, 10, 5});
  TTable* table = Keep(std::move(cols));
  TQtable* pane = Show(table);
  std::unique_ptr<TWavFile> sound = pane->BuildColumnSound(1);
  ASSERT_TRUE(sound);
  const std::string data = sound->Image().DataString();
  ASSERT_EQ(data.size(), 44u + 3 * 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  const uint32_t rate = bytes[24] | bytes[25] << 8 | bytes[26] << 16 | static_cast<uint32_t>(bytes[27]) << 24;
  EXPECT_EQ(rate, 8000u);
  const int16_t first = static_cast<int16_t>(bytes[44] | bytes[45] << 8);
  EXPECT_EQ(first, -16384);
  EXPECT_EQ(LastSoundRate(), 8000);
}

TEST_F(QtableTest, RowCommandsFromTheMenuChangeTheRun) {
  TTable* table = Measured();
  for (int i = 0; i < 10; ++i) AddPoint(i, {1.0 * i});
  TQtable* pane = Show(table);
  pane->UpdateQuad();
  harness::Shell().Answers.push_back(7);  // No
  MenuOf(pane, "Evenrows1");
  EXPECT_EQ(pane->Grid->RowCount(), 10) << "No leaves the table";
  harness::Shell().Answers.push_back(6);  // Yes
  MenuOf(pane, "Oddrows1");
  ASSERT_EQ(pane->Grid->RowCount(), 5);
  EXPECT_EQ(pane->Grid->GetCellText(2, 1, 0, false), "1") << "rows 1, 3, 5, ... went";
  pane->Grid->GoToCell(1, 2, false, false);
  pane->Grid->GoToCell(1, 3, true, false);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    auto* d = dynamic_cast<TInsDlg*>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id_ed[0]->Text(), "2") << "the selection's first row";
    EXPECT_EQ(d->id_ed[1]->Text(), "3");
    harness::Tap(d->capOKBtn->Widget()->mapTo(harness::ScreenWidget(), d->capOKBtn->Widget()->rect().center()));
  });
  MenuOf(pane, "Insert1");
  EXPECT_EQ(pane->Grid->RowCount(), 7);
  EXPECT_EQ(pane->Grid->GetCellText(2, 2, 0, false), "") << "two empty rows at row 2";
  EXPECT_EQ(pane->Grid->GetCellText(2, 4, 0, false), "3");
}

TEST_F(QtableTest, PlayingAColumnRecordsItsSamplesAndOneColumnNeedsNoSubMenu) {
  Make("hardware.ini", "[Port0]\nPlugged = -\n\n[Sound]\nPlayback = record\n");
  auto cols = std::make_unique<TColumnCollection>(10, 10, 8001);
  Add(*cols, std::make_unique<TColumnType>("n", "", Source(ChanKind::Sequence), 2, 0.0, 1.0, 1, 1, 1, 3, 0, 0, false,
                                           false, false, AxisX, 1, 0));
  AddValueList(*cols, "y", {0, 10});
  TQtable* pane = Show(Keep(std::move(cols)));
  TMenuItem item(nullptr);
  item.Add("old");
  pane->BuildPlayMenu(&item, true);
  EXPECT_EQ(item.Count(), 0) << "the one column is played by the item itself";
  EXPECT_EQ(item.Tag, 1);
  ASSERT_TRUE(item.OnClick);
  platform::ClearRecordedSounds();
  item.Click();
  const auto sounds = platform::RecordedSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].format.nSamplesPerSec, 8000u);
  EXPECT_EQ(sounds[0].samples, (std::vector<uint8_t>{0x00, 0xC0, 0x00, 0x40})) << "-16384 and 16384";
}

TEST_F(QtableTest, ARateOutsideTheSoundRangeIsAskedForAndCancelPlaysNothing) {
  auto cols = std::make_unique<TColumnCollection>(10, 10, 50);
  AddValueList(*cols, "t", {}, AxisX);
  AddValueList(*cols, "y", {});
  TTable* table = Keep(std::move(cols));
  table->Column(0)->UnitText = "ms";
  table->Column(0)->TimeUnit = 2;
  for (int32_t r = 1; r <= 50; ++r) {
    table->Column(0)->Values->SetValue(r, ValueStatus::Valid, r);  // 1 ms steps: 1000 a second
    table->Column(1)->Values->SetValue(r, ValueStatus::Valid, r % 7);
  }
  TQtable* pane = Show(table);
  ASSERT_EQ(TableSoundRate(*table, false), 1000);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    auto* form = dynamic_cast<TQueryForm*>(Screen->ActiveForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Edit->Text(), "44100") << "the last rate";
    form->Edit->SetText("9000");
    QTest::keyClick(form->Edit->Widget(), Qt::Key_Return);
  });
  std::unique_ptr<TWavFile> sound = pane->BuildColumnSound(1);
  ASSERT_TRUE(sound);
  EXPECT_EQ(LastSoundRate(), 9000);
  EXPECT_EQ(sound->Image().DataString().size(), 44u + 50 * 2);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  EXPECT_FALSE(pane->BuildColumnSound(1)) << "cancelled: no sound";
  EXPECT_EQ(LastSoundRate(), 9000);
}

TEST_F(QtableTest, ValuesOutsideTheColumnsRangeAskWhichRangeToPlay) {
  auto cols = std::make_unique<TColumnCollection>(10, 10, 2001);
  Add(*cols, std::make_unique<TColumnType>("n", "", Source(ChanKind::Sequence), 2, 0.0, 1.0, 1, 1, 1, 3, 0, 0, false,
                                           false, false, AxisX, 1, 0));
  AddValueList(*cols, "y", {5, 20});
  TQtable* pane = Show(Keep(std::move(cols)));
  auto first = [](const TWavFile& w) {
    const std::string d = w.Image().DataString();
    return static_cast<int16_t>(static_cast<uint8_t>(d[44]) | static_cast<uint8_t>(d[45]) << 8);
  };
  harness::Shell().Answers.push_back(6);  // Yes: their own range
  const auto own = pane->BuildColumnSound(1);
  ASSERT_TRUE(own);
  EXPECT_EQ(first(*own), -16384);
  ASSERT_EQ(Boxes.size(), 1u);
  harness::Shell().Answers.push_back(7);  // No: the column's 0..10
  const auto column = pane->BuildColumnSound(1);
  ASSERT_TRUE(column);
  EXPECT_EQ(first(*column), 0);
  AddValueList(*pane->Table->Columns, "z", {1, 2});
  Boxes.clear();
  pane->BuildColumnSound(2);
  EXPECT_TRUE(Boxes.empty()) << "values inside the range: no question";
}

}  // namespace

TEST_F(QtableTest, EditingTheTableTellsTheMainWindowAndKeepsSelectionAndTopRow) {
  TTable* table = Measured();
  for (int i = 0; i < 40; ++i) AddPoint(i, {1.0 * i});
  int32_t answer = mrCancel;
  std::vector<int32_t> columns;
  TMainWindowCreators creators;
  creators.EditTable = [&](TComponent*, TTable*& edited, int32_t column, uint8_t& flag) {
    EXPECT_EQ(edited, table);
    columns.push_back(column);
    flag = 1;
    if (answer == mrOk) edited->Column(2)->Name = "g";
    return answer;
  };
  InstallMainWindowCreators(creators);
  TQtable* pane = Show(table);
  pane->UpdateQuad();
  pane->Grid->SetSelection({2, 20, 3, 23}, 2, 21);
  pane->Grid->SetTopRow(15);
  table->SetModified(false);
  SetDiagramScanMark(true);
  main_->Take();

  MenuOf(pane, "CreateEdittable1");
  EXPECT_EQ(columns, std::vector<int32_t>{1}) << "the cursor's column";
  EXPECT_FALSE(DiagramScanMark());
  ASSERT_FALSE(window_->ScanRows.empty());
  EXPECT_EQ(window_->ScanRows.back(), 0) << "scanning stopped";
  EXPECT_TRUE(main_->Take().empty()) << "Cancel tells nothing";
  EXPECT_FALSE(table->Modified());

  answer = mrOk;
  MenuOf(pane, "CreateEdittable1");
  const std::vector<TTableMessage> told = {{platform::WM_TABLE_COLUMNS_CHANGED, table},
                                           {platform::WM_ITEM_CHANGED, table}};
  EXPECT_EQ(main_->Take(), told);
  EXPECT_TRUE(table->Modified());
  EXPECT_FALSE(pane->EditDialogOpen);
  EXPECT_EQ(pane->Grid->TopRow(), 15);
  EXPECT_EQ(pane->Grid->Selection().FirstRow(), 20);
  EXPECT_EQ(pane->Grid->Selection().LastRowPlus1(), 23);
  EXPECT_EQ(pane->Grid->CurRow(), 21);
}

// An activity whose tables lie in an element table, as deleting one needs.
class ElementTablesActivity : public TableActivity {
public:
  TTabDiagColl* TablesAndDiagrams() const override { return Elements.get(); }
  std::unique_ptr<TTabDiagColl> Elements = std::make_unique<TTabDiagColl>();
};

class QtableActivityTablesTest : public QtableTest {
protected:
  void SetUp() override {
    QtableTest::SetUp();
    SetCurrentActivity(&activity_);
  }
  ElementTablesActivity activity_;
};

TEST_F(QtableActivityTablesTest, DeletingTheTableAsksAndThePaneLetsItGo) {
  AddSensorChannel(1);
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*cols, "t", 0, AxisX);
  AddMeasured(*cols, "s", 1);
  auto owned = std::make_unique<TTable>("T", std::move(cols), true, false, true, false, 0, nullptr);
  owned->Setup();
  TTable* table = owned.get();
  ASSERT_EQ(activity_.Elements->InsertObject(std::move(owned)), nullptr);
  for (int i = 0; i < 5; ++i) AddPoint(i, {1.0 * i});
  TQtable* pane = Show(table);
  pane->UpdateQuad();
  main_->Take();

  harness::Shell().Answers.push_back(7);  // No
  MenuOf(pane, "DeleteTable1");
  EXPECT_EQ(activity_.Elements->Count, 1);
  EXPECT_EQ(pane->Table, table);

  harness::Shell().Answers.push_back(6);  // Yes
  MenuOf(pane, "DeleteTable1");
  EXPECT_EQ(activity_.Elements->Count, 0);
  const std::vector<TTableMessage> told = {{platform::WM_ITEM_CHANGED, table}};
  EXPECT_EQ(main_->Take(), told);
  EXPECT_EQ(pane->Table, nullptr);
  EXPECT_EQ(pane->Item, nullptr);
  // Painting and the menu reach no freed table.
  pane->Widget()->repaint();
  MenuOf(pane);
  pane->UpdateQuad();
}

TEST_F(QtableActivityTablesTest, AnItemNamingASourceShowsThatSourcesTableMadeOnce) {
  TFATElement time("", Lstr(609));
  auto* pane = static_cast<TQtable*>(CreateTablePane(form_, nullptr, &time));
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(activity_.Elements->Count, 1);
  TTable* made = activity_.Elements->Table(0);
  EXPECT_EQ(pane->Table, made);
  EXPECT_EQ(pane->Item, made);
  ASSERT_NE(made->Connection(), nullptr);
  EXPECT_EQ(made->Connection()->Kind, ChanKind::Sensor);
  EXPECT_EQ(made->Connection()->Number, 0);
  auto* again = static_cast<TQtable*>(CreateTablePane(form_, nullptr, &time));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Table, made) << "the table is found, not made twice";
  EXPECT_EQ(activity_.Elements->Count, 1);

  TFATElement nothing("", "no such source");
  EXPECT_EQ(CreateTablePane(form_, nullptr, &nothing), nullptr);
  EXPECT_EQ(activity_.Elements->Count, 1);
}

namespace {

// A table with its own ten rows: a hidden x column, a manual-input column and two value lists.
class QtableOwnRowsTest : public QtableTest {
protected:
  TTable* OwnRows() {
    auto cols = std::make_unique<TColumnCollection>(10, 10, 10);
    List(*cols, "h", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, AxisX);
    List(*cols, "a", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    List(*cols, "b", 4, {50, 40, 30, 20, 10, 60, 70, 80, 90, 100});
    cols->Column(0)->Hidden = true;
    TTable* table = Keep(std::move(cols));
    // The set-up drops manual-input columns; one added afterwards stands as the definition leaves it.
    EXPECT_EQ(Add(*table->Columns, Column("m", Source(ChanKind::Manual), AxisY1, 0, "", 2)), 2);
    return table;
  }
  static void List(TColumnCollection& cols, const std::string& name, int32_t number, const std::vector<double>& values,
                   uint8_t role = AxisY1) {
    const int32_t p = Add(cols, Column(name, Source(ChanKind::ValueList), role, 0, "", number));
    EXPECT_EQ(p, cols.Count);
    for (size_t i = 0; i < values.size(); ++i)
      cols.Column(p - 1)->Values->SetValue(static_cast<int32_t>(i) + 1, ValueStatus::Valid, values[i]);
  }
  // The column's values, row by row; -1 for a cell without a valid value.
  static std::vector<double> Values(TTable& table, int32_t position) {
    std::vector<double> out;
    for (int32_t r = 1; r <= table.Columns->RowCount(); ++r) {
      const TCell c = Cell(*table.Columns, position, r);
      out.push_back(c.Status == ValueStatus::Valid ? c.Value : -1);
    }
    return out;
  }
  template <class Dialog>
  static Dialog* Active() {
    harness::Settle();
    return dynamic_cast<Dialog*>(Screen->ActiveForm());
  }
  static void TapOk(TKestoDialog* d) {
    harness::Tap(d->capOKBtn->Widget()->mapTo(harness::ScreenWidget(), d->capOKBtn->Widget()->rect().center()));
  }
};

TEST_F(QtableOwnRowsTest, UserDefinedDeleteTakesTheSelectedRowsAndItsStep) {
  TTable* table = OwnRows();
  TQtable* pane = Show(table);
  ASSERT_EQ(pane->Grid->ColCount(), 2) << "a and b";
  pane->Grid->GoToCell(1, 3, false, false);
  pane->Grid->GoToCell(1, 6, true, false);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    auto* d = Active<TDelDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id_ed[0]->Text(), "3");
    EXPECT_EQ(d->id_ed[1]->Text(), "6");
    EXPECT_EQ(d->id_ed[2]->Text(), "1");
    EXPECT_EQ(d->RowRange(1).Max, 10);
    d->id_ed[2]->SetText("2");
    TapOk(d);
  });
  MenuOf(pane, "Userdefined1");
  // The table keeps its own row count: the rows after move up, empty ones come last.
  EXPECT_EQ(Values(*table, 3), (std::vector<double>{1, 2, 4, 6, 7, 8, 9, 10, -1, -1})) << "rows 3 and 5 went";
  EXPECT_EQ(pane->Grid->GetCellText(1, 3, 0, false), "4");

  platform::ScriptNextModalLoop([&](platform::HWND) {
    auto* d = Active<TDelDlg>();
    ASSERT_NE(d, nullptr);
    d->id_ed[0]->SetText("1");
    d->id_ed[1]->SetText("4");
    d->id_sel2->SetChecked(true);  // keep the chosen rows only
    TapOk(d);
  });
  MenuOf(pane, "Userdefined1");
  EXPECT_EQ(Values(*table, 3), (std::vector<double>{1, 2, 4, 6, -1, -1, -1, -1, -1, -1}));
}

TEST_F(QtableOwnRowsTest, SortOpensOnTheCursorsColumnPastHiddenAndManualColumns) {
  TTable* table = OwnRows();
  TQtable* pane = Show(table);
  pane->Grid->GoToCell(2, 4, false, false);  // b
  platform::ScriptNextModalLoop([&](platform::HWND) {
    auto* d = Active<TNewSortDialog>();
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->ColumnNames->ItemIndex(), 0);
    const std::string entry = d->ColumnNames->Items()[d->ColumnNames->ItemIndex()];
    EXPECT_EQ(entry.substr(entry.size() - 3), ": b") << entry;
    d->cb_Descending->SetChecked(true);
    TapOk(d);
  });
  MenuOf(pane, "Sort1");
  EXPECT_EQ(Values(*table, 4), (std::vector<double>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
  EXPECT_EQ(Values(*table, 3), (std::vector<double>{10, 9, 8, 7, 6, 1, 2, 3, 4, 5})) << "whole rows move";
  EXPECT_EQ(Values(*table, 1), Values(*table, 3)) << "the hidden column too";
  EXPECT_EQ(pane->Grid->GetCellText(2, 1, 0, false), "100");
}

TEST_F(QtableOwnRowsTest, CopyColumnAsksForTheNameAndAddsAValueList) {
  TTable* table = OwnRows();
  TQtable* pane = Show(table);
  TMenuItem* copy = nullptr;
  std::vector<std::string> captions;
  TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
    copy = FindMenuItem(menu.Items(), "Copycolumn2");
    for (int i = 0; copy && i < copy->Count(); ++i) captions.push_back(copy->Items(i)->Caption());
    return std::string();
  });
  pane->PopupAtControl(pane);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Visible());
  EXPECT_EQ(captions, (std::vector<std::string>{"h", "m", "a", "b"}));
  SetDiagramScanMark(true);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    auto* form = Active<TQueryForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Edit->Text(), LstrFmt(582, "b"));
    form->Edit->SetText("b2");
    QTest::keyClick(form->Edit->Widget(), Qt::Key_Return);
  });
  copy->Items(3)->Click();
  EXPECT_FALSE(DiagramScanMark()) << "scanning ends first";
  ASSERT_EQ(table->Columns->Count, 5);
  EXPECT_EQ(table->Column(4)->Name, "b2");
  EXPECT_EQ(table->Column(4)->Kind(), ChanKind::ValueList);
  EXPECT_EQ(Values(*table, 5), Values(*table, 4));

  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  pane->CopyColumn(2);
  EXPECT_EQ(table->Columns->Count, 5) << "cancelled: no copy";
}

TEST_F(QtableOwnRowsTest, EraseAsksAndEmptiesATableWithItsOwnRows) {
  TTable* table = OwnRows();
  TQtable* pane = Show(table);
  main_->Take();
  harness::Shell().Answers.push_back(7);  // No
  MenuOf(pane, "Eraseallvalues2");
  EXPECT_EQ(host_.Erases, 0) << "not the main window's erase";
  EXPECT_EQ(ValueOf(*table->Columns, 3, 2), 2.0);
  EXPECT_TRUE(main_->Take().empty());
  harness::Shell().Answers.push_back(6);  // Yes
  MenuOf(pane, "Eraseallvalues2");
  EXPECT_NE(Cell(*table->Columns, 3, 2).Status, ValueStatus::Valid);
  EXPECT_EQ(pane->Grid->GetCellText(1, 2, 0, false), "");
  EXPECT_EQ(table->Columns->RowCount(), 10) << "the rows stay";
  const std::vector<TTableMessage> told = {{platform::WM_TABLE_DATA_CHANGED, table}};
  EXPECT_EQ(main_->Take(), told);
}

TEST_F(QtableOwnRowsTest, TheHeaderIsDrawnInTheTablesOwnFont) {
  TQtable* plain = Show(OwnRows());
  TTable* table = OwnRows();
  TFontObject big;
  big.Name = "DejaVu Sans";
  big.Height = -24;
  table->SetFont(&big);
  TQtable* pane = Show(table);
  EXPECT_GT(pane->HeaderTextHeight, plain->HeaderTextHeight + 8);
  EXPECT_TRUE(pane->HeaderFont->Style() & fsBold);
  EXPECT_EQ(pane->HeaderFont->Color(), 0x800000u);
  EXPECT_EQ(pane->Grid->Top(), pane->HeaderHeight() - pane->BorderY);
  EXPECT_TRUE(harness::MatchesGolden(pane->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "table-own-font"));
}

TEST_F(QtableOwnRowsTest, DisplayAsDiagramAsksTheMainWindowToShowTheTable) {
  TTable* table = OwnRows();
  TQtable* pane = Show(table);
  const auto menu = MenuOf(pane);
  EXPECT_FALSE(Has(menu, "DisplayasaDiagram1")) << "always hidden";
  pane->DisplayAsDiagramClick();
  harness::Settle();
  ASSERT_EQ(window_->Deferred.size(), 1u);
  EXPECT_EQ(window_->Deferred[0].first, wkDiagram);
  EXPECT_EQ(window_->Deferred[0].second, table);
}

}  // namespace
