// Decoding pictures by their content under the size limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Image.h"
#include "testing/PictureFiles.h"

using namespace platform;

namespace {

// The span only points into the string, which must outlive it. A temporary passed within one call
// expression lives long enough.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The largest difference of one channel between two pictures of one size.
int Difference(const Image& a, const Image& b) {
  // Compares alpha as well as colour. The loop runs over the length of a, so callers check first
  // that both sizes match.
  int most = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
  return most;
}

// Takes the picture by value, so the caller's copy keeps its alpha. It gives the expected result
// for formats tested here without transparency.
Image Opaque(Image image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// What a GIF of the pattern decodes to.
Image GifExpected(int width, int height, int transparent) {
  // A transparent value of -1 matches no index, so every pixel is opaque. A transparent pixel
  // still keeps its palette colour under alpha 0, and with a tolerance of 0 the decoder must
  // deliver that colour too.
  const std::vector<std::uint8_t> indexes = harness::GifPattern(width, height);
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(indexes.size() * 4);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    harness::GifColour(indexes[i], &image.rgba[i * 4]);
    image.rgba[i * 4 + 3] = indexes[i] == transparent ? 0 : 255;
  }
  return image;
}

TEST(Image, EachFormatDecodesAtItsSizeWithItsTransparency) {
  const Image alpha = harness::PicturePattern(40, 30, true);
  const Image opaque = Opaque(alpha);
  // Lossless formats must match exactly. JPEG changes the values slightly, so its rows allow a
  // difference per channel, 12 or 16 out of 255.
  const struct {
    const char* what;
    std::string file;
    ImageFormat format;
    Image expected;
    int tolerance;
  } cases[] = {
      {"PNG with alpha", harness::PngFile(alpha), ImageFormat::Png, alpha, 0},
      {"BMP", harness::BmpFile(alpha), ImageFormat::Bmp, opaque, 0},
      {"JPEG", harness::JpegFile(alpha), ImageFormat::Jpeg, opaque, 12},
      {"progressive JPEG", harness::JpegFile(alpha, 90, true), ImageFormat::Jpeg, opaque, 16},
      {"GIF with a transparent index", harness::GifFile(30, 20, harness::GifPattern(30, 20), {.transparent = 5}),
       ImageFormat::Gif, GifExpected(30, 20, 5), 0},
      {"GIF of more than one clear", harness::GifFile(70, 9, harness::GifPattern(70, 9)), ImageFormat::Gif,
       GifExpected(70, 9, -1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The format is recognised from the bytes alone; no file name or type is passed.
    EXPECT_EQ(ImageFormatOf(Bytes(c.file)), c.format);
    const Image image = DecodeImage(Bytes(c.file));
    // These are assertions because the comparisons below index both pixel arrays with the same
    // positions.
    ASSERT_EQ(image.width, c.expected.width);
    ASSERT_EQ(image.height, c.expected.height);
    ASSERT_EQ(image.rgba.size(), c.expected.rgba.size());
    EXPECT_LE(Difference(image, c.expected), c.tolerance);
    // Transparency survives exactly where there is any.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], c.expected.rgba[i]) << i / 4;
  }
}

TEST(Image, DamagedOrUnknownDataIsAnError) {
  const Image pattern = harness::PicturePattern(40, 30, true);
  const std::string files[] = {harness::PngFile(pattern), harness::BmpFile(pattern), harness::JpegFile(pattern),
                               harness::GifFile(30, 20, harness::GifPattern(30, 20), {.transparent = 5})};
  for (const std::string& file : files) {
    // The cuts run from no data at all to a file short of just its last 20 bytes, so both a
    // missing header and a missing end must be noticed.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{10}, file.size() / 3, file.size() / 2,
                            file.size() - 20}) {
      SCOPED_TRACE(file.substr(0, 4) + " cut at " + std::to_string(cut));
      EXPECT_THROW(DecodeImage(Bytes(file.substr(0, cut))), ImageError);
      // The format is taken from the whole file, since a prefix of 0 or 1 byte can't identify it.
      // This way the format's own reader meets the cut data too.
      EXPECT_THROW(DecodeImageAs(ImageFormatOf(Bytes(file)), Bytes(file.substr(0, cut))), ImageError);
    }
  }
  // These begin plausibly but can't be decoded. The metafile's length of 22 is given explicitly
  // because its zero bytes would otherwise end the string early.
  const struct {
    const char* what;
    std::string data;
  } others[] = {
      {"GIF with a code beyond its table", harness::GifFile(30, 20, harness::GifPattern(30, 20), {.badCodeAt = 7})},
      {"placeable metafile", std::string("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22)},
      {"text", "GIF? no, just text"},
      {"JPEG marker then junk", std::string("\xFF\xD8\xFF\xE0") + std::string(100, '\x55')},
  };
  for (const auto& c : others) EXPECT_THROW(DecodeImage(Bytes(c.data)), ImageError) << c.what;
  // A format's own reader refuses another format's data.
  EXPECT_THROW(DecodeImageAs(ImageFormat::Gif, Bytes(files[0])), ImageError);
  EXPECT_THROW(DecodeImageAs(ImageFormat::Jpeg, Bytes(files[0])), ImageError);
}

TEST(Image, PicturesAboveTheLimitAreRefusedFromTheirHeader) {
  // Two limits apply. A side may be at most 16384, so 16385 x 1 is refused despite its few pixels;
  // the area may be at most 16384 x 1024 = 16777216, so one more row is refused as well.
  EXPECT_TRUE(ImageFitsLimit(16384, 1024));
  EXPECT_TRUE(ImageFitsLimit(0, 0));
  EXPECT_FALSE(ImageFitsLimit(16385, 1));
  EXPECT_FALSE(ImageFitsLimit(1, 16385));
  EXPECT_FALSE(ImageFitsLimit(16384, 1025));

  const Image pattern = harness::PicturePattern(16, 16, true);
  std::string gif = harness::GifFile(16, 16, harness::GifPattern(16, 16));
  // The frame's width and height, after the header, the table and the frame's left and top.
  const std::size_t frame = 6 + 7 + 768 + 1 + 4;
  // GIF sizes are little-endian: 60 EA reads as 0xEA60, which is 60000. Only the frame is changed
  // and the screen size in the header stays, so the frame's own size has to be checked.
  gif[frame] = gif[frame + 2] = '\x60';
  gif[frame + 1] = gif[frame + 3] = '\xEA';
  // The 20000 x 1 JPEG is far below the area limit and is refused for its width alone.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"JPEG", harness::JpegClaiming(harness::JpegFile(pattern), 60000, 60000)},
      {"JPEG wide", harness::JpegClaiming(harness::JpegFile(pattern), 20000, 1)},
      {"PNG", harness::PngClaiming(harness::PngFile(pattern), 60000, 60000)},
      {"GIF frame", gif},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Refused by the size check, not by running out of data after taking the memory.
    try {
      DecodeImage(Bytes(c.data));
      ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
      // The files hold far less data than they claim, so an ImageError alone would not show which
      // check caught them. The test depends on this wording in the message.
      EXPECT_NE(std::string(e.what()).find("above the limit"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
