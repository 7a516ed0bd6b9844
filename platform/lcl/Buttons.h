#pragma once
// Speed buttons: graphic buttons with a glyph and a caption, grouped like radio buttons when
// they share a group index.
#include <memory>

#include "platform/lcl/Controls.h"

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive, bsHot };

class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  // Up to four pictures side by side (up, disabled, pressed, held down); the colour of the
  // bottom-left pixel is transparent.
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap* value);
  int32_t NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int32_t value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  int32_t GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return down_; }
  void SetDown(bool value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  // -1: glyph and caption centred together.
  int32_t Margin() const { return margin_; }
  void SetMargin(int32_t value);
  int32_t Spacing() const { return spacing_; }
  void SetSpacing(int32_t value);

  TButtonState State() const { return state_; }
  // Whether the hover and pressed looks are drawn; a touch screen wants neither.
  bool StateLooks() const { return stateLooks_; }
  void SetStateLooks(bool value);

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetEnabled(bool value) override;

private:
  void SetState(TButtonState value);

  std::unique_ptr<TBitmap> glyph_;
  int32_t numGlyphs_ = 1;
  bool flat_ = false;
  bool transparent_ = true;
  bool down_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int32_t margin_ = -1;
  int32_t spacing_ = 4;
  TButtonState state_ = bsUp;
  bool stateLooks_ = true;
  bool dragging_ = false;
};
