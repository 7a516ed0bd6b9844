#include "panes/definition/GraphStyleFrame.h"

#include "foundation/services/Palette.h"
#include "foundation/text/LanguageFile.h"
#include "measure_ui/forms/FormParts.h"

namespace {

constexpr int32_t ColumnWidth = 74;
constexpr int32_t ItemHeight = 13;

// The focus frame's pattern: a checker of palette entries 0 and 15.
TColor CheckColour(int32_t x, int32_t y) { return PaletteColor((x + y) & 1 ? 0 : 15); }

}  // namespace

void DrawStyleItem(TCanvas& Canvas, const TRect& R, TOwnerDrawState State, bool ColourList, int32_t Index) {
  TPen& pen = *Canvas.Pen();
  TBrush& brush = *Canvas.Brush();
  const TColor oldPenColour = pen.Color, oldBrushColour = brush.Color;
  const int32_t oldPenWidth = pen.Width;
  const TPenStyle oldPenStyle = pen.Style;
  const TBrushStyle oldBrushStyle = brush.Style;
  const TColor window = ColorToRGB(clWindow);
  brush.Style = bsSolid;
  brush.Color = window;
  Canvas.FillRect(R);
  pen.Style = psSolid;
  if (ColourList) {
    pen.Width = 1;
    pen.Color = brush.Color = ColourOfCode(Index);
    Canvas.Rectangle(R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3);
  } else {
    pen.Width = LineWidthOfIndex(Index);
    pen.Color = ColorToRGB(clWindowText);
    const int32_t y = (R.Top + R.Bottom) / 2;
    Canvas.Line(R.Left + 3, y, R.Right - 3, y);
  }
  pen.Width = 1;
  pen.Color = State & odSelected ? clBlack : window;
  brush.Style = bsClear;
  Canvas.Rectangle(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  const bool focused = State & odFocus;
  auto border = [&](int32_t x, int32_t y) { Canvas.SetPixel(x, y, focused ? CheckColour(x, y) : window); };
  for (int32_t x = R.Left; x < R.Right; ++x) {
    border(x, R.Top);
    border(x, R.Bottom - 1);
  }
  for (int32_t y = R.Top + 1; y < R.Bottom - 1; ++y) {
    border(R.Left, y);
    border(R.Right - 1, y);
  }
  pen.Color = oldPenColour;
  pen.Width = oldPenWidth;
  pen.Style = oldPenStyle;
  brush.Color = oldBrushColour;
  brush.Style = oldBrushStyle;
}

TGraphStyleFrame::TGraphStyleFrame(TComponent* AOwner) : TPanel(AOwner) {
  SetName("GraphStyleFrame");
  BevelOuter = bvNone;
  SetCaption("");
  auto column = [this](int32_t k, const char* label, const char* labelName, const char* comboName, TLabel*& l,
                       TComboBox*& c) {
    l = MakeControl<TLabel>(this, this, labelName, k * ColumnWidth, 0, ColumnWidth - 2, 14, label);
    c = MakeDropDownList(this, this, comboName, k * ColumnWidth, 15, ColumnWidth - 2);
    c->OnChange = [this](TObject* s) { ComboChange(s); };
  };
  column(0, "Color:", "st_color", "cb_ColorY", st_color, cb_ColorY);
  column(1, "Marker:", "st_points", "cb_PointsY", st_points, cb_PointsY);
  column(2, "Type:", "st_LineType", "cb_LinesY", st_LineType, cb_LinesY);
  column(3, "Line width:", "st_LineWidth", "cb_LineWidth", st_LineWidth, cb_LineWidth);
  // The colours and widths are shown as swatches and samples, drawn here.
  for (TComboBox* owned : {cb_ColorY, cb_LineWidth}) {
    owned->SetStyle(csOwnerDrawFixed);
    owned->ItemHeight = ItemHeight;
    const bool colours = owned == cb_ColorY;
    owned->OnDrawItem = [owned, colours](TWinControl*, int32_t index, const TRect& rect, TOwnerDrawState state) {
      DrawStyleItem(*owned->Canvas(), rect, state, colours, index);
    };
  }
  for (int32_t i = 0; i < MarkerItemCount; ++i) cb_PointsY->Items().Add(MarkerItemText(i));
  cb_PointsY->DropDownCount = 8;
  for (int32_t i = 0; i < LineTypeCount; ++i) cb_LinesY->Items().Add(LineTypeText(i));
  for (int32_t i = 0; i < LineWidthItemCount; ++i) cb_LineWidth->Items().Add(std::to_string(LineWidthOfIndex(i)));
}

void TGraphStyleFrame::SetStyle(const TColumnStyle& Style, int32_t HighestColour) {
  filling_ = true;
  shown_ = Style;
  picked_ = {};
  cb_ColorY->Items().Clear();
  for (int32_t i = 0; i <= HighestColour && i < ColourCount; ++i)
    cb_ColorY->Items().Add(LstrByName(ColourChoiceNameKey(i)));
  const TStyleSelection s = SelectionOfStyle(Style, HighestColour);
  cb_ColorY->SetItemIndex(s.Colour);
  cb_LineWidth->SetItemIndex(s.LineWidth);
  cb_LinesY->SetItemIndex(s.LineType);
  cb_PointsY->SetItemIndex(s.Marker);
  filling_ = false;
  UpdateLineWidthState();
}

TColumnStyle TGraphStyleFrame::GetStyle() const {
  const TStyleSelection s{cb_ColorY->ItemIndex(), cb_PointsY->ItemIndex(), cb_LinesY->ItemIndex(),
                          cb_LineWidth->ItemIndex()};
  return StyleOfSelection(shown_, s, picked_);
}

void TGraphStyleFrame::UpdateLineWidthState() {
  const bool enabled = LineWidthEnabled(cb_LinesY->ItemIndex());
  cb_LineWidth->SetEnabled(enabled);
  st_LineWidth->SetEnabled(enabled);
}

void TGraphStyleFrame::ComboChange(TObject* Sender) {
  if (filling_) return;
  if (Sender == cb_ColorY) picked_.Colour = true;
  if (Sender == cb_PointsY) picked_.Marker = true;
  if (Sender == cb_LinesY) picked_.LineType = true;
  if (Sender == cb_LineWidth) picked_.LineWidth = true;
  if (Sender == cb_LinesY) UpdateLineWidthState();
}
