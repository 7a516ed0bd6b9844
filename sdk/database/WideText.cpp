#include "sdk/database/WideText.h"

#include <algorithm>

#include "platform/ce/Utf8.h"

namespace bexil {

using platform::AppendUtf8;

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = byte(i);
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    if (b < 0x80) {
      length = 1;
      c = b;
    } else if (b >= 0xC2 && b < 0xE0) {
      length = 2;
      c = b & 0x1F;
      least = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
      length = 3;
      c = b & 0x0F;
      least = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
      length = 4;
      c = b & 0x07;
      least = 0x10000;
    }
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (ok && (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))) ok = false;
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

void CopyToField(char16_t* field, std::size_t width, std::u16string_view text) {
  if (width == 0) return;
  std::fill_n(field, width, u'\0');
  std::size_t n = std::min(text.size(), width - 1);
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
  std::copy_n(text.begin(), n, field);
}

std::u16string_view FieldText(const char16_t* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::u16string_view(field, n);
}

bool ReadWideText(const char16_t* text, std::size_t limit, std::u16string& out) {
  out.clear();
  if (!text) return false;
  std::size_t n = 0;
  while (text[n] != 0) {
    if (n == limit) return false;
    ++n;
  }
  out.assign(text, n);
  return true;
}

}  // namespace bexil
