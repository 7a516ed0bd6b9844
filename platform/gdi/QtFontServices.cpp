#include "platform/gdi/QtFontServices.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool HaveGui() { return QGuiApplication::instance() != nullptr; }

// Charsets in the order in which one becomes a family's own.
constexpr uint8_t kCharsetOrder[] = {0, 238, 204, 161, 162, 186, 177, 178, 222, 163, 128, 129, 134, 136, 2};

// The writing system of a charset without its own code-page table here.
QFontDatabase::WritingSystem WritingSystemOf(uint8_t charset) {
  switch (charset) {
    case 177: return QFontDatabase::Hebrew;
    case 178: return QFontDatabase::Arabic;
    case 222: return QFontDatabase::Thai;
    case 163: return QFontDatabase::Vietnamese;
    case 128: return QFontDatabase::Japanese;
    case 129: return QFontDatabase::Korean;
    case 134: return QFontDatabase::SimplifiedChinese;
    case 136: return QFontDatabase::TraditionalChinese;
    case 2: return QFontDatabase::Symbol;
    default: return QFontDatabase::Any;
  }
}

// A family covers a code page when it has a glyph for every printable character of it.
bool Covers(const QRawFont& raw, const CharsetTable& table) {
  for (int b = 0xA0; b < 256; ++b) {
    if (table[b] != u'?' && !raw.supportsCharacter(QChar(table[b]))) return false;
  }
  for (int b = 0x80; b < 0xA0; ++b) {
    if (table[b] >= 0xA0 && table[b] != u'?' && !raw.supportsCharacter(QChar(table[b]))) return false;
  }
  return true;
}

QString FaceOf(const TLogFont& record) {
  const std::u16string face = record.Face();
  return QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
}

QFont::StyleHint HintOf(uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::TypeWriter;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
  }
}

}  // namespace

QtFontServices& QtFonts() {
  static QtFontServices services;
  return services;
}

void QtFontServices::SetCharsetTables(CharsetTables tables) {
  std::lock_guard lock(mutex_);
  tables_ = std::move(tables);
  families_.clear();
}

QFont QtFontServices::DefaultFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

std::string QtFontServices::DefaultFace() {
  if (!HaveGui()) return {};
  // The family the system's alias ("Sans Serif") resolves to.
  return QFontInfo(DefaultFont()).family().toStdString();
}

const QtFontServices::FamilyCharsets& QtFontServices::CharsetsOf(const QString& family) {
  if (auto it = families_.find(family); it != families_.end()) return it->second;
  FamilyCharsets c;
  QFont font(family);
  font.setPixelSize(12);
  const QRawFont raw = QRawFont::fromFont(font);
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
  for (uint8_t charset : kCharsetOrder) {
    const QFontDatabase::WritingSystem system = WritingSystemOf(charset);
    const bool covered = system == QFontDatabase::Any ? raw.isValid() && tables_ && Covers(raw, tables_(charset))
                                                      : systems.contains(system);
    if (covered) c.covered.insert(charset);
  }
  if (raw.isValid() && tables_ && Covers(raw, tables_(255))) c.covered.insert(255);
  for (uint8_t charset : kCharsetOrder) {
    if (c.covered.count(charset)) {
      c.own = charset;
      break;
    }
  }
  return families_.emplace(family, std::move(c)).first->second;
}

std::vector<TFontFamily> QtFontServices::FontFamilies() {
  std::vector<TFontFamily> out;
  if (!HaveGui()) return out;
  std::lock_guard lock(mutex_);
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    out.push_back({family.toStdString(), CharsetsOf(family).own});
  }
  return out;
}

HFONT QtFontServices::CreateFontIndirect(const TLogFont& record) {
  if (!HaveGui()) return 0;
  QFont font = DefaultFont();
  const QString face = FaceOf(record);
  if (!face.isEmpty()) font.setFamilies({face});
  font.setStyleHint(HintOf(record.PitchAndFamily));
  if ((record.PitchAndFamily & 3) == 1) font.setFixedPitch(true);
  font.setWeight(static_cast<QFont::Weight>(record.Weight <= 0 ? 400 : std::clamp(record.Weight, 1, 1000)));
  font.setItalic(record.Italic != 0);
  font.setUnderline(record.Underline != 0);
  font.setStrikeOut(record.StrikeOut != 0);
  if (record.Quality == 3) font.setStyleStrategy(QFont::NoAntialias);
  if (record.Quality == 4 || record.Quality == 5) font.setStyleStrategy(QFont::PreferAntialias);
  if (record.Height < 0) {
    font.setPixelSize(std::min(-static_cast<int64_t>(record.Height), int64_t{4000}));
  } else if (record.Height > 0) {
    // A cell height: ascent plus descent.
    const int cell = std::min(record.Height, 4000);
    font.setPixelSize(cell);
    const int measured = QFontMetrics(font).height();
    if (measured > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(cell) * cell / measured))));
  }
  if (record.Width > 0) {
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * record.Width / natural)), 1, 4000));
  }
  std::lock_guard lock(mutex_);
  const HFONT handle = next_++;
  fonts_.emplace(handle, Entry{record, font});
  return handle;
}

void QtFontServices::DeleteFont(HFONT font) {
  std::lock_guard lock(mutex_);
  fonts_.erase(font);
}

bool QtFontServices::Metrics(const Entry& entry, TTextMetric& m) {
  const QFontMetrics fm(entry.font);
  const QFontInfo info(entry.font);
  m = {};
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = std::max(0, m.Height - info.pixelSize());
  m.ExternalLeading = std::max(0, fm.leading());
  m.AveCharWidth = fm.averageCharWidth();
  m.MaxCharWidth = fm.maxWidth();
  m.Weight = info.weight();
  m.Italic = info.italic();
  m.Underlined = entry.font.underline();
  m.StruckOut = entry.font.strikeOut();
  // As the system reports it: the low bit set means a variable pitch; vector and TrueType outlines.
  m.PitchAndFamily = static_cast<uint8_t>((info.fixedPitch() ? 0 : 1) | 2 | 4 | (entry.record.PitchAndFamily & 0xF0));
  // The charset asked for when the face used covers it, else the face's own.
  const FamilyCharsets& c = CharsetsOf(info.family());
  const uint8_t wanted = entry.record.CharSet;
  m.CharSet = wanted != 1 && c.covered.count(wanted) ? wanted : c.own;
  return true;
}

bool QtFontServices::FontTextMetrics(HFONT font, TTextMetric& metrics) {
  if (!HaveGui()) return false;
  std::lock_guard lock(mutex_);
  const auto it = fonts_.find(font);
  return it != fonts_.end() && Metrics(it->second, metrics);
}

bool QtFontServices::TextMetricsOf(HDC dc, TTextMetric& metrics) {
  const DeviceContext* context = DeviceContext::FromHandle(dc);
  if (!context || !HaveGui()) return false;
  std::lock_guard lock(mutex_);
  if (context->SelectedFont() == 0) return Metrics(Entry{TLogFont{}, DefaultFont()}, metrics);
  const auto it = fonts_.find(context->SelectedFont());
  return it != fonts_.end() && Metrics(it->second, metrics);
}

int QtFontServices::PixelsPerInchY(HDC dc) {
  const DeviceContext* context = DeviceContext::FromHandle(dc);
  return context ? context->PixelsPerInchY() : ScreenPixelsPerInchY();
}

bool QtFontServices::TextExtent(HDC dc, std::u16string_view text, TTextSize& size) {
  const DeviceContext* context = DeviceContext::FromHandle(dc);
  if (!context || !HaveGui()) return false;
  QFont font;
  if (context->SelectedFont() == 0 || !FontOf(context->SelectedFont(), font)) font = DefaultFont();
  const QFontMetrics fm(font);
  size.Width = fm.horizontalAdvance(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  size.Height = fm.height();
  return true;
}

HDC QtFontServices::CreateMemoryContext() {
  auto context = std::make_unique<DeviceContext>();
  const HDC handle = context->Handle();
  std::lock_guard lock(mutex_);
  contexts_.emplace(handle, std::move(context));
  return handle;
}

void QtFontServices::DeleteMemoryContext(HDC dc) {
  std::unique_ptr<DeviceContext> context;
  std::lock_guard lock(mutex_);
  if (const auto it = contexts_.find(dc); it != contexts_.end()) {
    context = std::move(it->second);
    contexts_.erase(it);
  }
}

HFONT QtFontServices::SelectFont(HDC dc, HFONT font) {
  DeviceContext* context = DeviceContext::FromHandle(dc);
  return context ? context->SelectFont(font) : 0;
}

bool QtFontServices::FontOf(HFONT font, QFont& out) {
  std::lock_guard lock(mutex_);
  const auto it = fonts_.find(font);
  if (it == fonts_.end()) return false;
  out = it->second.font;
  return true;
}

bool QtFontServices::RecordOf(HFONT font, TLogFont& out) {
  std::lock_guard lock(mutex_);
  const auto it = fonts_.find(font);
  if (it == fonts_.end()) return false;
  out = it->second.record;
  return true;
}

}  // namespace platform
