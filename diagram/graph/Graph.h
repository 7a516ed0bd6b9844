#pragma once
// The diagram pane: one table of the activity as a diagram drawn into a buffer and copied on
// every paint, following the measurement row by row, with the zoom rectangle, zoom out, fit,
// the pan arrows with their repeat, the grid button and the zoom and show-all tools.
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "diagram/graph/DiagramPicture.h"
#include "diagram/readout/ShowWindow.h"
#include "diagram/scan/model/LiveCross.h"
#include "diagram/scan/model/ScanPick.h"
#include "diagram/sketch/model/Sketch.h"
#include "panes/table/TableGraphQuad.h"
#include "platform/win/qt/Cursors.h"

class TTable;
class TImage;
class TLabel;
class TSpeedButton;
class TTimer;

// Page kind GRAPH.
constexpr uint8_t pkGraph = 5;

class TGraph : public TTableGraphQuad {
public:
  // The pane for Item in Old's place; nil, with Old left in place, when Item is not a table and
  // does not resolve to one. A temporary element stays its maker's.
  static TGraph* CreateReplacing(TPaneServices* Old, TObject* AItem);
  // The same, then the view X1..X2 by Y1..Y2 without recording a zoom step.
  static TGraph* CreateReplacingWithRange(TPaneServices* Old, TObject* AItem, double X1, double X2, double Y1,
                                          double Y2);
  // A standing pane in Parent (the main window's content panel) for Item; nil as above.
  static TGraph* CreateStanding(TWinControl* Parent, TObject* AItem);
  TGraph(TPaneServices* Old, TTable* ATable);
  ~TGraph() override;

  TDiagramPicture Picture;
  QImage Buffer;
  bool BufferEnabled = false;
  bool BufferDirty = false;
  bool Painted = false;
  // Whole drawings of the buffer, and paints (tests count them).
  int32_t Paints = 0;

  TTimer* PanTimer = nullptr;
  TImage* PanLeft = nullptr;
  TImage* PanRight = nullptr;
  TImage* PanUp = nullptr;
  TImage* PanDown = nullptr;
  TSpeedButton* GridButton = nullptr;
  TSpeedButton* ZoomButton = nullptr;
  TSpeedButton* ShowDataButton = nullptr;
  bool ZoomArmed = false;
  // The pane's cursors.
  platform::HCURSOR ScanCursor = 0, ZoomCursor = 0, PredictCursor = 0;
  // Hidden labels whose captions hold the sketch's texts: the new-table item, the overwrite question.
  TLabel* NewTableLabel = nullptr;
  TLabel* OverwriteLabel = nullptr;
  // The value read-out; a child of the pane.
  TShowWindow* ReadOut = nullptr;

  // Pane operations.
  void UpdateQuad() override;
  void DataChanged() override;
  void ItemDataChanged() override;
  void AfterCreate() override;
  void Paint() override;
  void Resized() override;
  void BuildPopupMenu() override;
  bool UpdatePopupMenu() override;
  void UpdateCaption() override;
  // After the interface was connected again: the modes end, then the caption's steps.
  void RefreshPane() override;
  // The table and diagram pane base's questions.
  int32_t CurrentColumn(bool ForAnalysis) override;
  tOWLcollection* GetLineDescs() override;
  void ReleaseLineDescs() override {}
  const tselcol* CellSelection() override { return nullptr; }
  std::array<const char*, 10> AnalysisKeys() const override;
  // The view state that the screen division keeps; a zoom counts as a change until ClearChanged.
  std::string ViewState() const override;
  void ClearChanged() override;
  bool IsModified() const override;

  // The view.
  void ZoomTo(double X1, double X2, double Y1, double Y2, bool Pan);
  void ZoomOut(bool All);
  void ZoomToFit(bool Ctrl);
  void RefreshRanges(bool ResetZoom);
  void Redraw();
  void DrawNewRows();
  void UpdatePanArrows();
  void PanClick(TImage* Arrow);

  // The menu's handlers (bound by the pop-up menu).
  void ZoomInClick(TObject* Sender);
  void ZoomOutClick(TObject* Sender);
  void ZoomToFitClick(TObject* Sender);
  void ZoomToolClick(TObject* Sender);
  void ShowDataToolClick(TObject* Sender);
  void EditDiagramClick(TObject* Sender);
  void DiagramStyleClick(TObject* Sender);
  void DeleteDiagramClick(TObject* Sender);
  void EraseAllValuesClick(TObject* Sender);
  void CopyColumn(int32_t Index);
  void DeletePreviousRunsClick(TObject* Sender);
  void DeleteImportedClick(TObject* Sender);
  void GridButtonMouseUp();
  // The Copy Column item; its sub-items, one per column, are made each time the menu opens.
  TMenuItem* CopyColumnItem = nullptr;

  // Scanning: the row (or free position) the cross marks in this pane, and whether it is drawn.
  TScanPoint ScanAt;
  bool ScanCrossShown = false;
  void ScanClick(TObject* Sender);
  void StartScanning();
  void ScanStep(int32_t Step, bool Clamp);
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  // The cursor for the stylus at (X, Y) of the pane, by mode (10.126's rules).
  void UpdateCursor(int X, int Y, TShiftState Shift);

  // The live cross at the current reading of the x and first y source, on the idle tick: drawn
  // over the buffer's picture while LiveCrossAt is set, repainted only where it was and is.
  void Tick() override;
  void DrawLiveCross(double X, double Y, bool OnRight);
  void EraseLiveCross();
  std::optional<TLiveCrossPlace> LiveCrossAt;
  double LiveX = 0, LiveY = 0;
  // Times the cross was put at a new place (tests count them).
  int32_t LiveCrossDrawings = 0;

  // The prediction sketch (its handlers: sketch/GraphSketch.cpp).
  TSketchEditor Sketch;
  bool Sketching = false;
  // Convert Sketch to Table; its sub-items, one per table it may overwrite, are made each time
  // the menu opens.
  TMenuItem* ExportItem = nullptr;
  void PredictClick(TObject* Sender);
  void StopSketching();
  void ErasePredictionClick(TObject* Sender);
  void AddSketchPoint(double X, double Y);
  // A stylus move in sketch mode, the position converted and clamped into the view.
  void SketchMove(bool ButtonDown, double X, double Y);
  void ExportPredictionClick(TObject* Sender);
  void OverwriteTableClick(TTable* Target);
  // The sketch into Target (nil: a new table named Name, put into the activity); the table, or
  // nil when there is no activity.
  TTable* SketchToTable(TTable* Target, const std::string& Name);

  // The zoom rectangle while it is dragged: anchor and moving corner in world values.
  struct TZoomDrag {
    double X1, Y1, X2, Y2;
  };
  std::optional<TZoomDrag> ZoomDrag;
  // Ends a drag without zooming (a lost capture, a box that opened meanwhile).
  void CancelZoomDrag();

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  platform::LRESULT WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) override;

private:
  void SetUp();
  void FillExportItem();
  void PaintSketch(platform::Canvas& C);
  void InvalidateSketch(const std::vector<TSketchSegment>& Segments);
  int SketchPenWidth() const;
  void FillCopyColumnItem();
  void RebuildBuffer();
  void SwapTools(bool Zoomed);
  void ForgetTable();
  void SetTexts();
  double ClampedX(int X) const;
  double ClampedY(int Y) const;
  void PanArrowDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PanArrowUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PanTimerTick(TObject* Sender);
  void SendScan(const TScanPoint& P);
  void ReceiveScan(platform::WPARAM Sender, platform::LPARAM Record);
  TScanView ScanViewNow() const;
  void ShowCursorNamed(const std::string& Name);
  TLiveReadState LiveReadNow() const;
  // Paints the places of the live cross at once.
  void RepaintPlaces(const std::optional<TLiveCrossPlace>& A, const std::optional<TLiveCrossPlace>& B);

  std::unique_ptr<TRealStack> savedZoomStack_;
  TImage* pressedArrow_ = nullptr;
  platform::HCURSOR cursorAtPress_ = 0;
  bool panCtrl_ = false;
  int32_t panRepeats_ = 0;
  int32_t updateFailures_ = 0;
  bool reportOpen_ = false;
};
