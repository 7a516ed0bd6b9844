#include "diagram/graph/Graph.h"

#include <QWidget>
#include <cmath>

#include "data/activity/ActivityServices.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "data/tables/SourceNames.h"
#include "diagram/graph/GraphPictures.h"
#include "diagram/graph/model/GraphCursor.h"
#include "diagram/graph/model/GraphMenuRules.h"
#include "diagram/graph/model/ViewState.h"
#include "diagram/scan/LiveCrossDrawing.h"
#include "diagram/scan/model/TableScanRows.h"
#include "panes/table/model/ScanPosition.h"
#include "shell/panes/model/ScanMark.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanguageFile.h"
#include "platform/gdi/Canvas.h"
#include "platform/lcl/Buttons.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/Messages.h"
#include "platform/rtl/Beep.h"
#include "platform/win/qt/Capture.h"
#include "platform/win/qt/InputState.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/panes/KestoGeneralPanel.h"
#include "shell/panes/PaneHost.h"

namespace {

constexpr int VkShift = 0x10;
constexpr int VkControl = 0x11;
constexpr int VkMenu = 0x12;
bool KeyHeld(int Key) { return (platform::GetAsyncKeyState(Key) & 0x8000) != 0; }

// A flat button's picture, the button 2 pixels wider and higher.
void SetGlyph(TSpeedButton* B, const QImage& Picture) {
  TBitmap glyph;
  glyph.SetImage(Picture);
  B->SetGlyph(&glyph);
  B->SetBounds(B->Left(), B->Top(), Picture.width() + 2, Picture.height() + 2);
}

// The table an item stands for: the item itself, or the activity's table for the source that
// the item's name names (made on the spot when the activity has none); nil when it names none.
// A temporary element stays its maker's, which frees it.
TTable* ResolveTable(TObject* Item) {
  TTabDiagColl* tables = CurrentActivity() ? CurrentActivity()->TablesAndDiagrams() : nullptr;
  if (auto* table = dynamic_cast<TTable*>(Item)) return table;
  if (!tables) return nullptr;
  std::unique_ptr<TChanDescription> source;
  if (auto* named = dynamic_cast<TKestoObject*>(Item)) source = ChanDescriptionFromName(named->Name());
  const TChanDescription* found = source.get();
  if (!found)
    if (auto* element = dynamic_cast<TFatElementWithDefaults*>(Item)) found = element->Connection();
  return found ? dynamic_cast<TTable*>(tables->FindOrAddForChannel(found, true, nullptr)) : nullptr;
}

}  // namespace

TGraph* TGraph::CreateReplacing(TPaneServices* Old, TObject* AItem) {
  TTable* table = ResolveTable(AItem);
  if (!table) return nullptr;  // the old pane stays
  auto* graph = new TGraph(Old, table);
  graph->AfterConstruction();
  return graph;
}

TGraph* TGraph::CreateStanding(TWinControl* Parent, TObject* AItem) {
  TTable* table = ResolveTable(AItem);
  if (!table) return nullptr;
  auto* graph = new TGraph(nullptr, table);
  graph->SetParent(Parent);
  graph->AfterConstruction();
  return graph;
}

TGraph* TGraph::CreateReplacingWithRange(TPaneServices* Old, TObject* AItem, double X1, double X2, double Y1,
                                         double Y2) {
  TGraph* graph = CreateReplacing(Old, AItem);
  if (graph) {
    graph->Picture.View.ZoomTo(X1, X2, Y1, Y2, true);
    graph->Redraw();
  }
  return graph;
}

TGraph::TGraph(TPaneServices* Old, TTable* ATable) : TTableGraphQuad(Old, pkGraph, ATable), Picture(ATable) {
  Table = ATable;
  SetName("Graph");
  BevelOuter = bvNone;
  HelpContextNumber = 6;
  for (auto [label, key] : {std::pair{&NewTableLabel, "TS_NewPredictTable"},
                            std::pair{&OverwriteLabel, "TS_SketchOverWriteQuestion"}}) {
    *label = new TLabel(this);
    (*label)->SetCaption(LstrInSection("Graph", key));
    (*label)->SetParent(this);
    (*label)->SetVisible(false);
  }
  SetUp();
}

TGraph::~TGraph() = default;

void TGraph::SetTexts() {
  Picture.MissingSensorsMessage = LstrFmt(889, Picture.MissingSensorsText);
  Picture.NoAxesMessage = Lstr(484);
}

void TGraph::SetUp() {
  for (int key : {13, 37, 38, 39, 40}) WantedKeys.set(key);
  SensorsMissing = Picture.SensorsMissing;
  MissingSensorsText = Picture.MissingSensorsText;
  SetTexts();
  Picture.ScreenPixelsPerInch = platform::ScreenPixelsPerInchY();
  BufferEnabled = true;
  PanTimer = new TTimer(this);
  PanTimer->SetEnabled(false);
  PanTimer->SetInterval(50);
  PanTimer->SetOnTimer([this](TObject* s) { PanTimerTick(s); });
  RegisterGraphCursors();
  ScanCursor = platform::LoadCursor("ScanCursor");
  ZoomCursor = platform::LoadCursor("KestoZoomCursor");
  PredictCursor = platform::LoadCursor("PredictCursor");
  // Moves of a hovering stylus reach the pane too: the sketch's rubber line follows them.
  Widget()->setMouseTracking(true);
  auto arrow = [this](TImage*& Box, const char* Name, TArrowPicture Picture) {
    Box = new TImage(this);
    Box->SetName(Name);
    Box->SetParent(this);
    Box->SetPicture(ArrowPicture(Picture));
    Box->OnClick = [this, &Box](TObject*) { PanClick(Box); };
    Box->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PanArrowDown(s, b, sh, x, y); };
    Box->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PanArrowUp(s, b, sh, x, y); };
    Box->SetVisible(false);
  };
  arrow(PanUp, "PanUp", TArrowPicture::Up);
  arrow(PanDown, "PanDown", TArrowPicture::Down);
  arrow(PanLeft, "PanLeft", TArrowPicture::Left);
  arrow(PanRight, "PanRight", TArrowPicture::Right);
  GridButton = new TSpeedButton(this);
  GridButton->SetName("GridButton");
  GridButton->SetParent(this);
  GridButton->SetFlat(true);
  GridButton->GroupIndex = 1;
  GridButton->AllowAllUp = true;
  SetGlyph(GridButton, GridPicture());
  GridButton->SetDown(Table && Table->Grid);
  GridButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { GridButtonMouseUp(); };
  auto tool = [this](TSpeedButton*& B, const char* Name, const QImage& Picture) {
    B = new TSpeedButton(this);
    B->SetName(Name);
    B->SetParent(this);
    B->SetFlat(true);
    SetGlyph(B, Picture);
    B->SetVisible(false);
    ToolButtons.push_back(B);
  };
  tool(ZoomButton, "toolZoom", ZoomOutPicture());
  tool(ShowDataButton, "toolShowData", ShowAllPicture());
  ReadOut = new TShowWindow(this, Table);
  ReadOut->SetParent(this);
  if (DiagramScanMark()) ReadOut->ChangeState(ReadOutColumns, 0);
  if (Table) {
    Picture.RecomputeDataRanges();
    RebuildBuffer();
  }
}

void TGraph::AfterCreate() {
  TTableGraphQuad::AfterCreate();
  SwapTools(Picture.View.Zoomed());
}

void TGraph::SwapTools(bool Zoomed) {
  if (Zoomed) {
    RemoveTool("SHOWDATA");
    AddTool("ZOOM", [this](TObject* s) { ZoomToolClick(s); }, 3247, true);
  } else {
    RemoveTool("ZOOM");
    AddTool("SHOWDATA", [this](TObject* s) { ShowDataToolClick(s); }, 3248, true);
  }
  StopMediaPlay();
  ShowToolButtons();
}

void TGraph::RebuildBuffer() {
  if (!BufferEnabled) return;
  const int w = std::max(1, ClientWidth()), h = std::max(1, ClientHeight());
  if (Buffer.width() != w || Buffer.height() != h) Buffer = QImage(w, h, QImage::Format_RGB32);
  BufferDirty = true;
  const int dx = w / 10, dy = h / 10;
  ReadOut->SetBounds(Width() - ReadOut->Width(), 0, ReadOut->Width(), ReadOut->Height());
  PanUp->SetLeft(0);
  PanUp->SetTop(dy);
  PanDown->SetLeft(0);
  PanDown->SetTop(h - dy - PanDown->Height());
  PanLeft->SetLeft(dx);
  PanLeft->SetTop(h - PanLeft->Height());
  PanRight->SetLeft(w - dx - PanRight->Width());
  PanRight->SetTop(h - PanLeft->Height());
  // The buttons' places (the control's resize step).
  GridButton->SetLeft(0);
  GridButton->SetTop(h - GridButton->Height() - 1);
  for (TSpeedButton* b : {ZoomButton, ShowDataButton}) {
    b->SetLeft(w - b->Width());
    b->SetTop(h - b->Height());
  }
  Invalidate();
}

void TGraph::Resized() {
  TTableGraphQuad::Resized();
  RebuildBuffer();
}

void TGraph::ForgetTable() {
  LiveCrossAt.reset();
  Table = nullptr;
  Item = nullptr;
  Picture.ForgetTable();
  ReadOut->ForgetTable();
  SensorsMissing = true;
  MissingSensorsText.clear();
  SetTexts();
  for (TImage* a : {PanLeft, PanRight, PanUp, PanDown}) a->SetVisible(false);
  Tools.clear();
  ToolsChanged();
  ShowToolButtons();
  BufferDirty = true;
  Invalidate();
}

void TGraph::Redraw() {
  // The whole pane is painted again; the next tick places the cross in the new picture.
  LiveCrossAt.reset();
  Picture.PointsDrawn = 0;
  Picture.HistogramEdges.clear();
  Picture.CatchUpRows();
  if (!Buffer.isNull()) {
    platform::Canvas c(&Buffer);
    Picture.DrawDiagram(c);
    Painted = true;
  }
  BufferDirty = false;
  // The analysis windows start from the view.
  XRange = {Picture.View.XMin, Picture.View.XMax};
  YRange = {Picture.View.YMin, Picture.View.YMax};
  Y2Range = {Picture.View.Y2Min, Picture.View.Y2Max};
  UpdatePanArrows();
  Invalidate();
}

int32_t TGraph::CurrentColumn(bool ForAnalysis) {
  if (!Table) return 0;
  TColumnCollection& cols = *Table->Columns;
  if (!ForAnalysis) return 1 + cols.VisibleColumnIndex(0);
  TColumnType* y = cols.FirstYColumn();
  return y ? cols.IndexOfPointer(static_cast<TObject*>(y)) + 1 : 0;
}

tOWLcollection* TGraph::GetLineDescs() {
  Picture.SyncLineDescs();
  return const_cast<tOWLcollection*>(Picture.LineDescs());
}

std::array<const char*, 10> TGraph::AnalysisKeys() const {
  return {"SelectRemoveData1", "SmoothGraph1", "Derivative1", "Integral1", "Slope1",
          "Area1",             "Functionfit1", "Signalanalysis1", "Summary1", "Histogram1"};
}

void TGraph::DrawNewRows() {
  EraseLiveCross();
  if (Picture.SensorsMissing || !Table) return;
  const int32_t before = Picture.PointsDrawn;
  if (!Buffer.isNull() && !BufferDirty) {
    platform::Canvas c(&Buffer);
    Picture.DrawNewRows(c);
  }
  if (Picture.PointsDrawn != before) {
    UpdatePanArrows();
    Invalidate();
  }
  Tick();
}

void TGraph::UpdateQuad() {
  try {
    if (Table) {
      const int32_t n = Picture.CatchUpRows();
      if (Picture.PointsDrawn < n && Table->Columns->RowDependent)
        ItemDataChanged();
      else if (Picture.PointsDrawn < n && Picture.HasHistogramColumn())
        Redraw();
      else
        DrawNewRows();
    }
    updateFailures_ = 0;
  } catch (...) {
    // Reported once until a call succeeds again, and never while the report is open.
    if (updateFailures_++ == 0 && !reportOpen_) {
      reportOpen_ = true;
      ShowMessage("Fatal error -- exception in TGraph.UpdateQuad");
      reportOpen_ = false;
    }
  }
}

void TGraph::DataChanged() {
  Redraw();
  StopScanning();
  StopSketching();
  Picture.RecomputeDataRanges();
}

void TGraph::ItemDataChanged() {
  Picture.RecomputeDataRanges();
  BufferDirty = true;
  Invalidate();
}

void TGraph::Paint() {
  ++Paints;
  if (BufferDirty) Redraw();
  TCanvas* canvas = Canvas();
  platform::Canvas* c = platform::CanvasFromHandle(canvas->Handle());
  if (!c) return;
  if (!Buffer.isNull()) c->DrawImage(0, 0, Buffer);
  if (LiveCrossAt) DrawLiveCrossAt(*c, *LiveCrossAt);
  if (ScanCrossShown && DiagramScanMark() && !Picture.SensorsMissing) {
    const TScanView v = ScanViewNow();
    const double y = ScanAt.Kind == ScanTableRow ? v.ToLeft(ScanAt.Y) : ScanAt.Y;
    if (v.Contains(ScanAt.X, y, ScanAt.YMissing != 0)) {
      const TDiagramMapping& m = Picture.Mapping;
      c->SetPen(platform::LogPen{platform::PS_DASH, 1, platform::RGB(0, 0, 255)});
      const int px = m.XToPixel(ScanAt.X);
      c->MoveTo(px, m.YToPixel(v.YMin));
      c->LineTo(px, m.YToPixel(v.YMax));
      if (!ScanAt.YMissing) {
        c->MoveTo(m.XToPixel(v.XMin), m.YToPixel(y));
        c->LineTo(m.XToPixel(v.XMax), m.YToPixel(y));
      }
    }
  }
  if (!Picture.SensorsMissing) PaintSketch(*c);
  if (ZoomDrag && !Picture.SensorsMissing) {
    // The zoom rectangle, inverted: from the anchor's pixel to the corner's, both included.
    const TDiagramMapping& m = Picture.Mapping;
    const int x1 = m.XToPixel(ZoomDrag->X1), y1 = m.YToPixel(ZoomDrag->Y1);
    const int x2 = m.XToPixel(ZoomDrag->X2), y2 = m.YToPixel(ZoomDrag->Y2);
    if (x1 != x2 || y1 != y2) {
      const int previous = c->SetROP2(platform::R2_XORPEN);
      c->SetPen(platform::LogPen{platform::PS_SOLID, 1, platform::RGB(255, 255, 255)});
      c->SetBrush(platform::LogBrush{platform::BS_NULL, 0});
      c->Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
      c->SetROP2(previous);
    }
  }
}

void TGraph::ZoomTo(double X1, double X2, double Y1, double Y2, bool Pan) {
  Picture.View.ZoomTo(X1, X2, Y1, Y2, Pan);
  if (!Pan) SwapTools(true);
  Redraw();
}

void TGraph::UpdateCaption() {
  TTableGraphQuad::UpdateCaption();
  if (!Table) return;
  Table->RecalcDerivedColumns(false);
  Picture.SensorsMissing = !Table->SensorsAvailable(Picture.MissingSensorsText);
  SensorsMissing = Picture.SensorsMissing;
  MissingSensorsText = Picture.MissingSensorsText;
  SetTexts();
  if (Picture.SensorsMissing || !Table->Columns->FirstYColumn()) {
    StopScanning();
    StopSketching();
  }
  Picture.ShowGrid = Table->Grid;
  RefreshRanges((LastChangeFlags & 4) != 0);
  Picture.RecomputeDataRanges();
  GridButton->SetDown(Table->Grid);
  ReadOut->ChangeState(0, 0);
}

void TGraph::RefreshPane() {
  StopSketching();
  if (DiagramScanMark()) StopScanning();
  UpdateCaption();
}

std::string TGraph::ViewState() const {
  TViewStateInput in;
  if (const tOWLcollection* descs = Picture.LineDescs())
    for (int32_t i = 0; i < descs->Count; ++i) {
      const auto* d = const_cast<tOWLcollection*>(descs)->AtAs<tlinedesc>(i);
      in.Styles.push_back({d->LineKind, d->MarkerKind, d->Colour});
    }
  const TRealStack& stack = Picture.View.ZoomStack;
  for (int32_t i = 0; i < stack.Count; ++i) in.ZoomStack.push_back(*static_cast<const double*>(stack.Items[i]));
  in.XMin = Picture.View.XMin;
  in.XMax = Picture.View.XMax;
  in.YMin = Picture.View.YMin;
  in.YMax = Picture.View.YMax;
  in.Grid = Picture.ShowGrid ? 1 : 0;
  in.Y2Scale = Picture.View.Link.Scale;
  in.Y2Offset = Picture.View.Link.Offset;
  for (const TSketchPoint& p : Sketch.AllPoints()) in.Sketch.emplace_back(p.X, p.Y);
  TStringList lines;
  WriteViewState(in, lines);
  return lines.Text();
}

void TGraph::ClearChanged() {
  savedZoomStack_ = TRealStack::CreateCopy(Picture.View.ZoomStack);
  TTableGraphQuad::ClearChanged();
}

bool TGraph::IsModified() const {
  if (TTableGraphQuad::IsModified()) return true;
  return savedZoomStack_ ? !savedZoomStack_->Equals(Picture.View.ZoomStack) : Picture.View.Zoomed();
}

void TGraph::ZoomOut(bool All) {
  if (!Picture.View.ZoomOut(All, TStoredRanges::Of(Table ? Table->Columns.get() : nullptr))) return;
  if (!Picture.View.Zoomed()) SwapTools(false);
  Redraw();
}

void TGraph::ZoomToFit(bool Ctrl) {
  if (!Table) return;
  if (!Picture.View.ZoomToFit(Picture.DataExtent(), Picture.HistogramExtents(), Ctrl,
                              TStoredRanges::Of(Table->Columns.get())))
    return;
  SwapTools(true);
  Redraw();
}

void TGraph::RefreshRanges(bool ResetZoom) {
  if (!Table) return;
  Picture.SyncLineDescs();
  TTableGraphQuad::UpdateCaption();
  TColumnCollection& cols = *Table->Columns;
  const bool hasY = cols.XColumn() && cols.FirstYColumn();
  const bool kept = Picture.View.Refresh(Picture.HasValidData() && hasY && !ResetZoom, TStoredRanges::Of(&cols));
  if (!kept) SwapTools(false);
  Redraw();
}

void TGraph::UpdatePanArrows() {
  const TPanArrows a = Picture.Arrows();
  PanLeft->SetVisible(a.Left);
  PanRight->SetVisible(a.Right);
  PanUp->SetVisible(a.Up);
  PanDown->SetVisible(a.Down);
  if (pressedArrow_ && !pressedArrow_->Visible()) PanTimer->SetEnabled(false);
}

void TGraph::PanClick(TImage* Arrow) {
  if (!Arrow || !Table) return;
  TPanDirection d = TPanDirection::Left;
  if (Arrow == PanRight) d = TPanDirection::Right;
  if (Arrow == PanUp) d = TPanDirection::Up;
  if (Arrow == PanDown) d = TPanDirection::Down;
  const TViewBox v = Picture.View.PanStep(d, panCtrl_, Picture.FullExtent());
  ZoomTo(v.XMin, v.XMax, v.YMin, v.YMax, true);
}

void TGraph::PanArrowDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int, int) {
  if (Button != mbLeft) return;
  cursorAtPress_ = platform::SetCursor(platform::LoadCursor(platform::ArrowCursorName));
  pressedArrow_ = dynamic_cast<TImage*>(Sender);
  panCtrl_ = (Shift & ssCtrl) != 0 || KeyHeld(VkControl);
  PanClick(pressedArrow_);
  if (!panCtrl_) {
    PanTimer->SetInterval(300);
    PanTimer->SetEnabled(true);
    panRepeats_ = 0;
  } else {
    pressedArrow_ = nullptr;
    PanTimer->SetEnabled(false);
  }
  panCtrl_ = false;
}

void TGraph::PanArrowUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  pressedArrow_ = nullptr;
  PanTimer->SetEnabled(false);
  platform::SetCursor(cursorAtPress_);
}

void TGraph::PanTimerTick(TObject*) {
  PanTimer->SetInterval(static_cast<uint32_t>(PanRepeatInterval(panRepeats_)));
  ++panRepeats_;
  panCtrl_ = false;
  if (!pressedArrow_ || !platform::PrimaryButtonDown()) {
    // The release went elsewhere: the repeat ends.
    pressedArrow_ = nullptr;
    PanTimer->SetEnabled(false);
    return;
  }
  PanClick(pressedArrow_);
}

void TGraph::BuildPopupMenu() {
  TTableGraphQuad::BuildPopupMenu();
  if (!PaneMenu) return;
  const std::array<const char*, 10> analysis = AnalysisKeys();
  std::vector<std::string> keys;
  std::vector<TNotifyEvent> handlers;
  std::vector<TMenuItem**> refs;
  for (size_t i = 0; i < analysis.size(); ++i) {
    keys.emplace_back(analysis[i]);
    handlers.push_back([this, i](TObject*) { LaunchAnalysis(static_cast<int32_t>(i)); });
    refs.push_back(&AnalysisItems[i]);
  }
  keys.emplace_back("Dataanalysis1");
  handlers.push_back({});
  refs.push_back(&AnalysisItem);
  BindMenuItems(PaneMenu->Items(), keys, handlers, refs);
  BindMenuItems(PaneMenu->Items(),
                {"Zoomin1", "Zoomout1", "Zoomtofit1", "NewDiagram", "Scan", "Stopscanning", "Eraseallvalues1",
                 "CreateEditdiagram1", "Diagramstyle1", "DeleteDiagram", "Previousruns1", "Imported1", "Copycolumn1"},
                {[this](TObject* s) { ZoomInClick(s); }, [this](TObject* s) { ZoomOutClick(s); },
                 [this](TObject* s) { ZoomToFitClick(s); },
                 [](TObject*) {
                   if (TPaneHost* host = PaneHost()) host->NewDiagramClick();
                 },
                 [this](TObject* s) { ScanClick(s); }, [this](TObject* s) { ScanClick(s); },
                 [this](TObject* s) { EraseAllValuesClick(s); }, [this](TObject* s) { EditDiagramClick(s); },
                 [this](TObject* s) { DiagramStyleClick(s); }, [this](TObject* s) { DeleteDiagramClick(s); },
                 [this](TObject* s) { DeletePreviousRunsClick(s); }, [this](TObject* s) { DeleteImportedClick(s); },
                 {}},
                {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, &CopyColumnItem});
  BindMenuItems(PaneMenu->Items(), {"Stoppredicting1", "Predict1", "ExportPrediction1", "Eraseprediction1"},
                {[this](TObject* s) { PredictClick(s); }, [this](TObject* s) { PredictClick(s); },
                 [this](TObject* s) { ExportPredictionClick(s); }, [this](TObject* s) { ErasePredictionClick(s); }},
                {nullptr, nullptr, &ExportItem, nullptr});
  // Playback as Sound: the base's rules and sub-items.
  BindMenuItems(PaneMenu->Items(), {"PlayColumnAsWav"}, {{}}, {&PlaySoundItem});
}

bool TGraph::UpdatePopupMenu() {
  // A zoom rectangle being dragged ends without zooming.
  CancelZoomDrag();
  if (!PaneMenu) return false;
  TGraphMenuState s;
  s.Sketching = Sketching;
  s.SketchHasPoints = Sketch.Points.PointCount() > 0;
  s.Zoomed = Picture.View.Zoomed();
  s.Scanning = DiagramScanMark();
  s.RowsDrawn = Picture.PointsDrawn > 0;
  s.ValidData = Picture.HasValidData();
  s.HasYColumn = Table && Table->Columns->XColumn() && Table->Columns->FirstYColumn();
  s.RunActive = RunActive();
  s.FixedRows = Table && Table->Columns->FixedRows != -1;
  s.MeasuredValues = CurrentMeasurement() && CurrentMeasurement()->RowCount() > 0;
  s.EarlierRuns = PreviousMeasurements() && PreviousMeasurements()->Count > 0;
  s.Background = Table && Table->Columns->HasOld;
  s.Connected = Table && Table->IsConnected();
  s.ColumnCount = Table ? Table->Columns->Count : 0;
  for (const auto& [name, state] : GraphMenuRules(s))
    if (TMenuItem* item = FindMenuItem(PaneMenu->Items(), name)) {
      if (!state.Visible) item->SetVisible(false);
      if (!state.Enabled) item->SetEnabled(false);
    }
  FillCopyColumnItem();
  FillExportItem();
  // The analysis items and the playback follow the base's rules.
  return TTableGraphQuad::UpdatePopupMenu();
}

void TGraph::ZoomInClick(TObject*) {
  ZoomArmed = true;
  platform::SetCursor(ZoomCursor);
}

TScanView TGraph::ScanViewNow() const {
  TScanView v;
  v.XMin = Picture.View.XMin;
  v.XMax = Picture.View.XMax;
  v.YMin = Picture.View.YMin;
  v.YMax = Picture.View.YMax;
  v.Link = Picture.View.Link;
  TColumnType* y = Table ? Table->Columns->FirstYColumn() : nullptr;
  v.YOnRight = y && y->AxisRole == AxisY2;
  return v;
}

void TGraph::ScanClick(TObject*) {
  if (!DiagramScanMark())
    StartScanning();
  else
    StopScanning();
  SetFocus();
}

void TGraph::StartScanning() {
  if (Picture.PointsDrawn < 1) return;
  SetDiagramScanMark(true);
  ScanAt = TScanPoint{};
  ScanStep(1, true);
}

void TGraph::ScanStep(int32_t Step, bool Clamp) {
  if (!Table) return;
  TTableScanRows rows(Table);
  if (const auto p = ::ScanStep(rows, ScanViewNow(), ScanAt, Step, Clamp)) SendScan(*p);
}

void TGraph::SendScan(const TScanPoint& P) {
  TScanPosition record;
  record.Kind = P.Kind;
  record.Row = P.Row;
  record.X = P.X;
  record.Y = P.Y;
  record.YMissing = P.YMissing;
  platform::SendMessage(MainWindowHandle(), platform::WM_SCAN_POSITION, static_cast<platform::WPARAM>(Handle()),
                        std::make_unique<TScanPositionPayload>(record));
}

void TGraph::ReceiveScan(platform::WPARAM Sender, platform::LPARAM Record) {
  if (!Table || !Table->Columns->XColumn() || !Table->Columns->FirstYColumn()) return;
  if (Sender == 0 || Record == 0) {
    ScanCrossShown = false;
    ReadOut->ChangeState(0, ReadOutColumns);
    Invalidate();
    return;
  }
  if (DiagramScanMark()) ReadOut->ChangeState(ReadOutColumns, 0);
  const TScanPosition& r = TScanPositionPayload::Of(Record);
  TScanPoint p{r.Kind, r.Row, r.X, r.Y, r.YMissing};
  TTableScanRows rows(Table);
  if (r.Kind == ScanTableRow || Sender != static_cast<platform::WPARAM>(Handle())) {
    if (r.Kind == ScanTableRow) {
      // A row whose x is not valid in this table shows no cross here.
      if (r.Row < 1 || r.Row > rows.RowCount() || !rows.X(r.Row).Valid) {
        ScanAt = p;
        ScanCrossShown = false;
        if (DiagramScanMark()) ReadOut->ShowValuesAt({true, r.Row, 0, 0});
        Invalidate();
        return;
      }
      p = RowPosition(rows, r.Row);
    }
  }
  const bool wasOutside =
      ScanCrossShown && !ScanViewNow().Contains(ScanAt.X, p.Kind == ScanTableRow ? ScanViewNow().ToLeft(ScanAt.Y) : ScanAt.Y,
                                                ScanAt.YMissing != 0);
  if (wasOutside && DiagramScanMark()) MessageBeep(0);
  ScanAt = p;
  ScanCrossShown = DiagramScanMark();
  if (ScanCrossShown) ReadOut->ShowValuesAt({p.Kind == ScanTableRow, p.Row, p.X, p.Y});
  Invalidate();
}

void TGraph::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (DiagramScanMark() && (Key == 37 || Key == 39)) {
    ScanStep(Key == 37 ? -1 : 1, false);
    Key = 0;
    return;
  }
  if (Key == 13 && (DiagramScanMark() || Sketching)) {
    StopScanning();
    StopSketching();
    Key = 0;
    return;
  }
  if (Key == VkShift && Table && Picture.HasValidData()) {
    TGraphCursorState s;
    s.Scanning = DiagramScanMark();
    s.Sketching = Sketching;
    ShowCursorNamed(GraphCursorAfterShift(s, true));
  }
  TTableGraphQuad::KeyDown(Key, Shift);
}

void TGraph::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (Key == VkShift && Table && Picture.HasValidData()) {
    TGraphCursorState s;
    s.Scanning = DiagramScanMark();
    s.ZoomArmed = ZoomArmed;
    s.Shift = (Shift & ssShift) != 0;
    s.Sketching = Sketching;
    ShowCursorNamed(GraphCursorAfterShift(s, false));
  }
  TTableGraphQuad::KeyUp(Key, Shift);
}
void TGraph::ZoomOutClick(TObject*) { ZoomOut(KeyHeld(VkShift)); }
void TGraph::ZoomToFitClick(TObject*) { ZoomToFit(KeyHeld(VkControl)); }
void TGraph::ZoomToolClick(TObject*) {
  ZoomOut(KeyHeld(VkShift));
  SetFocus();
}
void TGraph::ShowDataToolClick(TObject*) {
  ZoomToFit(KeyHeld(VkControl));
  SetFocus();
}

double TGraph::ClampedX(int X) const {
  return std::clamp(Picture.Mapping.PixelToX(X), Picture.View.XMin, Picture.View.XMax);
}
double TGraph::ClampedY(int Y) const {
  return std::clamp(Picture.Mapping.PixelToY(Y), Picture.View.YMin, Picture.View.YMax);
}

void TGraph::CancelZoomDrag() {
  if (!ZoomDrag) return;
  ZoomDrag.reset();
  if (platform::GetCapture() == Handle()) platform::ReleaseCapture();
  Invalidate();
}

void TGraph::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TTableGraphQuad::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Table || Picture.SensorsMissing || !Picture.HasValidData()) return;
  const double x = ClampedX(X), y = ClampedY(Y);
  if (DiagramScanMark() && !(Shift & ssShift) && !ZoomArmed) {
    TTableScanRows rows(Table);
    if (const auto p = PickRowAt(rows, ScanViewNow(), x, y, (Shift & ssCtrl) != 0, (Shift & ssAlt) != 0, ScanAt))
      SendScan(*p);
    return;
  }
  if (Sketching) {
    AddSketchPoint(x, y);
    return;
  }
  ZoomArmed = false;
  ZoomDrag = TZoomDrag{x, y, x, y};
  platform::SetCapture(Handle());
}

void TGraph::MouseMove(TShiftState Shift, int X, int Y) {
  TTableGraphQuad::MouseMove(Shift, X, Y);
  UpdateCursor(X, Y, Shift);
  if (!ZoomDrag) {
    // Scanning follows the stylus while it is down.
    if (DiagramScanMark() && !(Shift & ssShift) && (Shift & ssLeft) && Table && !Picture.SensorsMissing &&
        Picture.HasValidData() && X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight()) {
      TTableScanRows rows(Table);
      if (const auto p = PickRowAt(rows, ScanViewNow(), ClampedX(X), ClampedY(Y), (Shift & ssCtrl) != 0,
                                   KeyHeld(VkMenu), ScanAt))
        SendScan(*p);
    } else if (Sketching && Table && !Picture.SensorsMissing && !DiagramScanMark()) {
      SketchMove((Shift & ssLeft) != 0, ClampedX(X), ClampedY(Y));
    }
    return;
  }
  if (!platform::PrimaryButtonDown() || platform::GetCapture() != Handle()) {
    CancelZoomDrag();
    return;
  }
  const double x = ClampedX(X), y = ClampedY(Y);
  if (x == ZoomDrag->X2 && y == ZoomDrag->Y2) return;
  ZoomDrag->X2 = x;
  ZoomDrag->Y2 = y;
  Invalidate();
}

void TGraph::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TTableGraphQuad::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !ZoomDrag) return;
  const TZoomDrag d = *ZoomDrag;
  ZoomDrag.reset();
  if (platform::GetCapture() == Handle()) platform::ReleaseCapture();
  Invalidate();
  if (const auto box = Picture.View.ZoomRectangle(d.X1, d.Y1, ClampedX(X), ClampedY(Y))) {
    ZoomTo(box->XMin, box->XMax, box->YMin, box->YMax, false);
    // A row that left the view gives way to the first valid one inside it.
    if (DiagramScanMark()) ScanStep(0, false);
  }
}

void TGraph::ShowCursorNamed(const std::string& Name) {
  if (Name.empty()) return;
  platform::SetCursor(Name == "none" ? 0 : platform::LoadCursor(Name));
}

void TGraph::UpdateCursor(int X, int Y, TShiftState Shift) {
  TGraphCursorState s;
  s.ValidData = Table && !Picture.SensorsMissing && Picture.HasValidData();
  for (TImage* a : {PanLeft, PanRight, PanUp, PanDown})
    if (a->Visible() && X >= a->Left() && X < a->Left() + a->Width() && Y >= a->Top() && Y < a->Top() + a->Height())
      s.OverPanArrow = true;
  s.Scanning = DiagramScanMark();
  s.ZoomArmed = ZoomArmed;
  s.Sketching = Sketching;
  s.Shift = (Shift & ssShift) != 0 || KeyHeld(VkShift);
  s.Ctrl = (Shift & ssCtrl) != 0 || KeyHeld(VkControl);
  s.PrimaryDown = platform::PrimaryButtonDown();
  const std::string name = GraphCursorName(s);
  if (name.empty())
    platform::SetCursor(platform::LoadCursor(platform::ArrowCursorName));
  else
    ShowCursorNamed(name);
}

platform::LRESULT TGraph::WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) {
  using namespace platform;
  switch (Msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_CANCELMODE:
      StopSketching();
      return 0;
    case WM_CAPTURECHANGED:
      // A box opened or another window took the stylus: the zoom drag ends without zooming.
      if (ZoomDrag) {
        ZoomDrag.reset();
        Invalidate();
      }
      return 0;
    case WM_RUN_ENDED: {
      // The base's step, then the whole pane again.
      const LRESULT result = TTableGraphQuad::WndProc(Msg, WParam, LParam);
      Invalidate();
      return result;
    }
    case WM_EARLIER_RUNS_CHANGED:
      ReadOut->ChangeState(0, 0);
      return 0;
    case WM_ITEM_CHANGED: {
      LastChangeFlags = static_cast<uint32_t>(WParam);
      TObject* item = LParam ? NoticeTable(LParam) : nullptr;
      if (!Table || !LParam || item != Table) break;
      // The base answers the rest: UpdateCaption brings the pane in step.
      if (WParam & 1) ForgetTable();
      break;
    }
    case WM_SCAN_POSITION:
      ReceiveScan(WParam, LParam);
      return 0;
    case WM_ZOOM_OUT_CHANNEL:
      if (Table) {
        TColumnCollection& cols = *Table->Columns;
        for (int32_t i = 0; i < cols.Count; ++i) {
          const TColumnType* c = cols.Column(i);
          if (c->Source && c->Source->Kind == ((LParam >> 16) & 0xFFFF) && c->Source->Number == WParam) {
            ZoomOut(true);
            break;
          }
        }
      }
      return 0;
    case WM_TRIGGER_CHANGED:
      if (Table) {
        TColumnCollection& cols = *Table->Columns;
        for (int32_t i = 0; i < cols.Count; ++i) {
          const TColumnType* c = cols.Column(i);
          if (c->Kind() == ChanKind::Sensor && c->Source->Number == WParam) {
            RefreshRanges(false);
            break;
          }
        }
      }
      return 0;
    case WM_FORMULA_LANGUAGE_CHANGED:
      UpdateCaption();
      return 0;
    case WM_TABLE_COLUMNS_CHANGED:
      // The columns were replaced: the descriptions follow them before the next drawing.
      if (Table && (!LParam || NoticeTable(LParam) == Table)) {
        Picture.SyncLineDescs();
        BufferDirty = true;
        Invalidate();
      }
      return 0;
    case WM_MEASUREMENT_ROWS:
      if (Table && Table->Columns->FixedRows == -1 && WParam != 0) {
        if (WParam == MeasurementValueSet) {
          bool shown = false;
          const int32_t channel = LParam ? TMeasurementRowsPayload::Of(LParam).Second : -1;
          if (Table->Columns->ShowsChannel(channel, shown) && shown) ItemDataChanged();
        } else if (WParam == MeasurementRowsDeleted || WParam == MeasurementRowsInserted) {
          ItemDataChanged();
        }
      }
      return 0;
    default:
      break;
  }
  return TTableGraphQuad::WndProc(Msg, WParam, LParam);
}
