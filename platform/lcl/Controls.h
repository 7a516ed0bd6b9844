#pragma once
// Controls: every control shows in a Qt widget; windowed controls (TWinControl) also have a
// window handle whose procedure is theirs, hold child controls in their client area and free
// them with themselves. Positions are in the parent's client coordinates. Exceptions from a
// control's handlers go to the window system's exception handler.
//
// User-interface thread only.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lcl/Classes.h"
#include "platform/lcl/Graphics.h"
#include "platform/win/Handles.h"

class TWinControl;
class TPopupMenu;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : uint16_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint16_t;
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// Key: a virtual-key code that the handler may set to 0 to swallow the key.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// Key: the typed character (UTF-8) that the handler may change or empty to swallow it.
using TKeyPressEvent = std::function<void(TObject* Sender, std::string& Key)>;

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  QWidget* Widget() const { return widget_.data(); }
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int32_t Left() const;
  int32_t Top() const;
  int32_t Width() const;
  int32_t Height() const;
  void SetLeft(int32_t v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int32_t v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
  virtual int32_t ClientWidth() const { return Width(); }
  virtual int32_t ClientHeight() const { return Height(); }
  TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
  // Client coordinates to the device screen's and back.
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent.
  bool IsVisible() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);

  // The control's text: its caption, or an edit's content.
  virtual std::string Caption() const { return caption_; }
  virtual void SetCaption(const std::string& value);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& value) { SetCaption(value); }
  std::string Hint;
  bool ShowHint = false;

  TColor Color() const { return color_; }
  virtual void SetColor(TColor value);
  TFont* Font() const { return font_.get(); }
  // While set, the font follows the parent's; setting the font clears it.
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TPopupMenu* PopupMenu = nullptr;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

  virtual void Click();
  void Invalidate();
  // Only that part of the control (its own coordinates) is painted again.
  void InvalidateRect(const TRect& rect);
  // Painted at once.
  void Repaint();

  // What the widget reports; the widget's forwarder calls these.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void DblClick();
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  virtual void Resized();
  virtual void FontChanged();

protected:
  // The concrete class's widget; set once by its constructor. Its events (or those of
  // eventSource when given) reach the control.
  void SetWidget(QWidget* widget, QWidget* eventSource = nullptr);
  // The widget a child's widget goes into (a form's client area).
  virtual QWidget* ClientWidget() const { return Widget(); }
  // Whether a press and release inside make a click (controls that click by themselves say no).
  virtual bool ClicksOnRelease() const { return true; }
  // After the widget's geometry changed (at once, also while hidden).
  virtual void BoundsChanged() {}
  friend class TWinControl;
  friend class ControlEvents;

private:
  QPointer<QWidget> widget_;
  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  TColor color_ = clBtnFace;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool followingParent_ = false;
  TAlign align_ = alNone;
  bool pressed_ = false;
};

// A control with a window handle and children.
class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  platform::HWND Handle() const;
  // What the window's messages do; the base answers 0.
  virtual platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

  // The child controls, in insertion order.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
  // -1 when the control is not a child.
  int IndexOfControl(const TControl* control) const;
  // Moves a child to that place in the order (and in the tab order); other indexes change
  // nothing.
  void MoveControl(TControl* control, int index);
  // Lays out the aligned children: top, bottom, left, right, then client.
  void AlignControls();

  bool Focused() const;
  virtual void SetFocus();
  bool TabStop = false;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // What the widget reports. KeyDown and KeyPress may swallow the key.
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(std::string& key);
  virtual void DoEnter();
  virtual void DoExit();
  void Resized() override;
  void FontChanged() override;

protected:
  void SetWidget(QWidget* widget, QWidget* eventSource = nullptr);
  void BoundsChanged() override { AlignControls(); }
  friend class TControl;

private:
  class ControlWindow;
  std::unique_ptr<ControlWindow> window_;
  std::vector<TControl*> controls_;
};

// A control without a window of its own that paints on its canvas.
class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }
  virtual void Paint() {}
  void PaintWidget(platform::Canvas& device);

private:
  std::unique_ptr<TCanvas> canvas_;
};

// A windowed control that paints on its canvas.
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }
  virtual void Paint();
  void PaintWidget(platform::Canvas& device);

private:
  std::unique_ptr<TCanvas> canvas_;
};

// The control a widget shows; nullptr when none.
TControl* ControlOfWidget(const QWidget* widget);
// The shift state of Qt's modifiers and buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
