#include "diagram/readout/ShowWindow.h"

#include <QFontMetrics>
#include <QWidget>
#include <cmath>

#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "foundation/text/Fonts.h"
#include "foundation/text/LanguageFile.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/QtFontServices.h"
#include "platform/win/Messages.h"
#include "platform/win/qt/Capture.h"
#include "platform/win/qt/InputState.h"

namespace {

// The table's columns read fresh, and their values by column number.
class TableSource : public TReadOutSource {
public:
  explicit TableSource(TTable* T) : t_(T) {}
  std::vector<TReadOutColumn> Columns() override {
    std::vector<TReadOutColumn> out;
    if (!t_) return out;
    TColumnCollection& cols = *t_->Columns;
    for (int32_t i = 0; i < cols.Count; ++i) {
      const TColumnType* c = cols.Column(i);
      out.push_back({c->Number, c->Name, c->AxisRole, c->Hidden, c->Decimals, c->Colour});
    }
    return out;
  }
  int32_t EarlierRuns() override {
    TOldMeasurements* old = PreviousMeasurements();
    return t_ && old ? old->Count : 0;
  }
  double Value(int32_t Number, int32_t Row, int32_t Run, uint8_t& Status) override {
    Status = ValueStatus::EmptyRow;
    if (!t_) return 0;
    TColumnCollection& cols = *t_->Columns;
    for (int32_t i = 0; i < cols.Count; ++i) {
      if (cols.Column(i)->Number != Number) continue;
      tMeasureColl* m = CurrentMeasurement();
      if (Run >= 0) {
        TOldMeasurements* old = PreviousMeasurements();
        if (!old || Run >= old->Count) return 0;
        m = old->Measurement(Run);
      }
      const double v = cols.Value(i + 1, Row, Status, m, Run, CurrentTimeBase);
      if (Status == ValueStatus::Valid && !std::isfinite(v)) Status = ValueStatus::Invalid;
      return v;
    }
    return 0;
  }
  std::string EarlierRunCaption(int32_t RunNumber, const std::string& Name) override {
    return LstrFmt(583, std::to_string(RunNumber) + " " + Name);
  }

private:
  TTable* t_;
};

// Marked text on a device canvas.
class CanvasText : public TMarkedTextCanvas {
public:
  explicit CanvasText(platform::Canvas& C) : c_(C) {}
  TTextMetric TextMetrics() override {
    const QFontMetrics m(c_.Font());
    TTextMetric t;
    t.Ascent = m.ascent();
    t.Descent = m.descent();
    t.Height = m.ascent() + m.descent();
    t.ExternalLeading = std::max(0, m.lineSpacing() - t.Height);
    return t;
  }
  TColor TextColor() override { return colour_; }
  void SetTextColor(TColor A) override {
    colour_ = A;
    c_.SetTextColor(A);
  }
  int32_t TextWidth(std::string_view A) override { return c_.TextExtent(A).width(); }
  void TextOut(int32_t X, int32_t Y, std::string_view A) override { c_.TextOut(X, Y, A); }

private:
  platform::Canvas& c_;
  TColor colour_ = 0;
};

constexpr TColor BoxColour = 0xF6EEE7;

}  // namespace

TShowWindow::TShowWindow(TWinControl* AOwner, TTable* ATable) : TKestoGeneralPanel(AOwner, nullptr), Table(ATable) {
  SetName("ReadOut");
  BevelOuter = bvNone;
  VisibleAfterCreate = false;
  // (The main window's large-font level + 1) x 8 points; the level is 0 here.
  font_ = CreatePointSizeFont(0, 8);
  SetBounds(0, 0, 8, 8);
  SetVisible(false);
}

TShowWindow::~TShowWindow() {
  if (dragging_ && platform::GetCapture() == Handle()) platform::ReleaseCapture();
  if (font_) platform::DeleteObject(font_);
}

void TShowWindow::ChangeState(uint32_t SetBits, uint32_t ClearBits) {
  State = (State | SetBits) & ~ClearBits;
  if (State == 0) {
    EndDrag();
    SetVisible(false);
    return;
  }
  Lines.clear();
  if ((State & ReadOutColumns) != 0) {
    TableSource source(Table);
    Lines = MakeReadOutLines(source);
  }
  SetVisible(true);
  Widget()->raise();
  Repaint();
}

void TShowWindow::ShowValuesAt(const TReadOutPosition& Position) {
  if (Lines.empty()) return;
  TableSource source(Table);
  ::ShowValuesAt(source, Lines, Position);
  Invalidate();
}

std::string TShowWindow::Text() const {
  return ReadOutText(Lines, [](uint8_t Status) { return LstrPlain(static_cast<uint16_t>(355 + Status)); });
}

void TShowWindow::ForgetTable() {
  Table = nullptr;
  Lines.clear();
  State = 0;
  EndDrag();
  SetVisible(false);
}

void TShowWindow::Paint() {
  platform::Canvas* c = platform::CanvasFromHandle(Canvas()->Handle());
  if (!c) return;
  const platform::HGDIOBJ oldFont = c->SelectObject(font_);
  CanvasText text(*c);
  const std::string shown = Text();
  TTextRect measured;
  DrawMarkedText(text, shown, measured, true, 0);
  const int32_t w = ClientWidth() - 4, h = ClientHeight() - 4;
  if (measured.Right == w && measured.Bottom == h) {
    c->SetPen(platform::LogPen{platform::PS_SOLID, 1, 0});
    c->SetBrush(platform::LogBrush{platform::BS_SOLID, BoxColour});
    c->Rectangle(0, 0, ClientWidth(), ClientHeight());
    c->SetBkMode(platform::TRANSPARENT);
    TTextRect at{2, 2, w + 2, h + 2};
    DrawMarkedText(text, shown, at, false, 0);
  } else {
    // Grow or shrink to the text, the right edge and the top kept; the next paint draws.
    const int32_t right = Left() + Width();
    const int32_t width = measured.Right + 4, height = measured.Bottom + 4;
    SetBounds(right - width, Top(), width, height);
    Invalidate();
  }
  c->SelectObject(oldFont);
}

void TShowWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKestoGeneralPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  Widget()->raise();
  platform::SetCapture(Handle());
  dragging_ = true;
  startLeft_ = Left();
  startTop_ = Top();
  startX_ = Left() + X;
  startY_ = Top() + Y;
}

void TShowWindow::MouseMove(TShiftState Shift, int X, int Y) {
  TKestoGeneralPanel::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  if (!platform::PrimaryButtonDown() || platform::GetCapture() != Handle()) {
    EndDrag();
    return;
  }
  // X and Y are in the box, which moves along: its parent's coordinates do not.
  const int32_t dx = Left() + X - startX_, dy = Top() + Y - startY_;
  if (Left() == startLeft_ + dx && Top() == startTop_ + dy) return;
  SetBounds(startLeft_ + dx, startTop_ + dy, Width(), Height());
  Repaint();
}

void TShowWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKestoGeneralPanel::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) EndDrag();
}

void TShowWindow::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  if (platform::GetCapture() == Handle()) platform::ReleaseCapture();
}

platform::LRESULT TShowWindow::WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) {
  switch (Msg) {
    case platform::WM_ERASEBKGND:
      return 1;
    case platform::WM_CAPTURECHANGED:
      dragging_ = false;  // a box opened or another window took the stylus: the drag ends
      return 0;
    default:
      return TKestoGeneralPanel::WndProc(Msg, WParam, LParam);
  }
}
