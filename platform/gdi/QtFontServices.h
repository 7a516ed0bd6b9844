#pragma once
// Fonts over Qt's font database: the families of the screen with the charsets they cover,
// fonts made from logical-font records and their Win32-style text metrics.
#include <QFont>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontServices.h"

namespace platform {

// A code page's characters byte by byte ("?" where a byte has none), as the program's code-page
// tables give them for a charset (the table of 1252 for a charset without one of its own).
using CharsetTable = std::array<char16_t, 256>;
using CharsetTables = std::function<const CharsetTable&(uint8_t charset)>;

class QtFontServices final : public TFontServices {
public:
  // Where the code pages come from that a family must cover to offer a charset; the program
  // gives its own tables before the first use. Without them only the charsets judged by their
  // writing system (Hebrew, Arabic, Thai, the East Asian ones, Symbol) can be covered.
  void SetCharsetTables(CharsetTables tables);

  std::vector<TFontFamily> FontFamilies() override;
  std::string DefaultFace() override;
  HFONT CreateFontIndirect(const TLogFont& record) override;
  void DeleteFont(HFONT font) override;
  bool FontTextMetrics(HFONT font, TTextMetric& metrics) override;
  int PixelsPerInchY(HDC dc) override;
  bool TextExtent(HDC dc, std::u16string_view text, TTextSize& size) override;
  HDC CreateMemoryContext() override;
  void DeleteMemoryContext(HDC dc) override;
  HFONT SelectFont(HDC dc, HFONT font) override;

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
  CharsetTables tables_;
  std::map<HFONT, Entry> fonts_;
  std::map<QString, FamilyCharsets> families_;
  // The memory contexts handed out; text needs no pixels behind them.
  std::map<HDC, std::unique_ptr<DeviceContext>> contexts_;
  HFONT next_ = 0x1000;
};

// The process's font services; the program gives them its code-page tables and installs them
// as the Fonts service of TGdiServices.
QtFontServices& QtFonts();

}  // namespace platform
