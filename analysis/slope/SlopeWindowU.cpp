/*
 * Shows a tangent on a scanned data point and reports its slope. The graph holds the state: Angle
 * is what the user turns, while Slope, Vertical and Line are worked out from it in DrawScanPoint,
 * shown as text by ScanPointChanged and drawn by Paint. Without a tangent the mouse scans points;
 * releasing the button, or Space, puts a tangent on the point, and then the keys, the arrow
 * buttons and dragging the line turn it. The window supplies the controls, with panels standing in
 * for the disabled edits that hold the values.
 */
#include "analysis/slope/SlopeWindowU.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPen>

#include "analysis/graphs/Painting.h"
#include "data/processes/Process.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "foundation/services/Palette.h"
#include "foundation/text/DisplayNumbers.h"
#include "foundation/text/LanguageFile.h"
#include "platform/gdi/Canvas.h"
#include "shell/utilities/UiUtilities.h"

namespace {
constexpr uint16_t VkCtrl = 0x11, VkSpace = 0x20, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;

// Column counts from 1; 0 or a number beyond the table's columns gives 0 decimals.
int32_t ColumnDecimals(TTable& Table, int32_t Column) {
  return Column > 0 && Column <= Table.Columns->Count ? Table.Column(Column - 1)->Decimals : 0;
}
}  // namespace

tslopedrawwindow::tslopedrawwindow(TSlopeWindow& AOwner, int32_t Left, int32_t Top, int32_t Width, int32_t Height)
    : tscanningwindow(&AOwner, AOwner, Left, Top, Width, Height), Owner(AOwner) {}

void tslopedrawwindow::Rebuild() {
  tscanningwindow::Rebuild();
  Owner.Label5->SetCaption("");
}

void tslopedrawwindow::reset() {
  TangentShown = false;
  tscanningwindow::reset();
}

// ScanRow 0 means that no point was found, and then no tangent appears.
void tslopedrawwindow::TapCentre() {
  ScanRow = NearestPosition(Width() / 2, Height() / 2);
  if (ScanRow != 0) ShowTangent();
}

// A new tangent starts at 45 degrees on the screen, whatever the slope of the data.
void tslopedrawwindow::ShowTangent() {
  Angle = 45.0;
  TangentShown = true;
  ShowRow();
}

void tslopedrawwindow::Turn(double Degrees) {
  Angle = NormalAngle(Angle + Degrees);
  ShowRow();
}

void tslopedrawwindow::DrawScanPoint(double X, double Y) {
  // Cleared first, so that Paint and MouseDown do not use the Line of an earlier point when none
  // is worked out now.
  LineDrawn = false;
  if (TangentShown) {
    // The slope over the visible spans, so that the drawn line keeps the angle on the screen.
    Vertical = IsVerticalAngle(Angle);
    // The y span is taken as top minus bottom because pixel rows count downwards, which makes it
    // positive on an axis that rises upwards.
    Slope = SlopeFromAngle(Angle, PixelToX(Width()) - PixelToX(0), PixelToY(0) - PixelToY(Height()), Width(),
                           Height());
    LineDrawn = TangentLine(Scales, X, Y, Slope, Vertical, Line);
  }
  tscanningwindow::DrawScanPoint(X, Y);
}

void tslopedrawwindow::ScanPointChanged() {
  tscanningwindow::ScanPointChanged();
  if (TangentShown) {
    const int32_t decimals = std::max(ColumnDecimals(*Owner.Table, Owner.XColumnNo),
                                      ColumnDecimals(*Owner.Table, Owner.DataColumn));
    // EditsActive is off while the text is set, and the old value is put back, so a caller that
    // had switched it off finds it so. The explicit EditChanged then passes the new text on, among
    // others to the id_cstatic panel.
    const bool active = Owner.EditsActive;
    Owner.EditsActive = false;
    Owner.id_cc->SetText(SlopeText(Vertical ? NAN : Slope, decimals));
    Owner.EditsActive = active;
    Owner.EditChanged(Owner.id_cc);
    Owner.ShowThirdValue(true);
    Owner.SetHint(Lstr(1002));
  } else {
    Owner.ShowThirdValue(false);
    Owner.SetHint(Lstr(1003));
  }
}

void tslopedrawwindow::Paint() {
  tscanningwindow::Paint();
  if (!Shown || !TangentShown || !LineDrawn) return;
  platform::Canvas* canvas = platform::CanvasFromHandle(Canvas()->Handle());
  if (!canvas) return;
  QPainter& dc = canvas->Painter();
  dc.save();
  dc.setPen(QPen(ToQColor(PaletteColor(0)), 1, Qt::SolidLine));
  dc.drawLine(QPointF(Line.X1, Line.Y1), QPointF(Line.X2, Line.Y2));
  dc.restore();
}

bool tslopedrawwindow::processKey(uint16_t Key) {
  if (!TangentShown) {
    if (Key != VkSpace) return tscanningwindow::processKey(Key);
    if (ScanRow != 0) ShowTangent();
    return true;
  }
  switch (Key) {
    case VkCtrl:
      // Kept as state because processKey gets no shift state; Up and Down then turn by 10 degrees
      // instead of 0.5.
      CtrlHeld = true;
      return true;
    case VkSpace:
      TangentShown = false;
      // The pointer's place is remembered so that a mouse move reporting the same place does not
      // scan again and replace a point chosen with the keys.
      savedX_ = lastX_;
      savedY_ = lastY_;
      pendingSpace_ = true;
      ShowRow();
      return true;
    case VkLeft:
      PreviousPoint();
      return true;
    case VkRight:
      NextPoint();
      return true;
    case VkUp:
      Turn(CtrlHeld ? 10 : 0.5);
      return true;
    case VkDown:
      Turn(CtrlHeld ? -10 : -0.5);
      return true;
    default:
      return tscanningwindow::processKey(Key);
  }
}

void tslopedrawwindow::KeyDown(uint16_t& Key, TShiftState Shift) {
  // A key other than Ctrl brings the current Ctrl state with it, which corrects CtrlHeld when the
  // release of Ctrl went to another control.
  if (Key != VkCtrl) CtrlHeld = (Shift & ssCtrl) != 0;
  tscanningwindow::KeyDown(Key, Shift);
}

void tslopedrawwindow::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (Key == VkCtrl) CtrlHeld = false;
  tscanningwindow::KeyUp(Key, Shift);
}

void tslopedrawwindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  lastX_ = X;
  lastY_ = Y;
  // A press on the line starts a drag and does not reach the scanning code; a press elsewhere
  // removes the tangent and scans, and MouseUp puts a new one on the point found.
  if (TangentShown) {
    if (Shown && LineDrawn && HitsLine(Line, X, Y)) {
      Dragging = true;
      SetFocus();
      return;
    }
    TangentShown = false;
    Invalidate();
  }
  tscanningwindow::MouseDown(Button, Shift, X, Y);
}

void tslopedrawwindow::MouseMove(TShiftState Shift, int X, int Y) {
  lastX_ = X;
  lastY_ = Y;
  if (Dragging) {
    // dy is point minus pointer since pixel rows count downwards. Turn adds to Angle, so it is
    // given the difference: a pointer 30 pixels right of and 30 above the point means 45 degrees,
    // and with Angle at 20 the turn is 25. On the point itself there is no direction, so nothing
    // turns.
    const double dy = YToPixel(ScanY) - Y, dx = X - XToPixel(ScanX);
    if (dx != 0 || dy != 0) Turn(ArcTanFull(dy, dx) * 180 / std::numbers::pi - Angle);
    Repaint();
    return;
  }
  if (!TangentShown) {
    if (pendingSpace_ && X == savedX_ && Y == savedY_)
      Repaint();
    else
      tscanningwindow::MouseMove(Shift, X, Y);
    pendingSpace_ = false;
    Invalidate();
  }
}

void tslopedrawwindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  tscanningwindow::MouseUp(Button, Shift, X, Y);
  // Returning here keeps the angle just dragged; ShowTangent would set it back to 45.
  if (Dragging) {
    Dragging = false;
    return;
  }
  if (ScanRow != 0) ShowTangent();
}

TSlopeWindow::TSlopeWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles,
                           double AXMin, double AXMax, double AYMin, double AYMax, double AY2Min, double AY2Max)
    : TFunctionWindow(AOwner, ATable, AColumn, ALineStyles, AXMin, AXMax, AYMin, AYMax, AY2Min, AY2Max) {
  SetName("SlopeWindow");
  SetCaption("Slope");
  KeyboardMode = 1;
  HandKeysToGraph();
  HelpTopic = 2034;
  HideMethodControls();
  auto panel = [this](const char* name) {
    auto* p = PlaceControl(new TPanel(this), this, name, 0, 0, 10, 10);
    p->SetColor(clWhite);
    p->BevelOuter = bvLowered;
    return p;
  };
  st_Slope = PlaceLabel(this, "st_Slope", 100, 6, 36, true);
  st_Slope->SetCaption("Slope:");
  id_cc->SetBounds(138, 0, 78, id_cc->Height());
  UpArrow1 = PlaceSpeedButton(this, "UpArrow1", 218, 0, 12, 12, "+");
  DownArrow1 = PlaceSpeedButton(this, "DownArrow1", 218, 12, 12, 12, "-");
  Label5 = PlaceLabel(this, "Label5", 232, 6, 60, false);
  CopySlope = PlaceSpeedButton(this, "CopySlope", 294, 0, 25, 25, "C");
  Label1 = PlaceLabel(this, "Label1", 0, 220, 38, true);
  id_aa->SetBounds(40, 214, 56, id_aa->Height());
  UpArrow = PlaceSpeedButton(this, "UpArrow", 96, 214, 12, 12, "+");
  DownArrow = PlaceSpeedButton(this, "DownArrow", 96, 226, 12, 12, "-");
  Label3 = PlaceLabel(this, "Label3", 110, 220, 24, false);
  Label2 = PlaceLabel(this, "Label2", 132, 220, 24, true);
  id_bb->SetBounds(158, 214, 56, id_bb->Height());
  Label4 = PlaceLabel(this, "Label4", 216, 220, 40, false);
  id_astatic = panel("id_astatic");
  id_bstatic = panel("id_bstatic");
  id_cstatic = panel("id_cstatic");
  OkSpeed->SetBounds(268, 214, 25, 25);
  CancelSpeed->SetBounds(294, 214, 25, 25);
  CopySlope->OnClick = [this](TObject* s) { CopySlopeClick(s); };
  const std::pair<TSpeedButton*, int32_t> arrows[] = {{UpArrow, 1}, {DownArrow, 2}, {UpArrow1, 3}, {DownArrow1, 4}};
  for (const auto& [b, action] : arrows) {
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
    const int32_t a = action;
    b->OnMouseDown = [this, a](TObject*, TMouseButton, TShiftState Shift, int, int) {
      // This reading of Ctrl is taken at the press and holds for the whole repeat.
      const bool ctrl = (Shift & ssCtrl) != 0;
      StartRepeat([this, a, ctrl] { ArrowAction(a, ctrl); }, SpinFirstDelay, SpinRepeatDelay);
    };
    b->OnMouseUp = [this, a](TObject*, TMouseButton, TShiftState, int, int) {
      StopRepeat();
      if (a == 1 || a == 3) Invalidate();
    };
  }
}

void TSlopeWindow::RegisterSpinEdits() {
  AddSpinEdit(id_aa, UpArrow, DownArrow);
  AddSpinEdit(id_cc, UpArrow1, DownArrow1);
}

void TSlopeWindow::KeepEditReferences() {
  // The values show in white panels over the edits; the edits stay out of sight.
  const std::pair<TEdit*, TPanel*> fields[] = {{id_aa, id_astatic}, {id_bb, id_bstatic}, {id_cc, id_cstatic}};
  for (const auto& [edit, panel] : fields) {
    if (!edit || !panel) return;
    // The test lets this method run repeatedly: once an edit is at 10000, its place is no longer
    // copied to the panel, which would otherwise follow it out of sight.
    if (edit->Left() < 10000) {
      panel->SetBounds(edit->Left(), edit->Top(), edit->Width(), edit->Height());
      edit->SetBounds(10000, edit->Top(), edit->Width(), edit->Height());
    }
    edit->SetEnabled(false);
  }
  ParamEdit1 = id_astatic;
  ParamLabel1 = Label1;
  ParamUnit1 = Label3;
  ParamEdit2 = id_bstatic;
  ParamLabel2 = Label2;
  ParamUnit2 = Label4;
  ParamEdit3 = id_cstatic;
  ParamLabel3 = st_Slope;
  ParamUnit3 = Label5;
}

void TSlopeWindow::CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  TypeTable.clear();
  Graph = new tslopedrawwindow(*this, Left, Top, Right - Left, Bottom - Top);
  Process = std::make_unique<TProcess>();
  LoadProcessData();
}

void TSlopeWindow::SelectColumn(int32_t Column) {
  DataColumn = Column;
  LoadProcessData();
  TFunctionWindow::SelectColumn(Column);
  // XColumnNo 0 means no x column, and the unit is then composed with an empty x part.
  const TColumnType* x = XColumnNo > 0 ? Table->Column(XColumnNo - 1) : nullptr;
  const TColumnType* y = Table->Column(DataColumn - 1);
  Label5->SetCaption(ComposeNames(x ? x->Name : "", x ? x->UnitText : "", y->Name, y->UnitText, "", "/", "", "").Unit);
  // The tap at the centre: the tangent on the point nearest it.
  if (auto* g = SlopeGraph()) g->TapCentre();
}

void TSlopeWindow::ShowPointValues(bool Visible) {
  TFunctionWindow::ShowPointValues(Visible);
  UpArrow->SetVisible(Visible);
  DownArrow->SetVisible(Visible);
}

void TSlopeWindow::ShowThirdValue(bool Visible) {
  for (TControl* c : std::initializer_list<TControl*>{st_Slope, id_cstatic, Label5, CopySlope, UpArrow1, DownArrow1})
    c->SetVisible(Visible);
}

void TSlopeWindow::TypeSelected(int32_t) {
  // CreateDrawWindow empties the type table, so the position is ignored and a selection just takes
  // the tangent away.
  if (auto* g = SlopeGraph()) g->reset();
  RedrawGraph();
}

void TSlopeWindow::EditChanged(TObject* Sender) {
  const std::pair<TEdit*, TPanel*> fields[] = {{id_aa, id_astatic}, {id_bb, id_bstatic}, {id_cc, id_cstatic}};
  for (const auto& [edit, panel] : fields)
    if (Sender == edit && panel) panel->SetCaption(" " + edit->Text());
  TFunctionWindow::EditChanged(Sender);
}

void TSlopeWindow::ArrowAction(int32_t Action, bool Ctrl) {
  tslopedrawwindow* g = SlopeGraph();
  if (!g) return;
  switch (Action) {
    case 1:
      g->NextPoint();
      break;
    case 2:
      g->PreviousPoint();
      break;
    case 3:
      // The buttons turn an existing tangent and do not create one; Ctrl counts whether it was
      // held at the press or noted by the graph.
      if (g->TangentShown) g->Turn(Ctrl || g->CtrlHeld ? 10 : 0.5);
      break;
    case 4:
      if (g->TangentShown) g->Turn(Ctrl || g->CtrlHeld ? -10 : -0.5);
      break;
    default:
      break;
  }
}

void TSlopeWindow::CopySlopeClick(TObject*) {
  // Reads the edits, not the panels, whose captions carry an extra leading space.
  CopyTextToClipboard(SlopeCopyText(Label1->Caption(), id_aa->Text(), Label2->Caption(), id_bb->Text(),
                                    st_Slope->Caption(), id_cc->Text()));
}
