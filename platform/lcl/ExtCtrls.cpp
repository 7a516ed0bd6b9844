/*
 * Draws panels, paint boxes and pictures, and turns window timer messages into a notification. The
 * graphic controls keep only their settings and paint from them on demand, while the timer owns a
 * hidden helper window whose messages it receives. Its setters all pass through one method that
 * stops the timer and starts it again if the settings allow.
 */
#include "platform/lcl/ExtCtrls.h"

#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

// ---- panels ---------------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->Color = Color();
  c->Brush()->Style = bsSolid;
  c->FillRect(ClientRect());
  TRect r = ClientRect();
  // Works on the shared rectangle r, so the inner bevel starts where the outer one ended. With
  // BevelWidth 2 on a 185 x 41 panel, the outer bevel leaves r at (2, 2, 183, 39). bvSpace draws
  // in the panel's own colour and so just takes up room.
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    for (int i = 0; i < BevelWidth; ++i) {
      const TColor light = cut == bvRaised ? clBtnHighlight : cut == bvLowered ? clBtnShadow : Color();
      const TColor dark = cut == bvRaised ? clBtnShadow : cut == bvLowered ? clBtnHighlight : Color();
      c->Pen()->Color = light;
      c->Line(r.Left, r.Bottom - 1, r.Left, r.Top);
      c->LineTo(r.Right - 1, r.Top);
      c->Pen()->Color = dark;
      c->Line(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
      c->LineTo(r.Left - 1, r.Bottom - 1);
      r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
  };
  bevel(BevelOuter);
  bevel(BevelInner);
  if (Caption().empty()) return;
  c->Brush()->Style = bsClear;
  const TPoint extent = c->TextExtent(Caption());
  c->TextOut((Width() - extent.X) / 2, (Height() - extent.Y) / 2, Caption());
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 105, 105);
}

void TImage::SetPicture(const QImage& image) {
  picture_->SetImage(image);
  // An empty picture leaves the old size in place, so the control does not shrink to nothing.
  if (AutoSize && !picture_->Empty()) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  Invalidate();
}

void TImage::Paint() {
  if (!picture_->Empty()) Canvas()->Draw(0, 0, picture_.get());
}

// ---- timers ---------------------------------------------------------------------------------

class TTimer::TimerWindow final : public platform::Window {
public:
  explicit TimerWindow(TTimer* timer) : timer_(timer) {}
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM, platform::LPARAM) override {
    if (msg == platform::WM_TIMER && timer_->onTimer_) timer_->onTimer_(timer_);
    return 0;
  }

private:
  // Not owned: the timer owns this window and so outlives it.
  TTimer* timer_;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), window_(std::make_unique<TimerWindow>(this)) {}

// The window is a member and is still alive in this body, so its handle can be used here.
TTimer::~TTimer() { platform::KillTimer(window_->Handle(), 1); }

void TTimer::SetEnabled(bool value) {
  enabled_ = value;
  Update();
}

void TTimer::SetInterval(uint32_t value) {
  interval_ = value;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  Update();
}

// Stops before it starts, so a change of any setting begins a new interval, and a timer that lost
// its handler or has interval 0 stays stopped.
void TTimer::Update() {
  platform::KillTimer(window_->Handle(), 1);
  running_ = enabled_ && interval_ > 0 && onTimer_;
  if (running_) platform::SetTimer(window_->Handle(), 1, interval_);
}
