#pragma once
// Picture files made by the tests and the picture fuzz target's seed writer: PNG with alpha and
// BMP through Qt's writers, JPEG through libjpeg's compressor, GIF from our own bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Image.h"

namespace harness {

// Colours that change along both sides; with alpha, the left quarter is transparent, the next
// eighth half transparent and the rest opaque.
platform::Image PicturePattern(int width, int height, bool withAlpha);

std::string PngFile(const platform::Image& image);
// 24 bits a pixel: the alpha is dropped.
std::string BmpFile(const platform::Image& image);
// The alpha is dropped.
std::string JpegFile(const platform::Image& image, int quality = 95, bool progressive = false);
// A JPEG file whose frame header claims another size.
std::string JpegClaiming(std::string jpeg, std::uint16_t width, std::uint16_t height);
// A PNG file whose header claims another size, with its checksum made right.
std::string PngClaiming(std::string png, std::uint32_t width, std::uint32_t height);

struct GifOptions {
  int transparent = -1;  // the palette index that is transparent, -1 none
  int badCodeAt = -1;    // the pixel whose LZW code is replaced by one beyond the table
};
// A GIF89a of 8-bit indexes into GifColour's table, coded without compression.
std::string GifFile(int width, int height, const std::vector<std::uint8_t>& indexes, const GifOptions& options = {});
// The colour of a palette index: red, green, blue.
void GifColour(int index, std::uint8_t rgb[3]);
// Indexes of a pattern of 16 colours in which index 5 appears in every row.
std::vector<std::uint8_t> GifPattern(int width, int height);

}  // namespace harness
