#pragma once
// The library's texts are UTF-16 at its interface and in its records, UTF-8 towards the platform.
#include <string>
#include <string_view>

namespace bexil {

// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
// Each byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// Zero-fills a fixed field of `width` characters and copies the text in, cut to width - 1
// characters (a surrogate pair is never split) so that the field always ends in a 0.
void CopyToField(char16_t* field, std::size_t width, std::u16string_view text);
template <std::size_t N>
void CopyToField(char16_t (&field)[N], std::u16string_view text) {
  CopyToField(field, N, text);
}
// The text of a field up to its first 0.
std::u16string_view FieldText(const char16_t* field, std::size_t width);
template <std::size_t N>
std::u16string_view FieldText(const char16_t (&field)[N]) {
  return FieldText(field, N);
}

// A zero-terminated UTF-16 text of at most `limit` characters; false (and `out` empty) for a
// null pointer or a longer text.
bool ReadWideText(const char16_t* text, std::size_t limit, std::u16string& out);

}  // namespace bexil
