/*
 * Holds an INI text as an ordered list of sections, each with its own list of raw lines, and
 * converts typed values to and from the strings in those lines. Loading reads the file's bytes,
 * splits them into lines and deals these out to sections; UpdateFile goes the other way and gives
 * the joined text to the safe writer. The typed reads and writes of the base class go through
 * ReadString and WriteString, so a descendant has to supply only the storage. Changes stay in
 * memory until UpdateFile is called, and loading again discards them.
 */
#include "foundation/settings/MemIniFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/ce/FileSystem.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/ce/HexDigit.h"

namespace {

using platform::HexDigitValue;

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as blanks,
// so TrimControl would cut UTF-8 letters off the ends of a value.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimControl(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// ---- dates and times: whole days since 1899-12-30, the time of day as the fraction's magnitude

constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 in the Gregorian calendar, negative before it. Years are taken to start in
// March, which puts the leap day at the end of the year, and are grouped into eras of 400 years,
// or 146097 days. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
// 146097 + 135080 - 719468 is 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Integer division rounds toward zero, so negative years are shifted by 399 first to make the
  // era round down and keep yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years; a change to one must be
// matched in the other.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365; otherwise the last days of an era would give
  // year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next civil year; the last line adds that year back.
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Comes to -25569. Subtracting it turns a 1970-based day count into TDateTime days, so 1970-01-01
// is day 25569.
const int64_t kDateTimeEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads 1..maxDigits decimal digits.
bool TakeNumber(std::string_view& s, int maxDigits, int& value) {
  int n = 0;
  value = 0;
  while (n < maxDigits && n < static_cast<int>(s.size()) && s[static_cast<size_t>(n)] >= '0' &&
         s[static_cast<size_t>(n)] <= '9') {
    value = value * 10 + (s[static_cast<size_t>(n)] - '0');
    ++n;
  }
  // Without a digit the text is left as it was and value is 0.
  if (n == 0) return false;
  s.remove_prefix(static_cast<size_t>(n));
  return true;
}

bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// "yyyy-mm-dd" at the start of s.
bool TakeDate(std::string_view& s, int64_t& days) {
  int y, m, d;
  if (!TakeNumber(s, 4, y) || !TakeChar(s, '-') || !TakeNumber(s, 2, m) || !TakeChar(s, '-') ||
      !TakeNumber(s, 2, d))
    return false;
  // The month is checked before DaysInMonth is called, because that function indexes a table of
  // twelve with m - 1.
  if (y < 1 || m < 1 || m > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(m)))
    return false;
  days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDateTimeEpoch;
  return true;
}

// "hh:nn[:ss[.zzz]]" at the start of s, as milliseconds of the day.
bool TakeTime(std::string_view& s, int64_t& ms) {
  int h, n, sec = 0, z = 0;
  if (!TakeNumber(s, 2, h) || !TakeChar(s, ':') || !TakeNumber(s, 2, n)) return false;
  if (TakeChar(s, ':')) {
    if (!TakeNumber(s, 2, sec)) return false;
    if (TakeChar(s, '.')) {
      const size_t before = s.size();
      if (!TakeNumber(s, 3, z)) return false;
      // The digits are a decimal fraction, so short ones are scaled up: ".5" gives 500 and ".05"
      // gives 50.
      for (size_t digits = before - s.size(); digits < 3; ++digits) z *= 10;
    }
  }
  if (h > 23 || n > 59 || sec > 59) return false;
  ms = ((static_cast<int64_t>(h) * 60 + n) * 60 + sec) * 1000 + z;
  return true;
}

// The time always moves away from zero, so before the epoch it is subtracted: day -1 at 06:00 is
// -1.25, not -0.75. SplitDateTime undoes this by taking the magnitude of the fraction.
TDateTime Combine(int64_t days, int64_t ms) {
  const double t = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  return days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t;
}

enum class DateParts { Date, Time, DateTime };

// The whole text must match the form asked for, and value is written only on success. A time alone
// is stored with day 0.
bool ParseDateTime(std::string_view s, DateParts parts, TDateTime& value) {
  int64_t days = 0, ms = 0;
  if (parts == DateParts::Time) {
    if (!TakeTime(s, ms) || !s.empty()) return false;
  } else {
    // TakeDate may use up part of the text before it fails: of "12:30" it takes the "12". It
    // therefore works on a copy, and s is still whole for the attempt as a time.
    std::string_view t = s;
    if (TakeDate(t, days)) {
      if (!t.empty()) {
        if (parts == DateParts::Date) return false;
        if (!TakeChar(t, ' ') && !TakeChar(t, 'T')) return false;
        if (!TakeTime(t, ms) || !t.empty()) return false;
      }
    } else {
      // A date-and-time text may be a time alone.
      if (parts == DateParts::Date || !TakeTime(s, ms) || !s.empty()) return false;
    }
  }
  value = Combine(days, ms);
  return true;
}

// Decimal digits of a non-negative value, with leading zeros up to width.
std::string Padded(int64_t v, size_t width) {
  const std::string digits = std::to_string(v);
  std::string out(digits.size() < width ? width - digits.size() : 0, '0');
  out += digits;
  return out;
}

// Truncation keeps the day's sign and the magnitude of the rest is the time: -1.25 gives day -1
// and 21600000 ms, which is 06:00. The outputs are left unset when the value is refused.
bool SplitDateTime(TDateTime value, int64_t& days, int64_t& ms) {
  if (!std::isfinite(value) || std::fabs(value) > 2958466.0) return false;  // beyond 9999-12-31
  const double whole = std::trunc(value);
  days = static_cast<int64_t>(whole);
  ms = static_cast<int64_t>(std::floor(std::fabs(value - whole) * static_cast<double>(kMsPerDay) + 0.5));
  // Rounding can reach a full day, as with a fraction of 0.999999999; the time is then held at
  // 23:59:59.999, because "24:00:00" would not be read back.
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  return true;
}

// 0001-01-01 to 9999-12-31: the days a "yyyy-mm-dd" text can hold.
bool DayInRange(int64_t days) { return days >= -693593 && days <= 2958465; }

// Expects a day that passed DayInRange, so the year lies within 1..9999 and fills exactly four
// places.
std::string DateText(int64_t days) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(days + kDateTimeEpoch, y, m, d);
  std::string out = Padded(y, 4);
  out += '-';
  out += Padded(m, 2);
  out += '-';
  out += Padded(d, 2);
  return out;
}

// Milliseconds are written only when there are some: 45045000 gives "12:30:45" and 45045007 gives
// "12:30:45.007". TakeTime reads both forms.
std::string TimeText(int64_t ms) {
  std::string s = Padded(ms / 3600000, 2);
  s += ':';
  s += Padded(ms / 60000 % 60, 2);
  s += ':';
  s += Padded(ms / 1000 % 60, 2);
  if (const int64_t z = ms % 1000; z != 0) {
    s += '.';
    s += Padded(z, 3);
  }
  return s;
}

// The loop variable is unsigned so that b >> 4 stays within 0..15 for bytes from 0x80 up.
std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

// ---- shared helpers

bool IniFileExists(const std::string& FileName) {
  try {
    return platform::FileExists(FileName);
  } catch (const std::exception&) {
    return false;
  }
}

void WriteFileBytesSafely(const std::string& FileName, std::string_view Bytes) {
  // Two separate try blocks tell the caller whether creating the file failed or writing it did.
  // The writer is declared outside them because the second block still needs it.
  std::unique_ptr<platform::SafeFileWriter> writer;
  try {
    writer = std::make_unique<platform::SafeFileWriter>(FileName);
  } catch (const std::exception& e) {
    throw EFOpenError("Cannot create file \"" + FileName + "\": " + e.what());
  }
  try {
    writer->Write(Bytes);
    writer->Commit();
  } catch (const std::exception& e) {
    throw EStreamError(e.what());
  }
}

// Only the first comma is exchanged, and only in a text without a point: "1,5" is converted as
// "1.5", while "1.000,5" is passed on unchanged. Value is written only on success.
bool IniTextToFloat(std::string_view Text, double& Value) {
  if (Text.empty()) return false;
  std::string s(Text);
  // A comma is the decimal mark when no point is there, whatever the current separator.
  if (s.find('.') == std::string::npos)
    if (const size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  const TTextToFloatResult r = TextToFloat(s);
  if (r.ErrorPos != 0) return false;
  Value = r.Value;
  return true;
}

// Formats in scientific form first, then places the decimal mark by hand. 1234.5 gives the digits
// "12345" with exponent 3, so four digits go before the mark; 0.00015 gives "15" with exponent -4,
// so three zeros follow it.
std::string GeneralFloatText(double Value) {
  // NaN and infinity have no exponent part to split at, so they leave early. The test for zero
  // also catches negative zero, which is written without its sign.
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  if (Value == 0) return "0";
  char buf[64];
  // 15 significant digits: one before the point, 14 after.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  const size_t epos = sci.find('e');
  const bool negative = sci.front() == '-';
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  // std::from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is
  // left for it to read.
  std::from_chars(sci.data() + epos + (sci[epos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  const char sep = ProgramDecimalSeparator();
  std::string out = negative ? "-" : "";
  // Plain notation covers exponents -5 to 14: 1e14 is written with all its digits and 0.00001 as
  // it stands, while 1e15 becomes "1E15" and 0.000001 becomes "1E-6".
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += sep;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent >= 0) {
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += sep;
      out.append(digits, intDigits);
    }
  } else {
    out += '0';
    out += sep;
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

// The sign comes before the "$", so "-$10" is -16. Value is written only on success.
bool RtlTextToInt(std::string_view Text, int32_t& Value) {
  std::string_view s = Text;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const bool hex = !s.empty() && s.front() == '$';
  if (hex) s.remove_prefix(1);
  // Refuses an empty text and also a sign or "$" with no digits after it.
  if (s.empty()) return false;
  // Stops beyond the 32-bit range, so long texts cannot overflow.
  int64_t v = 0;
  for (char c : s) {
    const int d = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + d;
    if (v > int64_t{1} << 32) return false;
  }
  if (negative) v = -v;
  // Tested after the sign is applied, so -2147483648 is accepted and 2147483648 is not.
  // "$FFFFFFFF" passes the loop but is refused here.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

// ---- TCustomIniFile: typed values through the two string operations

int32_t TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
  const std::string text = ReadString(Section, Ident, "");
  std::string_view s = TrimControl(text);
  std::string converted;
  // "0x1F" is rewritten to "$1F" and gives 31. A bare "0x" is too short for this, fails to convert
  // and gives Default. The rewritten text lives outside the block because s is only a view of it.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    converted = "$";
    converted += s.substr(2);
    s = converted;
  }
  int32_t v;
  return RtlTextToInt(s, v) ? v : Default;
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // Words such as "true" are not integers, so they give Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

int32_t TCustomIniFile::ReadBinaryStream(const std::string& Section, const std::string& Ident, TStream& Value) const {
  const std::string text = ReadString(Section, Ident, "");
  const std::string_view s = TrimControl(text);
  if (s.empty()) return 0;
  std::string bytes;
  bytes.reserve(s.size() / 2);
  // Stops at the first pair that is not hexadecimal and keeps the bytes before it; an odd last
  // digit is ignored, so "4D5" gives the single byte 4D.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const int hi = HexDigitValue(s[i]), lo = HexDigitValue(s[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  // Putting the position back lets the caller read the new bytes straight away from where they
  // begin.
  const int64_t position = Value.Position();
  Value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  Value.SetPosition(position);
  return static_cast<int32_t>(bytes.size());
}

TDateTime TCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) const {
  const std::string text = ReadString(Section, Ident, "");
  TDateTime v;
  return ParseDateTime(TrimControl(text), DateParts::Date, v) ? v : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Ident,
                                       TDateTime Default) const {
  const std::string text = ReadString(Section, Ident, "");
  TDateTime v;
  return ParseDateTime(TrimControl(text), DateParts::DateTime, v) ? v : Default;
}

double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) const {
  const std::string text = ReadString(Section, Ident, "");
  double v;
  return IniTextToFloat(TrimControl(text), v) ? v : Default;
}

TDateTime TCustomIniFile::ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default) const {
  const std::string text = ReadString(Section, Ident, "");
  TDateTime v;
  return ParseDateTime(TrimControl(text), DateParts::Time, v) ? v : Default;
}

void TCustomIniFile::WriteBinaryStream(const std::string& Section, const std::string& Ident, TStream& Value) {
  const std::string bytes = Value.ReadRest();
  if (bytes.empty()) return;
  WriteString(Section, Ident, HexOf(bytes));
}

void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value) {
  int64_t days, ms;
  // The check comes before WriteString, so a refused value leaves the stored line as it was. The
  // time of day is dropped.
  if (!SplitDateTime(Value, days, ms) || !DayInRange(days)) throw EConvertError("Invalid date");
  WriteString(Section, Ident, DateText(days));
}

void TCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  int64_t days, ms;
  if (!SplitDateTime(Value, days, ms) || !DayInRange(days)) throw EConvertError("Invalid date");
  // The single blank is one of the two separators ParseDateTime accepts: 1.25 is written as
  // "1899-12-31 06:00:00" and reads back as 1.25.
  WriteString(Section, Ident, DateText(days) + " " + TimeText(ms));
}

void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, GeneralFloatText(Value));
}

void TCustomIniFile::WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  int64_t days, ms;
  // The day is not written, so it is not tested against the date range.
  if (!SplitDateTime(Value, days, ms)) throw EConvertError("Invalid time");
  WriteString(Section, Ident, TimeText(ms));
}

// ---- TMemIniFile

TMemIniFile::TMemIniFile(const std::string& AFileName, DeferLoad)
    : TCustomIniFile(AFileName), Sections(std::make_unique<THashedStringList>()) {
  // Sections owns the line lists, so deleting or clearing its entries also frees the lines of
  // those sections.
  Sections->SetOwnsObjects(true);
}

TMemIniFile::TMemIniFile(const std::string& AFileName) : TMemIniFile(AFileName, DeferLoad{}) { LoadValues(); }

TMemIniFile::~TMemIniFile() { Clear(); }

THashedStringList* TMemIniFile::FindSection(const std::string& Section) const {
  const int i = Sections->IndexOf(Section);
  // The cast relies on AddSection, which stores a THashedStringList beside each name.
  return i < 0 ? nullptr : static_cast<THashedStringList*>(Sections->Objects(i));
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const {
  const THashedStringList* lines = FindSection(Section);
  if (!lines) return Default;
  const int i = lines->IndexOfName(Ident);
  if (i < 0) return Default;
  // The line's name equals Ident but for the case of ASCII letters, so it is as long.
  const std::string& line = lines->Get(i);
  // Skips the name and the "=": for "Key=abc" four characters go and "abc" is left. Blanks in the
  // value are kept here; the typed reads trim them.
  return line.substr(Ident.size() + 1);
}

void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  THashedStringList* lines = FindSection(Section);
  if (!lines) lines = AddSection(Section);
  const std::string line = Ident + "=" + Value;
  // An existing key is replaced in place, so the order of the lines survives; a new one goes to
  // the end of the section.
  const int i = lines->IndexOfName(Ident);
  if (i >= 0)
    lines->Put(i, line);
  else
    lines->Add(line);
}

void TMemIniFile::ReadSection(const std::string& Section, TStringList& Strings) const {
  Strings.Clear();
  const THashedStringList* lines = FindSection(Section);
  if (!lines) return;
  for (int i = 0; i < lines->Count(); ++i) {
    const std::string& line = lines->Get(i);
    const size_t eq = line.find('=');
    // A line without "=" gives an empty name instead of being left out, so each index matches the
    // line's index in ReadSectionValues.
    Strings.Add(eq == std::string::npos ? std::string() : line.substr(0, eq));
  }
}

void TMemIniFile::ReadSections(TStringList& Strings) const {
  Strings.Clear();
  for (int i = 0; i < Sections->Count(); ++i) Strings.Add(Sections->Get(i));
}

void TMemIniFile::ReadSectionValues(const std::string& Section, TStringList& Strings) const {
  Strings.Clear();
  const THashedStringList* lines = FindSection(Section);
  if (!lines) return;
  for (int i = 0; i < lines->Count(); ++i) Strings.Add(lines->Get(i));
}

void TMemIniFile::EraseSection(const std::string& Section) {
  // Removes one section per call; another section of the same name stays and is found from then
  // on.
  const int i = Sections->IndexOf(Section);
  if (i >= 0) Sections->Delete(i);
}

void TMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  THashedStringList* lines = FindSection(Section);
  if (!lines) return;
  const int i = lines->IndexOfName(Ident);
  if (i >= 0) lines->Delete(i);
}

void TMemIniFile::UpdateFile() {
  // The whole text is built in memory before the file is touched.
  TStringList list;
  GetStrings(list);
  WriteFileBytesSafely(FileName, list.Text());
}

void TMemIniFile::LoadValues() {
  if (FileName.empty() || !IniFileExists(FileName)) {
    Clear();
    return;
  }
  std::string bytes;
  {
    // The inner block closes the file as soon as its bytes are in memory. Nothing has been cleared
    // yet, so a read that raises leaves the current sections in place; SetStrings clears them.
    TFileStream stream(FileName, fmOpenRead);
    bytes = stream.ReadRest();
  }
  TStringList list;
  // Left in, the mark would stand before the "[" of a header on the first line, and that line
  // would not be recognized as a section.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    list.SetText(bytes.substr(3));
  else
    list.SetText(bytes);
  SetStrings(list);
}

bool TMemIniFile::KeepLine(const std::string&) const { return false; }

// The added blank lines do not pile up over repeated saves, because KeepLine drops them again on
// loading.
bool TMemIniFile::BlankLineAfterSection() const { return true; }

void TMemIniFile::Clear() {
  Sections->Clear();
  HeadLines.clear();
}

THashedStringList* TMemIniFile::AddSection(const std::string& Name) {
  auto lines = std::make_unique<THashedStringList>();
  // Key lookup in the new section follows the same case rule as the lookup of section names.
  lines->SetCaseSensitive(Sections->CaseSensitive());
  // The pointer is released only after AddObject has returned, so the lines are still freed if
  // adding raises.
  Sections->AddObject(Name, lines.get());
  return lines.release();
}

void TMemIniFile::GetStrings(TStringList& List) const {
  List.Clear();
  for (const std::string& line : HeadLines) List.Add(line);
  const bool blank = BlankLineAfterSection();
  for (int i = 0; i < Sections->Count(); ++i) {
    List.Add("[" + Sections->Get(i) + "]");
    const auto* lines = static_cast<const THashedStringList*>(Sections->Objects(i));
    for (int j = 0; j < lines->Count(); ++j) List.Add(lines->Get(j));
    if (blank) List.Add("");
  }
}

// Replaces everything held. Until the first header, current is null and lines can only become head
// lines; after it, each line goes to the latest section or is dropped.
void TMemIniFile::SetStrings(const TStringList& List) {
  Clear();
  THashedStringList* current = nullptr;
  for (int i = 0; i < List.Count(); ++i) {
    const std::string& s = List[i];
    // A header must begin with "[" and end with "]", so "[a] x" is an ordinary line. A match has
    // at least two characters, which keeps the size - 2 below from wrapping; "[]" gives an empty
    // name.
    const bool header = !s.empty() && s.front() == '[' && s.back() == ']';
    if (!current && !header) {
      if (KeepHeadLines()) HeadLines.push_back(s);
    } else if (s.empty() || s.front() == ';') {
      if (current && KeepLine(s)) current->Add(s);
    } else if (header) {
      current = AddSection(s.substr(1, s.size() - 2));
    } else {
      // current cannot be null here: without a section, a line that is no header was dealt with in
      // the first branch.
      current->Add(s);
    }
  }
}
