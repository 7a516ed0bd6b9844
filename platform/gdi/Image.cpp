#include "platform/gdi/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/gdi/JpegDecode.h"

namespace platform {

namespace {

bool Starts(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

std::string SizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

void CheckLimit(std::uint64_t width, std::uint64_t height) {
  if (!ImageFitsLimit(width, height))
    throw ImageError("The picture is " + SizeText(width, height) + " pixels, above the limit of " +
                     std::to_string(MaxImageSide) + " a side and " + std::to_string(MaxImageBytes >> 20) + " MiB");
}

// --- JPEG ---

struct JpegTarget {
  Image* image;
  bool tooLarge = false;
  bool noMemory = false;
};

extern "C" unsigned char* JpegPixels(void* context, unsigned width, unsigned height) {
  auto* target = static_cast<JpegTarget*>(context);
  if (!ImageFitsLimit(width, height)) {
    target->tooLarge = true;
    target->image->width = static_cast<int>(width);
    target->image->height = static_cast<int>(height);
    return nullptr;
  }
  try {
    target->image->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  } catch (const std::bad_alloc&) {
    target->noMemory = true;
    return nullptr;
  }
  target->image->width = static_cast<int>(width);
  target->image->height = static_cast<int>(height);
  // A 0 x 0 answer would read as a refusal; libjpeg never gets that far with an empty picture.
  return target->image->rgba.empty() ? nullptr : target->image->rgba.data();
}

Image DecodeJpeg(std::span<const std::uint8_t> bytes) {
  Image image;
  JpegTarget target{&image};
  std::array<char, KESTO_JPEG_MESSAGE_LENGTH> message{};
  const int result = kesto_jpeg_decode(bytes.data(), bytes.size(), JpegPixels, &target, message.data());
  if (result == KESTO_JPEG_OK) return image;
  if (target.noMemory) throw std::bad_alloc();
  if (target.tooLarge) CheckLimit(static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height));
  throw ImageError(result == KESTO_JPEG_FAILED ? std::string(message.data()) : "The JPEG picture is empty");
}

// --- Checks before Qt's readers, which show what they could read of a damaged file ---

// The first frame's blocks lie inside the data and its LZW codes are valid and give every pixel.
void CheckGifFirstFrame(std::span<const std::uint8_t> b) {
  const ImageError damaged("The GIF picture is damaged");
  if (b.size() < 13 || !(Starts(b, "GIF87a") || Starts(b, "GIF89a"))) throw ImageError("Not a GIF picture");
  std::size_t at = 13;
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
  auto skipSubBlocks = [&] {
    while (true) {
      if (at >= b.size()) throw damaged;
      const std::size_t n = b[at++];
      if (n == 0) return;
      if (b.size() - at < n) throw damaged;
      at += n;
    }
  };
  while (true) {
    if (at >= b.size()) throw damaged;
    const std::uint8_t kind = b[at++];
    if (kind == 0x21) {
      if (at >= b.size()) throw damaged;
      ++at;
      skipSubBlocks();
    } else if (kind == 0x2C) {
      break;
    } else {
      // The trailer before any frame, or a block that is none of GIF's.
      throw damaged;
    }
  }
  if (b.size() - at < 9) throw damaged;
  const std::uint32_t width = U16(b, at + 4), height = U16(b, at + 6);
  const std::uint8_t flags = b[at + 8];
  at += 9;
  CheckLimit(width, height);
  if (flags & 0x80) {
    const std::size_t table = 3u << ((flags & 7) + 1);
    if (b.size() - at < table) throw damaged;
    at += table;
  }
  if (at >= b.size()) throw damaged;
  const int minimum = b[at++];
  if (minimum < 1 || minimum > 8) throw damaged;

  const std::uint32_t clear = 1u << minimum, end = clear + 1;
  std::vector<std::uint32_t> lengths(4096, 1);
  std::uint32_t next = end + 1, bits = minimum + 1;
  std::int64_t previous = -1;
  const std::uint64_t wanted = static_cast<std::uint64_t>(width) * height;
  std::uint64_t pixels = 0;
  std::uint32_t accumulator = 0, held = 0;
  bool ended = false;
  while (true) {
    if (at >= b.size()) throw damaged;
    const std::size_t n = b[at++];
    if (n == 0) break;
    if (b.size() - at < n) throw damaged;
    for (std::size_t i = 0; i < n && !ended; ++i) {
      accumulator |= static_cast<std::uint32_t>(b[at + i]) << held;
      held += 8;
      while (held >= bits && !ended) {
        const std::uint32_t code = accumulator & ((1u << bits) - 1);
        accumulator >>= bits;
        held -= bits;
        if (code == clear) {
          next = end + 1;
          bits = minimum + 1;
          previous = -1;
          continue;
        }
        if (code == end) {
          ended = true;
          break;
        }
        std::uint32_t length = 1;
        if (previous < 0) {
          // The first code after a clear is a colour of the table.
          if (code >= clear) throw damaged;
        } else {
          if (code > next || (code == next && next >= 4096)) throw damaged;
          length = code == next ? lengths[previous] + 1 : lengths[code];
          if (next < 4096) {
            lengths[next] = lengths[previous] + 1;
            ++next;
            if (next == (1u << bits) && bits < 12) ++bits;
          }
        }
        pixels += length;
        previous = code;
        if (pixels >= wanted) ended = true;
      }
    }
    at += n;
  }
  if (pixels < wanted) throw damaged;
}

// An uncompressed bitmap holds all its rows; Qt's reader would leave the missing ones unset.
void CheckBmpRows(std::span<const std::uint8_t> b) {
  const ImageError damaged("The BMP picture is damaged");
  if (b.size() < 26) throw damaged;
  const std::uint64_t offset = U32(b, 10), header = U32(b, 14);
  std::uint64_t width = 0, height = 0, bitsPerPixel = 0, compression = 0;
  if (header == 12) {
    width = U16(b, 18);
    height = U16(b, 20);
    bitsPerPixel = U16(b, 24);
  } else {
    if (header < 40 || b.size() < 34) throw damaged;
    width = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(U32(b, 18)))));
    height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(U32(b, 22)))));
    bitsPerPixel = U16(b, 28);
    compression = U32(b, 30);
  }
  CheckLimit(width, height);
  // 0 plain, 3 and 6 bit fields: the rest run-length coded, which ends by its own codes.
  if (compression != 0 && compression != 3 && compression != 6) return;
  const std::uint64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
  if (offset > b.size() || (b.size() - offset) / std::max<std::uint64_t>(stride, 1) < height) throw damaged;
}

void SetQtAllocationLimit() {
  // Qt's own check, behind ours: 16-bit channels take 8 bytes a pixel inside its readers.
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(static_cast<int>(2 * (MaxImageBytes >> 20))); });
}

Image DecodeWithQt(std::span<const std::uint8_t> bytes, const char* format) {
  SetQtAllocationLimit();
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // Only the reader named: never a guess from the content, which could pick Qt's JPEG reader.
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (!size.isValid()) throw ImageError("Cannot read the picture: " + reader.errorString().toStdString());
  CheckLimit(static_cast<std::uint64_t>(size.width()), static_cast<std::uint64_t>(size.height()));
  QImage read;
  if (!reader.read(&read)) throw ImageError("Cannot read the picture: " + reader.errorString().toStdString());
  CheckLimit(static_cast<std::uint64_t>(read.width()), static_cast<std::uint64_t>(read.height()));
  const QImage rgba = read.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull() && !read.isNull()) throw std::bad_alloc();
  Image image;
  image.width = rgba.width();
  image.height = rgba.height();
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) std::memcpy(image.Pixel(0, y), rgba.constScanLine(y), row);
  return image;
}

}  // namespace

ImageFormat ImageFormatOf(std::span<const std::uint8_t> bytes) {
  if (Starts(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (Starts(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (Starts(bytes, "GIF87a") || Starts(bytes, "GIF89a")) return ImageFormat::Gif;
  if (Starts(bytes, "BM")) return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

bool ImageFitsLimit(std::uint64_t width, std::uint64_t height) {
  return width <= MaxImageSide && height <= MaxImageSide && width * height * 4 <= MaxImageBytes;
}

Image DecodeImage(std::span<const std::uint8_t> bytes) { return DecodeImageAs(ImageFormatOf(bytes), bytes); }

Image DecodeImageAs(ImageFormat format, std::span<const std::uint8_t> bytes) {
  switch (format) {
    case ImageFormat::Jpeg:
      return DecodeJpeg(bytes);
    case ImageFormat::Png:
      return DecodeWithQt(bytes, "png");
    case ImageFormat::Gif:
      CheckGifFirstFrame(bytes);
      return DecodeWithQt(bytes, "gif");
    case ImageFormat::Bmp:
      CheckBmpRows(bytes);
      return DecodeWithQt(bytes, "bmp");
    case ImageFormat::Unknown:
      break;
  }
  throw ImageError("The data is no picture of a known format");
}

}  // namespace platform
