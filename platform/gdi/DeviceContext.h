#pragma once
// What every device context knows for text: its vertical resolution and the font selected into
// it. Canvases build on this; handle 0 is the screen's context.
#include "platform/gdi/FontServices.h"

namespace platform {

class DeviceContext {
public:
  // pixelsPerInchY 0 follows the screen.
  explicit DeviceContext(int pixelsPerInchY = 0);
  virtual ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  HDC Handle() const { return handle_; }
  virtual int PixelsPerInchY() const;
  // Answers the font selected before; 0 is the default font. The context does not own fonts.
  HFONT SelectFont(HFONT font);
  HFONT SelectedFont() const { return font_; }

  // The context of a handle, the screen's for 0; nullptr for an unknown handle.
  static DeviceContext* FromHandle(HDC dc);
  static DeviceContext& Screen();

private:
  struct ScreenTag {};
  explicit DeviceContext(ScreenTag);

  HDC handle_;
  int pixelsPerInchY_;
  HFONT font_ = 0;
};

// The screen's logical pixels per inch (96 without a GUI application).
int ScreenPixelsPerInchY();

}  // namespace platform
