#pragma once
// Fonts over Qt's font database: the families of the screen with the charsets they cover,
// fonts made from logical-font records and their Win32-style text metrics.
#include <QFont>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "foundation/text/FontServices.h"

namespace platform {

class QtFontServices final : public TFontServices {
public:
  std::vector<TFontFamily> FontFamilies() override;
  std::string DefaultFace() override;
  HFONT CreateFontIndirect(const TLogFont& record) override;
  void DeleteFont(HFONT font) override;
  bool FontTextMetrics(HFONT font, TTextMetric& metrics) override;
  int PixelsPerInchY(HDC dc) override;
  bool TextExtent(HDC dc, std::u16string_view text, TTextSize& size) override;

  // For canvases: the Qt font and the record of a handle; false for an unknown handle.
  bool FontOf(HFONT font, QFont& out);
  bool RecordOf(HFONT font, TLogFont& out);
  // The metrics of the font selected into a context.
  bool TextMetricsOf(HDC dc, TTextMetric& metrics);
  // The font of a context with none selected.
  QFont DefaultFont();

private:
  struct FamilyCharsets {
    uint8_t own = 0;
    std::set<uint8_t> covered;
  };
  struct Entry {
    TLogFont record;
    QFont font;
  };
  const FamilyCharsets& CharsetsOf(const QString& family);
  bool Metrics(const Entry& entry, TTextMetric& metrics);

  std::mutex mutex_;
  std::map<HFONT, Entry> fonts_;
  std::map<QString, FamilyCharsets> families_;
  HFONT next_ = 0x1000;
};

// The process's font services; the program installs them with SetFontServices.
QtFontServices& QtFonts();

}  // namespace platform
