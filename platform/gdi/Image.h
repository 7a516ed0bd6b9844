#pragma once
// Decoded pictures without Qt in the header: straight RGBA pixels, and the decoding of a file's
// bytes by their content under one size limit. JPEG goes through libjpeg, PNG, GIF (its first
// frame) and BMP through Qt's readers. The limit is checked from the header, before any pixel
// memory is taken, so a crafted header cannot ask for gigabytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace platform {

// At most this many pixels a side, and at most MaxImageBytes of decoded pixels (4 bytes each).
inline constexpr std::uint32_t MaxImageSide = 16384;
inline constexpr std::uint64_t MaxImageBytes = std::uint64_t{64} << 20;

struct Image {
  int width = 0;
  int height = 0;
  // Rows top-down, 4 bytes a pixel: red, green, blue and alpha (not premultiplied).
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* Pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

enum class ImageFormat { Unknown, Jpeg, Png, Gif, Bmp };

// The format that the first bytes name; Unknown for anything else (metafiles included).
ImageFormat ImageFormatOf(std::span<const std::uint8_t> bytes);

// Whether a width x height picture stays within the limit.
bool ImageFitsLimit(std::uint64_t width, std::uint64_t height);

// Data that is not a picture of the format, damaged, cut short or above the limit; the message
// is the decoder's own where it has one.
class ImageError : public Exception {
public:
  using Exception::Exception;
};

// Decodes in the format the content names. Throws ImageError; std::bad_alloc only when the
// memory for a picture within the limit cannot be had.
Image DecodeImage(std::span<const std::uint8_t> bytes);
// Decodes as the one format given, whatever the content: data of another format is an error.
Image DecodeImageAs(ImageFormat format, std::span<const std::uint8_t> bytes);

}  // namespace platform
