#include "testing/PictureFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace harness {

namespace {

QImage ToQImage(const platform::Image& image, bool withAlpha) {
  QImage q(image.width, image.height, withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      q.setPixelColor(x, y, QColor(p[0], p[1], p[2], withAlpha ? p[3] : 255));
    }
  return q;
}

std::string Written(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) throw std::runtime_error("cannot write the " + std::string(format) + " fixture");
  return bytes.toStdString();
}

struct Bits {
  std::string out;
  std::uint32_t held = 0;
  int count = 0;
  void Put(std::uint32_t code, int width) {
    held |= code << count;
    count += width;
    while (count >= 8) {
      out += static_cast<char>(held & 0xFF);
      held >>= 8;
      count -= 8;
    }
  }
  void Flush() {
    if (count > 0) out += static_cast<char>(held & 0xFF);
    held = 0;
    count = 0;
  }
};

void U16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

platform::Image PicturePattern(int width, int height, bool withAlpha) {
  platform::Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
      p[1] = static_cast<std::uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
      p[2] = 96;
      p[3] = 255;
      if (withAlpha && x < width / 4) p[3] = 0;
      else if (withAlpha && x < width * 3 / 8) p[3] = 128;
    }
  return image;
}

std::string PngFile(const platform::Image& image) { return Written(ToQImage(image, true), "png"); }

std::string BmpFile(const platform::Image& image) { return Written(ToQImage(image, false), "bmp"); }

std::string JpegFile(const platform::Image& image, int quality, bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 3 + c] = image.Pixel(x, static_cast<int>(info.next_scanline))[c];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

std::string JpegClaiming(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  // The frame header (SOF0..SOF2): marker, length, precision, height, width.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (static_cast<std::uint8_t>(jpeg[i]) == 0xFF && static_cast<std::uint8_t>(jpeg[i + 1]) >= 0xC0 &&
        static_cast<std::uint8_t>(jpeg[i + 1]) <= 0xC2) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
  throw std::runtime_error("no frame header in the JPEG fixture");
}

std::string PngClaiming(std::string png, std::uint32_t width, std::uint32_t height) {
  // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
  if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0) throw std::runtime_error("no header in the PNG fixture");
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<std::uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

void GifColour(int index, std::uint8_t rgb[3]) {
  rgb[0] = static_cast<std::uint8_t>(index);
  rgb[1] = static_cast<std::uint8_t>(255 - index);
  rgb[2] = static_cast<std::uint8_t>(index * 7);
}

std::vector<std::uint8_t> GifPattern(int width, int height) {
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) indexes[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>((x + 3 * y) % 16);
  return indexes;
}

std::string GifFile(int width, int height, const std::vector<std::uint8_t>& indexes, const GifOptions& options) {
  std::string g = "GIF89a";
  U16(g, width);
  U16(g, height);
  g += static_cast<char>(0xF7);  // a global table of 256 colours
  g += '\0';
  g += '\0';
  for (int i = 0; i < 256; ++i) {
    std::uint8_t rgb[3];
    GifColour(i, rgb);
    g.append(reinterpret_cast<const char*>(rgb), 3);
  }
  if (options.transparent >= 0) {
    g += "\x21\xF9\x04\x01";
    U16(g, 0);
    g += static_cast<char>(options.transparent);
    g += '\0';
  }
  g += ',';
  U16(g, 0);
  U16(g, 0);
  U16(g, width);
  U16(g, height);
  g += '\0';
  g += '\x08';
  // Every pixel a literal of 9 bits; a clear code before the table would need 10.
  Bits bits;
  bits.Put(256, 9);
  int sinceClear = 0;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (sinceClear == 254) {
      bits.Put(256, 9);
      sinceClear = 0;
    }
    bits.Put(static_cast<int>(i) == options.badCodeAt ? 511 : indexes[i], 9);
    ++sinceClear;
  }
  bits.Put(257, 9);
  bits.Flush();
  for (std::size_t i = 0; i < bits.out.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, bits.out.size() - i);
    g += static_cast<char>(n);
    g.append(bits.out, i, n);
  }
  g += '\0';
  g += ';';
  return g;
}

}  // namespace harness
