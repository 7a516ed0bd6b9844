// The diagram pane in a slot of 320 x 190: following a run, painting from its buffer, resizing,
// the zoom drag, the pan arrows, its table's deletion and items that do not resolve.
#include "diagram/tests/graph/GraphFixture.h"

namespace {

TEST_F(GraphTest, RowsArrivingDuringARunEndAsAWholeRedraw) {
  TTable& t = RunTable(1);
  TGraph* g = Pane(&t);
  ASSERT_NE(g, nullptr);
  g->Repaint();
  const int32_t drawings = g->Picture.Drawings;
  for (int32_t r = 2; r <= 12; ++r) {
    AddPoint(r, {10.0 * r});
    g->UpdateQuad();
  }
  EXPECT_EQ(g->Picture.PointsDrawn, 12);
  EXPECT_EQ(g->Picture.Drawings, drawings);  // only the new rows were drawn
  const QImage incremental = g->Buffer.copy();
  g->UpdateQuad();  // no new rows: nothing drawn
  EXPECT_EQ(g->Picture.Drawings, drawings);
  EXPECT_EQ(g->Buffer, incremental);
  g->Redraw();
  EXPECT_EQ(g->Buffer, incremental);
  // The data reach beyond the view's right edge only after row 20.
  EXPECT_FALSE(g->PanRight->Visible());
}

TEST_F(GraphTest, CoveringAndUncoveringRepaintsFromTheBuffer) {
  TTable& t = RunTable(5);
  TGraph* g = Pane(&t);
  g->Repaint();
  const int32_t drawings = g->Picture.Drawings;
  const int32_t paints = g->Paints;
  g->SetVisible(false);
  harness::Settle();
  g->SetVisible(true);
  g->Repaint();
  EXPECT_GT(g->Paints, paints);
  EXPECT_EQ(g->Picture.Drawings, drawings);
  // A changed table value marks the buffer; the next paint redraws once.
  g->ItemDataChanged();
  g->Repaint();
  EXPECT_EQ(g->Picture.Drawings, drawings + 1);
}

TEST_F(GraphTest, AResizeRebuildsTheBufferAndKeepsTheArrowInsets) {
  TTable& t = RunTable(5);
  TGraph* g = Pane(&t);
  slot_->SetBounds(0, 25, 200, 150);  // the pane fills its slot
  harness::Settle();
  EXPECT_EQ(g->Buffer.size(), QSize(200, 150));
  EXPECT_TRUE(g->BufferDirty || g->Picture.Drawings > 0);
  EXPECT_EQ(g->PanUp->Top(), 15);
  EXPECT_EQ(g->PanLeft->Left(), 20);
  EXPECT_EQ(g->PanRight->Left() + g->PanRight->Width(), 180);
  EXPECT_EQ(g->PanDown->Top() + g->PanDown->Height(), 135);
}

TEST_F(GraphTest, ZoomDragPanAndZoomOut) {
  TTable& t = RunTable(20);
  TGraph* g = Pane(&t);
  g->Repaint();
  // A drag from (80, 40) to (160, 120) in the pane.
  const QPoint origin(0, 25);
  harness::Press(origin + QPoint(80, 40));
  QTest::mouseMove(harness::ScreenWidget(), origin + QPoint(120, 80));
  QTest::mouseMove(harness::ScreenWidget(), origin + QPoint(160, 120));
  harness::Release(origin + QPoint(160, 120));
  harness::Settle();
  ASSERT_TRUE(g->Picture.View.Zoomed());
  EXPECT_NEAR(g->Picture.View.XMin, 48.0 / 256 * 20, 0.2);
  EXPECT_NEAR(g->Picture.View.XMax, 128.0 / 256 * 20, 0.2);
  EXPECT_TRUE(g->PanRight->Visible());
  EXPECT_TRUE(g->PanLeft->Visible());
  // One pan step to the right: 2 % of the span, nothing recorded.
  const double span = g->Picture.View.XMax - g->Picture.View.XMin;
  const double before = g->Picture.View.XMin;
  const int32_t recorded = g->Picture.View.ZoomStack.Count;
  g->PanClick(g->PanRight);
  EXPECT_NEAR(g->Picture.View.XMin, before + span * 0.02, 1e-9);
  EXPECT_EQ(g->Picture.View.ZoomStack.Count, recorded);
  // A tap does not zoom.
  harness::Tap(origin + QPoint(100, 100));
  EXPECT_EQ(g->Picture.View.ZoomStack.Count, recorded);
  g->ZoomOut(true);
  EXPECT_FALSE(g->Picture.View.Zoomed());
  EXPECT_DOUBLE_EQ(g->Picture.View.XMax, 20);
}

TEST_F(GraphTest, ThePanRepeatRunsOnTheClockAndStopsAtTheDataEdge) {
  TTable& t = RunTable(20);
  TGraph* g = Pane(&t);
  g->ZoomTo(0, 10, 0, 200, false);
  ASSERT_TRUE(g->PanRight->Visible());
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  const QPoint at(g->PanRight->Left() + 5, 25 + g->PanRight->Top() + 5);
  harness::Press(at);
  const double first = g->Picture.View.XMin;
  EXPECT_NEAR(first, 0.2, 1e-9);  // one step at once
  harness::PumpFor(clock, 290);
  EXPECT_NEAR(g->Picture.View.XMin, first, 1e-9);
  harness::PumpFor(clock, 20);
  EXPECT_NEAR(g->Picture.View.XMin, 0.4, 1e-9);  // the first repeat after 300 ms
  harness::PumpFor(clock, 3000);
  EXPECT_NEAR(g->Picture.View.XMax, 20, 1e-9);  // held until the data's edge
  EXPECT_FALSE(g->PanRight->Visible());
  harness::Release(at);
}

TEST_F(GraphTest, TheDeletedTableIsLetGoAndThePaneStaysUsable) {
  TTable& t = RunTable(5);
  TGraph* g = Pane(&t);
  g->Repaint();
  TTableNotice notice(TableIdentity(&t));
  platform::SendMessage(g->Handle(), platform::WM_ITEM_CHANGED, 1,
                        reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&notice)));
  EXPECT_EQ(g->Table, nullptr);
  EXPECT_EQ(g->Item, nullptr);
  Acts.Tables.FreeAll();  // the table goes
  g->Repaint();
  g->UpdateQuad();
  g->Tick();
  EXPECT_TRUE(g->Picture.SensorsMissing);
  EXPECT_FALSE(g->PanLeft->Visible());
}

TEST_F(GraphTest, AnItemThatDoesNotResolveKeepsTheOldPane) {
  auto* old = new TStandInQuad(slot_, 0, nullptr);
  old->SetParent(slot_);
  TObject stranger;
  EXPECT_EQ(TGraph::CreateReplacing(old, &stranger), nullptr);
  harness::Settle();
  EXPECT_EQ(old->Parent(), slot_);
}

TEST_F(GraphTest, RowNoticesRedrawOnlyForShownChannels) {
  TTable& t = RunTable(5);
  AddSensorChannel(2);  // no column shows it
  TGraph* g = Pane(&t);
  g->Repaint();
  g->BufferDirty = false;
  TMeasurementRowsPayload rows(TMeasurementRows{2, 3});
  const auto payload = reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&rows));
  platform::SendMessage(g->Handle(), platform::WM_MEASUREMENT_ROWS, MeasurementValueSet, payload);
  EXPECT_FALSE(g->BufferDirty);
  t.Columns->FixedRows = 5;  // a table with its own rows ignores them all
  platform::SendMessage(g->Handle(), platform::WM_MEASUREMENT_ROWS, MeasurementRowsDeleted, payload);
  EXPECT_FALSE(g->BufferDirty);
}

TEST_F(GraphTest, ACommitThatReplacesTheColumnsIsPaintedBeforeItsNotices) {
  TTable& t = RunTable(5);
  TGraph* g = Pane(&t);
  g->Repaint();
  // A definition's commit: one column more, the sensor column gone; the old column set is freed.
  auto cols = std::make_unique<TColumnCollection>(10, 10, 3);
  AddValueList(*cols, "x", {1, 2, 3}, AxisX);
  AddValueList(*cols, "v", {4, 5, 6});
  AddValueList(*cols, "w", {7, 8, 9}, AxisY2);
  TTable next("M", std::move(cols), true, false, false, false, 0, nullptr);
  t.Assign(next);
  t.Setup();
  t.Columns->UpdateScales();
  g->ItemDataChanged();
  g->Repaint();  // before +152 and +112
  g->UpdateQuad();
  EXPECT_EQ(g->Picture.PointsDrawn, 3);
}

TEST_F(GraphTest, TheMenuOffersTheViewCommandsAndEndsAZoomDrag) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  const auto shown = OpenMenu(g);
  EXPECT_TRUE(shown.count("Zoomtofit1"));
  EXPECT_TRUE(shown.count("NewDiagram"));
  EXPECT_FALSE(shown.count("Zoomout1"));  // nothing recorded yet
  EXPECT_FALSE(shown.count("DisplayasaTable1"));
  OpenMenu(g, "Zoomtofit1");
  EXPECT_TRUE(g->Picture.View.Zoomed());
  EXPECT_NEAR(g->Picture.View.XMax, 12, 1e-9);
  EXPECT_TRUE(OpenMenu(g).count("Zoomout1"));
  OpenMenu(g, "NewDiagram");
  EXPECT_EQ(host_.NewDiagrams, 1);
  // A drag under way when the menu opens ends without zooming.
  const int32_t recorded = g->Picture.View.ZoomStack.Count;
  g->MouseDown(mbLeft, 0, 80, 40);
  ASSERT_TRUE(g->ZoomDrag.has_value());
  OpenMenu(g);
  EXPECT_FALSE(g->ZoomDrag.has_value());
  g->MouseUp(mbLeft, 0, 200, 150);
  EXPECT_EQ(g->Picture.View.ZoomStack.Count, recorded);
}

TEST_F(GraphTest, ZoomsCountAsChangesAndTheChannelAndTriggerNotices) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->ClearChanged();
  EXPECT_FALSE(g->IsModified());
  g->ZoomTo(2, 4, 0, 50, false);
  EXPECT_TRUE(g->IsModified());
  EXPECT_FALSE(g->ViewState().empty());
  g->ClearChanged();
  EXPECT_FALSE(g->IsModified());
  // The trigger moved to a position another sensor stands at: nothing; to the shown one: the
  // zoom stays (the view is refreshed without the reset flag).
  platform::SendMessage(g->Handle(), platform::WM_TRIGGER_CHANGED, 7, 0);
  platform::SendMessage(g->Handle(), platform::WM_TRIGGER_CHANGED, 1, 0);
  EXPECT_TRUE(g->Picture.View.Zoomed());
  // Zoom out for the time channel (kind 0, number 0).
  platform::SendMessage(g->Handle(), platform::WM_ZOOM_OUT_CHANNEL, 0, 0);
  EXPECT_FALSE(g->Picture.View.Zoomed());
  EXPECT_TRUE(g->IsModified());
}

TEST_F(GraphTest, ScanningShowsTheRowOfEveryPaneAndStopsWithEnter) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  g->StartScanning();
  EXPECT_TRUE(DiagramScanMark());
  // The main window relays the position to every pane: here by hand.
  TScanPosition record;
  record.Kind = ScanTableRow;
  record.Row = 5;
  platform::SendMessage(g->Handle(), platform::WM_SCAN_POSITION, 1, std::make_unique<TScanPositionPayload>(record));
  EXPECT_TRUE(g->ScanCrossShown);
  EXPECT_EQ(g->ScanAt.Row, 5);
  EXPECT_DOUBLE_EQ(g->ScanAt.X, 5);   // read from this diagram's own columns
  EXPECT_DOUBLE_EQ(g->ScanAt.Y, 50);
  // A row past this table's end draws no cross and leaves none behind.
  record.Row = 40;
  platform::SendMessage(g->Handle(), platform::WM_SCAN_POSITION, 1, std::make_unique<TScanPositionPayload>(record));
  EXPECT_FALSE(g->ScanCrossShown);
  g->Repaint();
  uint16_t enter = 13;
  g->KeyDown(enter, 0);
  EXPECT_FALSE(DiagramScanMark());
  uint16_t right = 39;
  g->KeyDown(right, 0);  // not scanning: nothing
  EXPECT_FALSE(DiagramScanMark());
}

}  // namespace

namespace {

class ReadOutTest : public GraphTest {
protected:
  // The main window's relay of a scan position, by hand.
  static void Relay(TGraph* g, int32_t Row) {
    TScanPosition record;
    record.Kind = ScanTableRow;
    record.Row = Row;
    platform::SendMessage(g->Handle(), platform::WM_SCAN_POSITION, 1, std::make_unique<TScanPositionPayload>(record));
    harness::Settle();
  }
  static std::vector<std::string> Shown(const TShowWindow& R) {
    std::vector<std::string> c;
    for (const TShowRec& l : R.Lines)
      if (l.Shown) c.push_back(l.Caption);
    return c;
  }
};

TEST_F(ReadOutTest, TheScannedRowIsReadOutWithItsEarlierRun) {
  TTable& t = RunTable(12);
  EarlierRun(t, 12, false);
  TGraph* g = Pane(&t);
  ASSERT_NE(g->ReadOut, nullptr);
  EXPECT_FALSE(g->ReadOut->Visible());
  g->StartScanning();
  Relay(g, 3);
  ASSERT_TRUE(g->ReadOut->Visible());
  EXPECT_EQ(Shown(*g->ReadOut), (std::vector<std::string>{"t", "F", "Run 1 F"}));
  ASSERT_EQ(g->ReadOut->Lines.size(), 3u);
  EXPECT_DOUBLE_EQ(g->ReadOut->Lines[1].Value, 30);
  EXPECT_DOUBLE_EQ(g->ReadOut->Lines[2].Value, 15);
  // The box takes its text's size plus 4 and keeps its right edge on the pane's.
  g->ReadOut->Repaint();
  harness::Settle();
  g->ReadOut->Repaint();
  EXPECT_EQ(g->ReadOut->Left() + g->ReadOut->Width(), 320);
  EXPECT_GT(g->ReadOut->Width(), 20);
  EXPECT_EQ(g->ReadOut->Top(), 0);
  EXPECT_TRUE(harness::MatchesGolden(g->ReadOut->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden",
                                     "diagram-readout-earlier-run"));
  // +145: the lines are made anew with the runs now kept.
  EarlierRun(t, 12, true);
  platform::SendMessage(g->Handle(), platform::WM_EARLIER_RUNS_CHANGED, 0x100, 0);
  Relay(g, 2);
  EXPECT_EQ(Shown(*g->ReadOut), (std::vector<std::string>{"t", "F", "Run 2 F"}));  // run 1 is at 2.5 there
  // Scanning stops: the box hides.
  platform::SendMessage(g->Handle(), platform::WM_SCAN_POSITION, 0, 0);
  EXPECT_FALSE(g->ReadOut->Visible());
}

TEST_F(ReadOutTest, TheBoxFollowsADragThatEndsWhenABoxTakesTheStylus) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->StartScanning();
  Relay(g, 3);
  g->ReadOut->Repaint();
  harness::Settle();
  TShowWindow* r = g->ReadOut;
  const int32_t left = r->Left(), top = r->Top();
  const QPoint origin(0, 25);
  const QPoint grip = origin + QPoint(left + 4, top + 4);
  harness::Stroke({grip, grip + QPoint(-20, 10), grip + QPoint(-60, 30)});
  EXPECT_EQ(r->Left(), left - 60);
  EXPECT_EQ(r->Top(), top + 30);
  EXPECT_FALSE(r->Dragging());
  // A box that opens mid-drag takes the stylus: later moves leave the box where it is.
  QTest::mousePress(r->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_TRUE(r->Dragging());
  platform::ReleaseCapture();  // what a modal loop does as it starts
  EXPECT_FALSE(r->Dragging());
  QTest::mouseMove(r->Widget(), QPoint(40, 40));
  EXPECT_EQ(r->Left(), left - 60);
  QTest::mouseRelease(r->Widget(), Qt::LeftButton, {}, QPoint(40, 40));
}

TEST_F(ReadOutTest, AZoomDragEndsWhenABoxTakesTheStylus) {
  TTable& t = RunTable(20);
  TGraph* g = Pane(&t);
  g->Repaint();
  g->MouseDown(mbLeft, 0, 80, 40);
  ASSERT_TRUE(g->ZoomDrag.has_value());
  platform::ReleaseCapture();
  EXPECT_FALSE(g->ZoomDrag.has_value());
  g->MouseUp(mbLeft, 0, 200, 150);
  EXPECT_FALSE(g->Picture.View.Zoomed());
}

}  // namespace

namespace {

TEST_F(GraphTest, CursorsOfZoomInAndThePanArrowsAndThePictures) {
  TTable& t = RunTable(20);
  TGraph* g = Pane(&t);
  g->ZoomTo(0, 10, 0, 200, false);
  EXPECT_EQ(platform::CursorName(g->ZoomCursor), "KestoZoomCursor");
  EXPECT_EQ(platform::CursorName(g->ScanCursor), "ScanCursor");
  EXPECT_EQ(platform::CursorName(g->PredictCursor), "PredictCursor");
  OpenMenu(g, "Zoomin1");
  EXPECT_TRUE(g->ZoomArmed);
  EXPECT_EQ(platform::GetCursor(), g->ZoomCursor);
  // A press on an arrow shows the default cursor; the release brings the one before back.
  const QPoint at(g->PanRight->Left() + 5, 25 + g->PanRight->Top() + 5);
  harness::Press(at);
  EXPECT_EQ(platform::CursorName(platform::GetCursor()), platform::ArrowCursorName);
  harness::Release(at);
  EXPECT_EQ(platform::GetCursor(), g->ZoomCursor);
  // Arrows and buttons take their pictures' sizes (buttons 2 more).
  EXPECT_EQ(g->PanRight->Width(), 13);
  EXPECT_EQ(g->GridButton->Width(), 18);
  EXPECT_EQ(g->GridButton->Top() + g->GridButton->Height(), 190 - 1);
  EXPECT_EQ(g->ZoomButton->Left() + g->ZoomButton->Width(), 320);
}

}  // namespace

namespace {

TEST_F(GraphTest, AnItemNamingASourceShowsThatSourcesTableMadeOnce) {
  TFATElement time("", Lstr(609));
  const int32_t before = Acts.Tables.Count;
  TGraph* g = Pane(&time);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(Acts.Tables.Count, before + 1);
  ASSERT_NE(g->Table, nullptr);
  ASSERT_NE(g->Table->Connection(), nullptr);
  EXPECT_EQ(g->Table->Connection()->Kind, ChanKind::Sensor);
  TGraph* again = Pane(&time);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Table, g->Table);
  EXPECT_EQ(Acts.Tables.Count, before + 1);
  TFATElement nothing("", "no such source");
  EXPECT_EQ(Pane(&nothing), nullptr);
}

}  // namespace

namespace {

class GraphCommandsTest : public GraphTest {
protected:
  // A table of its own three rows: x, v on the left, w on the right.
  TTable& OwnRows() {
    auto cols = std::make_unique<TColumnCollection>(10, 10, 3);
    AddValueList(*cols, "x", {1, 2, 3}, AxisX);
    AddValueList(*cols, "v", {4, 5, 6});
    AddValueList(*cols, "w", {7, 8, 9}, AxisY2);
    TTable& t = NewTable("Own", std::move(cols));
    t.Setup();
    t.Columns->UpdateScales();
    return t;
  }
  // The main window's messages of one kind with their first parameters, in order.
  std::vector<platform::WPARAM> Sent(platform::UINT Msg) {
    std::vector<platform::WPARAM> w;
    for (const harness::TSeenMessage& m : Window().Messages)
      if (m.Msg == Msg) w.push_back(m.WParam);
    return w;
  }
  // The main window's relay of +112 for the pane's table.
  static void Relay112(TGraph* g, TTable& T, platform::WPARAM Flags) {
    TTableNotice notice(TableIdentity(&T));
    platform::SendMessage(g->Handle(), platform::WM_ITEM_CHANGED, Flags,
                          reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&notice)));
  }
};

TEST_F(GraphCommandsTest, EditDiagramAndItsStyleAnnounceTheChangeAndKeepOrResetTheZoom) {
  TTable& t = OwnRows();
  TGraph* g = Pane(&t);
  TMainWindowCreators creators;
  uint8_t flag = 0;
  int32_t edits = 0;
  creators.EditDiagram = [&](TComponent*, TTable*& T, uint8_t& F) {
    ++edits;
    EXPECT_EQ(T, &t);
    F = flag;
    return static_cast<int32_t>(mrOk);
  };
  creators.DiagramStyle = [&](TComponent*, TTable*&, bool& Grid) {
    Grid = true;
    return static_cast<int32_t>(mrOk);
  };
  InstallMainWindowCreators(creators);
  const auto shown = OpenMenu(g);
  for (const char* item : {"CreateEditdiagram1", "Diagramstyle1", "Eraseallvalues1", "Copycolumn1", "DeleteDiagram1"})
    EXPECT_TRUE(shown.count(item)) << item;
  g->ZoomTo(1, 2, 4, 5, false);
  SetDiagramScanMark(true);
  Window().Messages.clear();
  OpenMenu(g, "CreateEditdiagram1");
  EXPECT_FALSE(DiagramScanMark());  // scanning ends first
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(Sent(platform::WM_TABLE_COLUMNS_CHANGED).size(), 1u);
  EXPECT_EQ(Sent(platform::WM_ITEM_CHANGED), std::vector<platform::WPARAM>{0});
  Relay112(g, t, 0);
  EXPECT_TRUE(g->Picture.View.Zoomed());  // kept without the reset flag
  flag = 1;
  Window().Messages.clear();
  OpenMenu(g, "CreateEditdiagram1");
  EXPECT_EQ(Sent(platform::WM_ITEM_CHANGED), std::vector<platform::WPARAM>{4});
  Relay112(g, t, 4);
  EXPECT_FALSE(g->Picture.View.Zoomed());
  // The style dialog sets the grid; the item's change shows it.
  OpenMenu(g, "Diagramstyle1");
  EXPECT_TRUE(t.Grid);
  Relay112(g, t, 0);
  EXPECT_TRUE(g->GridButton->Down());
  EXPECT_TRUE(g->Picture.ShowGrid);
  InstallMainWindowCreators({});
}

TEST_F(GraphCommandsTest, EraseAllValuesAsksForATableOfItsOwnRows) {
  TTable& t = OwnRows();
  TGraph* g = Pane(&t);
  auto value = [&](int32_t Row) {
    uint8_t status = 0;
    const double v = t.Columns->Value(2, Row, status, CurrentMeasurement(), -1, CurrentTimeBase);
    return status == ValueStatus::Valid ? v : -1;
  };
  harness::Shell().Answers.push_back(7);  // No
  OpenMenu(g, "Eraseallvalues1");
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Text, Lstr(863));
  EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(864));
  EXPECT_DOUBLE_EQ(value(2), 5);
  EXPECT_TRUE(Sent(platform::WM_TABLE_DATA_CHANGED).empty());
  harness::Shell().Answers.push_back(6);  // Yes
  OpenMenu(g, "Eraseallvalues1");
  EXPECT_EQ(value(2), -1);
  EXPECT_EQ(Sent(platform::WM_TABLE_DATA_CHANGED).size(), 1u);
}

TEST_F(GraphCommandsTest, CopyColumnOffersEachColumnAndAddsTheCopy) {
  TTable& t = OwnRows();
  TGraph* g = Pane(&t);
  std::vector<std::string> captions;
  TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& m) {
    if (TMenuItem* copy = FindMenuItem(m.Items(), "Copycolumn1"))
      for (int32_t i = 0; i < copy->Count(); ++i) captions.push_back(copy->Items(i)->Caption());
    return std::string();
  });
  g->PopupAtControl(g);
  EXPECT_EQ(captions, (std::vector<std::string>{"x", "v", "w"}));
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  g->CopyColumn(1);
  ASSERT_EQ(t.Columns->Count, 4);
  EXPECT_EQ(t.Column(3)->Name, LstrFmt(582, "v"));
  // Eight columns: no Copy Column.
  for (int i = 0; i < 4; ++i) AddValueList(*t.Columns, "c" + std::to_string(i), {1, 2, 3});
  EXPECT_FALSE(OpenMenu(g).count("Copycolumn1"));
}

TEST_F(GraphCommandsTest, DeleteDiagramFromItsOwnMenuThenATickAndAPaint) {
  TTable& t = OwnRows();
  TGraph* g = Pane(&t);
  const int32_t before = Acts.Tables.Count;
  // The main window tells its panes of the deletion: here the pane hears it straight.
  SetMainWindowHandle(g->Handle());
  harness::Shell().Answers.push_back(6);  // Yes
  OpenMenu(g, "DeleteDiagram1");
  SetMainWindowHandle(Window().Handle());
  harness::Settle();
  EXPECT_EQ(Acts.Tables.Count, before - 1);
  g->Tick();
  g->Repaint();
  g->UpdateQuad();
  EXPECT_EQ(g->Table, nullptr);
}

}  // namespace

namespace {

TEST_F(GraphTest, InputByModeTapsMovesShiftAndCursors) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  const QPoint origin(0, 25);
  // Scanning: the row under the stylus is picked at the press and as it moves (the pane hears its
  // own positions, as the main window relays them).
  g->StartScanning();
  SetMainWindowHandle(g->Handle());
  harness::Press(origin + QPoint(32 + 64, 100));  // x 5
  EXPECT_EQ(g->ScanAt.Row, 5);
  QTest::mouseMove(g->Widget(), QPoint(32 + 128, 100), 0);  // x 10
  EXPECT_EQ(g->ScanAt.Row, 10);
  harness::Release(origin + QPoint(32 + 128, 100));
  SetMainWindowHandle(Window().Handle());
  QTest::mouseMove(g->Widget(), QPoint(32 + 64, 100), 0);  // the stylus is up: no pick
  EXPECT_EQ(g->ScanAt.Row, 10);
  // The cursor over the pane by mode.
  g->MouseMove(0, 100, 100);
  EXPECT_EQ(platform::CursorName(platform::GetCursor()), "ScanCursor");
  uint16_t shift = 0x10;
  g->KeyDown(shift, ssShift);
  EXPECT_EQ(platform::CursorName(platform::GetCursor()), "KestoZoomCursor");
  shift = 0x10;
  g->KeyUp(shift, 0);
  EXPECT_EQ(platform::CursorName(platform::GetCursor()), "ScanCursor");
  // A Shift tap while scanning zooms instead of picking.
  const int32_t recorded = g->Picture.View.ZoomStack.Count;
  g->MouseDown(mbLeft, ssShift, 80, 40);
  EXPECT_TRUE(g->ZoomDrag.has_value());
  g->CancelZoomDrag();
  EXPECT_EQ(g->Picture.View.ZoomStack.Count, recorded);
  uint16_t enter = 13;
  g->KeyDown(enter, 0);
  g->MouseMove(0, 100, 100);
  EXPECT_EQ(platform::GetCursor(), 0u);  // nothing on: no cursor
  // Over a visible pan arrow the arrow's own.
  g->ZoomTo(2, 6, 0, 200, false);
  ASSERT_TRUE(g->PanRight->Visible());
  g->MouseMove(0, g->PanRight->Left() + 2, g->PanRight->Top() + 2);
  EXPECT_EQ(platform::CursorName(platform::GetCursor()), platform::ArrowCursorName);
}

TEST_F(GraphTest, ATapOnADiagramWithoutDataDoesNothing) {
  KnowSensor(1, "Force", "N");
  AddSensorChannel(1);
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*cols, "t", 0, AxisX);
  AddMeasured(*cols, "F", 1);
  TTable& t = NewTable("Empty", std::move(cols));
  t.Setup();
  TGraph* g = Pane(&t);
  harness::Tap(QPoint(100, 100));
  EXPECT_FALSE(g->ZoomDrag.has_value());
  EXPECT_FALSE(g->Picture.View.Zoomed());
  EXPECT_FALSE(DiagramScanMark());
}

}  // namespace
