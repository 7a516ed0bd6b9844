#include "foundation/settings/ConfigFileObj.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ce/FileSystem.h"

namespace {

// The device path with "." and ".." applied, from the root.
std::string FullDevicePath(const std::string& name) {
  std::string full;
  for (const std::string& part : platform::DevicePathParts(name)) full += "\\" + part;
  return full.empty() ? "\\" : full;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool TextToCardinal(std::string_view s, uint32_t& value) {
  if (s.empty() || s.size() > 255) return false;
  const bool hex = s.front() == '$';
  if (hex) s.remove_prefix(1);
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// The class library's default text of a double: 22 characters.
std::string FixedScientificText(double value) {
  if (std::isnan(value)) return " Nan";
  if (std::isinf(value)) return value > 0 ? " +Inf" : " -Inf";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = sci.find('e');
  const std::string_view exponent = sci.substr(e + 2);
  std::string out(1, std::signbit(value) && value != 0 ? '-' : ' ');
  out += sci.substr(0, e);
  out += 'E';
  out += sci[e + 1];
  out += std::string(exponent.size() < 3 ? 3 - exponent.size() : 0, '0');
  out += exponent;
  return out;
}

const char* const kWriteModeRead =
    "Internal error -- trying to access a TConfigFileObj's ini file when open for writing";

}  // namespace

TConfigFileObj::TConfigFileObj(const std::string& AFileName, bool AForWriting)
    : uncaughtAtCreate_(std::uncaught_exceptions()) {
  ForWriting = AForWriting;
  if (!AForWriting) {
    try {
      const std::string full = FullDevicePath(AFileName);
      IsOpen = platform::FileExists(full);
      if (IsOpen) Ini = std::make_unique<TKestoIniFile>(full);
    } catch (const std::exception&) {
      Ini.reset();
      IsOpen = false;
    }
    return;
  }
  FileName = AFileName;
  try {
    FileName = FullDevicePath(AFileName);
    Output = std::make_unique<platform::SafeFileWriter>(FileName);
    IsOpen = true;
  } catch (const std::exception&) {
    Output.reset();
    IsOpen = false;
  }
}

TConfigFileObj::~TConfigFileObj() {
  if (!Output) return;
  // A writer abandoned by an exception must not replace the old file with part of a new one.
  if (std::uncaught_exceptions() > uncaughtAtCreate_) {
    Output->Discard();
    return;
  }
  try {
    Output->Commit();
  } catch (const std::exception&) {
  }
}

std::string TConfigFileObj::GetFileName() {
  if (ForWriting) return FileName;
  return Ini ? Ini->FileName : std::string();
}

void TConfigFileObj::CheckReadable() const {
  if (ForWriting) throw Exception(kWriteModeRead);
}

std::string TConfigFileObj::ReadString(const std::string& Section, const std::string& Key,
                                       const std::string& Default) {
  CheckReadable();
  if (!IsOpen || !Ini) return Default;
  try {
    return Ini->ReadString(SectionPrefix + Section, Key, Default);
  } catch (const std::exception&) {
    IsOpen = false;
    return Default;
  }
}

uint8_t TConfigFileObj::ReadByte(const std::string& Section, const std::string& Key, uint8_t Default) {
  const int32_t v = ReadInteger(Section, Key, Default);
  return v < 0 || v > 255 ? Default : static_cast<uint8_t>(v);
}

uint16_t TConfigFileObj::ReadWord(const std::string& Section, const std::string& Key, uint16_t Default) {
  const int32_t v = ReadInteger(Section, Key, Default);
  return v < 0 || v > 65535 ? Default : static_cast<uint16_t>(v);
}

int32_t TConfigFileObj::ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) {
  CheckReadable();
  if (!IsOpen || !Ini) return Default;
  try {
    return Ini->ReadInteger(SectionPrefix + Section, Key, Default);
  } catch (const std::exception&) {
    IsOpen = false;
    return Default;
  }
}

double TConfigFileObj::ReadFloat(const std::string& Section, const std::string& Key, double Default) {
  const std::string text = ReadString(Section, Key, "");
  double v;
  return IniTextToFloat(TrimBlanks(text), v) ? v : Default;
}

uint32_t TConfigFileObj::ReadCardinal(const std::string& Section, const std::string& Key, uint32_t Default) {
  CheckReadable();
  if (!IsOpen || !Ini) return Default;
  try {
    uint32_t v;
    return TextToCardinal(Ini->ReadString(SectionPrefix + Section, Key, ""), v) ? v : Default;
  } catch (const std::exception&) {
    IsOpen = false;
    return Default;
  }
}

std::unique_ptr<tKestoStringList> TConfigFileObj::ReadSectionLines(const std::string& Section) {
  CheckReadable();
  if (!IsOpen || !Ini) return nullptr;
  try {
    auto lines = std::make_unique<tKestoStringList>();
    Ini->ReadRawSection(SectionPrefix + Section, *lines, true);
    return lines;
  } catch (const std::exception&) {
    IsOpen = false;
    return nullptr;
  }
}

std::string TConfigFileObj::ReadSectionText(const std::string& Section) {
  CheckReadable();
  if (!IsOpen) return "";
  const auto lines = ReadSectionLines(Section);
  if (!lines) return "";
  std::string text;
  for (int i = 0; i < lines->Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += (*lines)[i];
  }
  return text;
}

std::string TConfigFileObj::ReadFileItem(const std::string& Section, const std::string& Key) {
  std::string result;
  AssignValue(result, ReadString(Section, Key, ""));
  return result;
}

bool TConfigFileObj::ReadBool(const std::string& Section, const std::string& Key, bool Default) {
  CheckReadable();
  if (!IsOpen || !Ini) return Default;
  try {
    return Ini->ReadBool(SectionPrefix + Section, Key, Default);
  } catch (const std::exception&) {
    IsOpen = false;
    return Default;
  }
}

void TConfigFileObj::WriteLine(const std::string& Line) {
  if (!Output) throw EStreamError("File not open");
  try {
    Output->Write(Line);
    Output->Write("\r\n");
  } catch (const std::exception& e) {
    throw EStreamError(e.what());
  }
}

void TConfigFileObj::BeginSection(const std::string& Name, int32_t) {
  if (SectionOpen) EndSection();
  WriteLine("[" + Name + "]");
  SectionOpen = true;
}

void TConfigFileObj::EndSection() {
  WriteLine("");
  SectionOpen = false;
}

void TConfigFileObj::WriteString(const std::string& Key, const std::string& Value) { WriteLine(Key + "=" + Value); }

void TConfigFileObj::WriteBool(const std::string& Key, bool Value) { WriteLine(Key + (Value ? "=1" : "=0")); }

void TConfigFileObj::WriteInteger(const std::string& Key, int32_t Value) {
  WriteLine(Key + "=" + std::to_string(Value));
}

void TConfigFileObj::WriteCardinal(const std::string& Key, uint32_t Value) {
  WriteLine(Key + "=" + std::to_string(Value));
}

void TConfigFileObj::WriteWord(const std::string& Key, uint16_t Value) { WriteLine(Key + "=" + std::to_string(Value)); }

void TConfigFileObj::WriteByte(const std::string& Key, uint8_t Value) {
  WriteLine(Key + "=" + std::to_string(static_cast<unsigned>(Value)));
}

void TConfigFileObj::WriteFloat(const std::string& Key, double Value) {
  WriteLine(Key + "=" + FixedScientificText(Value));
}

void TConfigFileObj::WriteText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + 8);
  bool lineStart = true;
  for (char c : Text) {
    if (lineStart && c == '[') out += ' ';
    out += c;
    lineStart = c == '\r' || c == '\n';
  }
  WriteLine(out);
}

void TConfigFileObj::Close() {
  if (!ForWriting || closed_) return;
  if (!Output) throw EStreamError("File not open");
  std::unique_ptr<platform::SafeFileWriter> output = std::move(Output);
  try {
    output->Commit();
  } catch (const std::exception& e) {
    throw EStreamError(e.what());
  }
  closed_ = true;
}
