// Picture decoding on arbitrary bytes: by the content (libjpeg for JPEG, Qt's readers for PNG,
// GIF and BMP) and as each format whatever the content says, under the size limit. A clean
// picture within the limit or a refusal is the answer; anything else (a crash, a leak, a read
// outside the data, a picture above the limit, a memory blow-up) is a fault.
//
// The seeds in fuzz/seeds/picture are the tests' fixtures, written by this program:
//   KESTO_WRITE_PICTURE_SEEDS=<folder> picture_fuzz
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <span>
#include <string>

#include "platform/gdi/Image.h"
#include "testing/PictureFiles.h"

namespace {

void WriteSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const platform::Image alpha = harness::PicturePattern(16, 12, true);
  const struct {
    const char* name;
    std::string bytes;
  } seeds[] = {
      {"alpha.png", harness::PngFile(alpha)},
      {"plain.bmp", harness::BmpFile(alpha)},
      {"baseline.jpg", harness::JpegFile(alpha)},
      {"progressive.jpg", harness::JpegFile(alpha, 80, true)},
      {"transparent.gif", harness::GifFile(12, 8, harness::GifPattern(12, 8), {.transparent = 5})},
  };
  for (const auto& s : seeds)
    std::ofstream(folder / s.name, std::ios::binary | std::ios::trunc)
        .write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
}

void Check(const platform::Image& image) {
  if (image.width < 0 || image.height < 0 ||
      !platform::ImageFitsLimit(static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height)) ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    std::abort();
}

template <class Decode>
void Try(Decode decode) {
  try {
    Check(decode());
  } catch (const platform::ImageError&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("KESTO_WRITE_PICTURE_SEEDS")) {
    try {
      WriteSeeds(seeds);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "picture seeds: %s\n", e.what());
      std::exit(1);
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Try([&] { return platform::DecodeImage(bytes); });
  // Each reader on what another format's seed grows into.
  const platform::ImageFormat named = platform::ImageFormatOf(bytes);
  for (platform::ImageFormat format : {platform::ImageFormat::Jpeg, platform::ImageFormat::Png,
                                       platform::ImageFormat::Gif, platform::ImageFormat::Bmp})
    if (format != named) Try([&] { return platform::DecodeImageAs(format, bytes); });
  return 0;
}
