#pragma once
// Panels, paint boxes, images and timers.
#include <memory>

#include "platform/lcl/Controls.h"
#include "platform/win/Handles.h"

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// A windowed control that holds others: its colour, a bevel and a centred caption.
class TCustomPanel : public TCustomControl {
public:
  explicit TCustomPanel(TComponent* AOwner);
  TBevelCut BevelOuter = bvRaised;
  TBevelCut BevelInner = bvNone;
  int32_t BevelWidth = 1;
  void Paint() override;
};

class TPanel : public TCustomPanel {
public:
  using TCustomPanel::TCustomPanel;
};

// A control that its owner paints in OnPaint.
class TPaintBox : public TGraphicControl {
public:
  explicit TPaintBox(TComponent* AOwner);
  TNotifyEvent OnPaint;
  void Paint() override;
};

// A control that shows a picture at its top left (sized to it when AutoSize is on); its clicks and
// stylus-down and stylus-up events are the control's.
class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner);
  TBitmap* Picture() const { return picture_.get(); }
  void SetPicture(const QImage& image);
  bool AutoSize = true;
  void Paint() override;

private:
  std::unique_ptr<TBitmap> picture_;
};

// Calls OnTimer every Interval milliseconds while enabled, through the window system's timers
// (the current clock).
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t value);
  // The timer runs while it is enabled, has an interval and a handler.
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);

private:
  class TimerWindow;
  void Update();

  std::unique_ptr<TimerWindow> window_;
  bool enabled_ = true;
  uint32_t interval_ = 1000;
  TNotifyEvent onTimer_;
  bool running_ = false;
};
