#pragma once
// The device's one screen of 320 x 240 logical pixels: every window the program calls
// top-level (main window, dialogs, message boxes, notices, splash, input panels) is a frame on
// it, with its own place in the z-order and its own activation, independent of the host's
// window manager. Combo drop-downs and pop-up menus stay real Qt pop-ups.
//
// User-interface thread only.
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win/Handles.h"

namespace platform {

// Layers of frames, bottom to top; within a layer the frame raised last is on top.
enum class Band { Normal, OnTop, InputPanel, Splash };

class Frame;

class DeviceScreen {
public:
  static constexpr int Width = 320;
  static constexpr int Height = 240;

  // The screen, made at the first call; a Qt application must exist.
  static DeviceScreen& Instance();
  // The screen when it has been made, else nullptr.
  static DeviceScreen* Existing();
  // Takes the screen down with every frame still on it (tests, program end).
  static void Destroy();

  // The top-level widget all frames live in.
  QWidget* Widget() const { return widget_; }
  void Show();
  // The screen's pixels as shown, at one pixel per logical pixel.
  QImage Grab() const;

  // Bottom to top, visible or not.
  std::vector<Frame*> Frames() const { return frames_; }
  // The topmost visible frame at a screen point; nullptr when none is there.
  Frame* FrameAt(QPoint point) const;

  // Raises the frame to the top of its band.
  void BringToTop(Frame* frame);
  // Frames of the input-panel and splash bands never become active.
  void Activate(Frame* frame);
  Frame* ActiveFrame() const { return active_; }

private:
  friend class Frame;
  DeviceScreen();
  ~DeviceScreen();
  void Add(Frame* frame);
  void Remove(Frame* frame);
  void Restack();
  // After the active frame went away or was hidden: the topmost visible frame that can be.
  void ActivateNext(Frame* leaving);

  QWidget* widget_;
  std::vector<Frame*> frames_;
  Frame* active_ = nullptr;
};

// A top-level window's frame on the screen. A dialog-style frame (WS_CAPTION) has our caption
// bar: its title, a close box, and an OK box when asked (WS_EX_CAPTIONOKBTN); its client area
// lies below the bar. Other frames are client area all over.
class Frame : public QWidget {
public:
  static constexpr int CaptionHeight = 18;
  // The caption bar's font: the application's face, bold, 11 pixels high.
  static QFont CaptionFont();

  Frame(Band band, std::uint32_t style, std::uint32_t exStyle);
  ~Frame() override;

  Band FrameBand() const { return band_; }
  void SetBand(Band band);
  bool CanActivate() const { return band_ == Band::Normal || band_ == Band::OnTop; }
  bool IsActive() const;

  // The window shown in it; its handle receives the caption bar's OK and close taps.
  HWND Window() const { return window_; }
  void SetWindow(HWND window) { window_ = window; }

  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  bool HasCaption() const { return caption_; }
  bool HasOkBox() const { return okBox_; }
  void SetCaption(bool caption, bool okBox);
  // A disabled close box is drawn greyed and does nothing when tapped.
  bool CloseBoxEnabled() const { return closeEnabled_; }
  void SetCloseBoxEnabled(bool enabled);

  // Where the content goes; the frame itself when it has no caption bar.
  QWidget* Client() const { return client_; }

  // What the caption bar's boxes do; by default WM_COMMAND with IDOK and WM_CLOSE, sent to the
  // frame's window.
  std::function<void()> OnOk;
  std::function<void()> OnCloseBox;

  // The caption bar's boxes, in frame coordinates (empty when absent).
  QRect OkBoxRect() const;
  QRect CloseBoxRect() const;

  // Places the client area at once; a hidden frame gets its resize event only when shown.
  void LayOutClient();
  // Called after the client area was placed.
  std::function<void()> OnLayout;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  Band band_;
  HWND window_ = 0;
  QString title_;
  bool caption_ = false;
  bool okBox_ = false;
  bool closeEnabled_ = true;
  QWidget* client_;
  // The box pressed and not yet released: 0 none, 1 OK, 2 close.
  int pressed_ = 0;
};

// The frame that holds a widget; nullptr for a widget outside every frame.
Frame* FrameOf(const QWidget* widget);

}  // namespace platform
