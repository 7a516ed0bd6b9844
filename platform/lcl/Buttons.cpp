/*
 * Keeps a speed button's state and paints the button from it. Two values work together: down_
 * remembers whether a grouped button is held, while state_ is the momentary look. Mouse events,
 * enabling and SetDown all end in SetState, which asks for a repaint only when the look changes.
 * Grouping has no object of its own: SetDown finds the other members by walking the parent's
 * controls.
 */
#include "platform/lcl/Buttons.h"

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

// The picture is assigned into the button's own bitmap, so the pointer is not kept. Null empties
// the bitmap, and Paint then leaves the glyph out.
void TSpeedButton::SetGlyph(const TBitmap* value) {
  if (value) {
    glyph_->Assign(*value);
  } else {
    glyph_->SetSize(0, 0);
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int32_t value) {
  // Paint divides the image width by this number, so it must never be zero.
  numGlyphs_ = std::clamp(value, 1, 4);
  Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
  layout_ = value;
  Invalidate();
}

void TSpeedButton::SetMargin(int32_t value) {
  margin_ = value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int32_t value) {
  spacing_ = value;
  Invalidate();
}

void TSpeedButton::SetStateLooks(bool value) {
  stateLooks_ = value;
  // Only the hot state has to go; a pressed or held state stays recorded, and Paint ignores it
  // while the looks are off.
  if (!value && state_ == bsHot) state_ = bsUp;
  Invalidate();
}

void TSpeedButton::SetState(TButtonState value) {
  // Without the hover look a hot state falls back to up.
  if (!stateLooks_ && value == bsHot) value = bsUp;
  if (value == state_) return;
  state_ = value;
  Invalidate();
}

void TSpeedButton::SetDown(bool value) {
  // A button outside any group cannot be held down.
  if (GroupIndex == 0) value = false;
  if (value == down_) return;
  if (down_ && !value && !AllowAllUp) {
    // The last button of a group stays down unless all may be up.
    bool otherDown = false;
    if (Parent())
      for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)); b && b != this && b->GroupIndex == GroupIndex && b->down_)
          otherDown = true;
    if (!otherDown) return;
  }
  down_ = value;
  if (down_ && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (b && b != this && b->GroupIndex == GroupIndex && b->down_) {
        // Cleared directly, without running the group rule again for the sibling.
        b->down_ = false;
        b->SetState(bsUp);
      }
    }
  }
  SetState(down_ ? bsExclusive : bsUp);
}

void TSpeedButton::SetEnabled(bool value) {
  TGraphicControl::SetEnabled(value);
  // down_ survives disabling, so a held button looks held again once enabled.
  SetState(value ? (down_ ? bsExclusive : bsUp) : bsDisabled);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  dragging_ = true;
  SetState(bsDown);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool wasDragging = dragging_;
  dragging_ = false;
  if (wasDragging && button == mbLeft) {
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (inside && GroupIndex != 0) {
      // A held button is released by a click only if the whole group may be up; otherwise the
      // click asks for down, which changes nothing if it is down already.
      SetDown(AllowAllUp && down_ ? false : true);
    }
    // Needed even after SetDown, which returns early when down_ does not change and would leave
    // the pressed look.
    SetState(down_ ? bsExclusive : inside ? bsHot : bsUp);
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::MouseEnter() {
  // Pressed, held and disabled buttons keep their look under the pointer.
  if (Enabled() && state_ == bsUp && !dragging_) SetState(bsHot);
}

void TSpeedButton::MouseLeave() {
  if (state_ == bsHot) SetState(bsUp);
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const TRect all = ClientRect();
  // The look drawn: with the state looks off, the normal one when enabled, else the disabled one.
  TButtonState look = state_;
  // Checked again because state_ can change while the button is disabled, for example through
  // SetDown.
  if (!Enabled()) look = bsDisabled;
  if (!stateLooks_) look = Enabled() ? bsUp : bsDisabled;
  const bool sunk = look == bsDown || look == bsExclusive;

  // A transparent button is filled only when it is raised in style and sunk at the moment.
  if (!transparent_ || (!flat_ && sunk)) {
    c->Brush()->Style = bsSolid;
    c->Brush()->Color = Color();
    c->FillRect(all);
  }
  // The first colour draws the left and top edges, the second the right and bottom; swapping them
  // turns a raised frame into a sunken one.
  auto frame = [&](TColor light, TColor dark) {
    c->Pen()->Color = light;
    c->Line(0, Height() - 1, 0, 0);
    c->LineTo(Width() - 1, 0);
    c->Pen()->Color = dark;
    c->Line(Width() - 1, 0, Width() - 1, Height() - 1);
    c->LineTo(-1, Height() - 1);
  };
  if (flat_) {
    if (look == bsHot) frame(clBtnHighlight, clBtnShadow);
    if (sunk) frame(clBtnShadow, clBtnHighlight);
  } else if (sunk) {
    frame(cl3DDkShadow, clBtnHighlight);
  } else {
    frame(clBtnHighlight, cl3DDkShadow);
  }

  // The glyph's part for the look, and the caption beside it by the layout.
  QImage part;
  if (!glyph_->Empty()) {
    const QImage& image = glyph_->Image();
    // Width of one picture: a 64 pixel image with 4 glyphs gives 16, and the held picture then
    // starts at 48. A look without its own picture uses the first.
    const int w = image.width() / numGlyphs_;
    int index = 0;
    if (look == bsDisabled && numGlyphs_ > 1) index = 1;
    if (look == bsDown && numGlyphs_ > 2) index = 2;
    if (look == bsExclusive && numGlyphs_ > 3) index = 3;
    // The format needs an alpha channel, so that writing 0 makes a pixel fully transparent.
    part = image.copy(index * w, 0, w, image.height()).convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = part.pixel(0, part.height() - 1);
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x)
        if (part.pixel(x, y) == transparent) part.setPixel(x, y, 0);
  }
  const TPoint text = Caption().empty() ? TPoint{0, 0} : c->TextExtent(Caption());
  const bool vertical = layout_ == blGlyphTop || layout_ == blGlyphBottom;
  const int gap = (!part.isNull() && !Caption().empty()) ? std::max(0, spacing_) : 0;
  const int totalW = vertical ? std::max(part.width(), text.X) : part.width() + gap + text.X;
  const int totalH = vertical ? part.height() + gap + text.Y : std::max(part.height(), text.Y);
  // A margin fixes the start along the layout's axis, from the left or top edge; the other axis
  // stays centred. At width 100, a 16 pixel glyph, gap 4 and 40 pixel text total 60, so centring
  // starts at 20.
  int x = margin_ >= 0 && !vertical ? margin_ : (Width() - totalW) / 2;
  int y = margin_ >= 0 && vertical ? margin_ : (Height() - totalH) / 2;
  // Moves the glyph and caption together by one pixel, so they seem pressed in.
  if (sunk) {
    ++x;
    ++y;
  }
  QPoint glyphAt;
  QPoint textAt;
  switch (layout_) {
    case blGlyphLeft:
      glyphAt = QPoint(x, y + (totalH - part.height()) / 2);
      textAt = QPoint(x + part.width() + gap, y + (totalH - text.Y) / 2);
      break;
    case blGlyphRight:
      textAt = QPoint(x, y + (totalH - text.Y) / 2);
      glyphAt = QPoint(x + text.X + gap, y + (totalH - part.height()) / 2);
      break;
    case blGlyphTop:
      glyphAt = QPoint(x + (totalW - part.width()) / 2, y);
      textAt = QPoint(x + (totalW - text.X) / 2, y + part.height() + gap);
      break;
    case blGlyphBottom:
      textAt = QPoint(x + (totalW - text.X) / 2, y);
      glyphAt = QPoint(x + (totalW - part.width()) / 2, y + text.Y + gap);
      break;
  }
  if (!part.isNull()) {
    if (platform::Canvas* device = platform::CanvasFromHandle(c->Handle())) device->Painter().drawImage(glyphAt, part);
  }
  if (!Caption().empty()) {
    // Keeps the text from painting a background box over the button.
    c->Brush()->Style = bsClear;
    c->Font()->SetColor(look == bsDisabled ? clGrayText : Font()->Color());
    c->TextOut(textAt.x(), textAt.y(), Caption());
  }
}
