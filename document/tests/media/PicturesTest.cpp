// Picture files: which decoder a name and its content take, how names resolve, the white
// background and what a failure gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "document/media/Pictures.h"
#include "document/settings/ProgramSettings.h"
#include "platform/rtl/Exceptions.h"
#include "testing/DeviceRootTest.h"
#include "testing/PictureFiles.h"

using namespace media;

namespace {

class Pictures : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    ChangeProgramSettings([&](TProgramSettings& s) { s.LibraryPaths = {"\\Lib1", "\\Lib2"}; });
    SetProjectFolder("\\DataFlash\\Project");
  }

  const platform::Image alpha_ = harness::PicturePattern(40, 30, true);
  const std::string png_ = harness::PngFile(alpha_);
  const std::string gif_ = harness::GifFile(30, 20, harness::GifPattern(30, 20), {.transparent = 5});
  const std::string jpeg_ = harness::JpegFile(alpha_);
};

TEST_F(Pictures, TheNameAndTheContentChooseTheDecoder) {
  Make("Lib2/photo.png", png_);
  Make("DataFlash/Project/plan.bmp", harness::BmpFile(alpha_));
  Make("DataFlash/Project/plan.png", png_);
  Make("photo.gif", gif_);
  Make("Lib1/deep.gif", gif_);
  Make("Lib1/png.jpg", png_);
  Make("png.gif", png_);
  Make("Lib2/gif.bmp", gif_);
  Make("Lib1/noext", jpeg_);
  Make("Lib1/cut.png", png_.substr(0, png_.size() / 2));
  Make("Lib1/drawing.wmf", std::string("\xD7\xCD\xC6\x9A\0\0\0\0\0\0", 10));
  Make("Lib1/big.jpg", harness::JpegClaiming(jpeg_, 60000, 60000));
  const struct {
    const char* name;
    int width;  // 0: none
  } cases[] = {
      {"photo.png", 40},  // only in the second library folder
      {"%plan.bmp", 40},
      {"%plan.png", 40},
      {"\\DataFlash\\Project\\plan.png", 40},
      {"DataFlash\\Project\\plan.png", 40},
      {"missing.png", 0},
      {"%missing.png", 0},
      {"photo.gif", 30},
      {"PHOTO.GIF", 30},
      {"\\photo.Gif", 30},
      {"deep.gif", 0},  // a GIF is opened as given, never searched
      {"png.jpg", 40},
      {"png.gif", 0},   // the GIF reader takes no PNG
      {"gif.bmp", 30},
      {"noext", 40},
      {"cut.png", 0},
      {"drawing.wmf", 0},
      {"big.jpg", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TPicture> picture = LoadPictureFile(c.name);
    if (c.width == 0) {
      EXPECT_EQ(picture, nullptr) << c.name;
      EXPECT_EQ(LoadPictureAsBitmap(c.name), nullptr) << c.name;
    } else {
      ASSERT_NE(picture, nullptr) << c.name;
      EXPECT_EQ(picture->Width(), c.width) << c.name;
      EXPECT_EQ(LoadPictureAsBitmap(c.name)->Width(), c.width) << c.name;
    }
  }
}

TEST_F(Pictures, TransparentPartsBecomeWhite) {
  Make("Lib1/alpha.png", png_);
  Make("gif.gif", gif_);
  const std::unique_ptr<TBitmap> png = LoadPictureAsBitmap("alpha.png");
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(png->Height(), 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const std::uint8_t* in = alpha_.Pixel(x, y);
      const std::uint8_t* out = png->Pixels().Pixel(x, y);
      ASSERT_EQ(out[3], 255);
      for (int c = 0; c < 3; ++c) {
        const int want = in[3] == 0 ? 255 : in[3] == 255 ? in[c] : (in[c] * 128 + 255 * 127 + 127) / 255;
        ASSERT_EQ(out[c], want) << x << "," << y;
      }
    }
  // The picture keeps its transparency; only the bitmap is painted on white.
  EXPECT_EQ(LoadPictureFile("alpha.png")->Graphic().Pixel(0, 0)[3], 0);

  const std::unique_ptr<TBitmap> gif = LoadPictureAsBitmap("gif.gif");
  ASSERT_NE(gif, nullptr);
  const std::vector<std::uint8_t> indexes = harness::GifPattern(30, 20);
  for (int i = 0; i < 30 * 20; ++i) {
    std::uint8_t rgb[3] = {255, 255, 255};
    if (indexes[i] != 5) harness::GifColour(indexes[i], rgb);
    const std::uint8_t* out = gif->Pixels().Pixel(i % 30, i / 30);
    ASSERT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{rgb[0], rgb[1], rgb[2], 255})) << i;
  }

  const std::unique_ptr<TBitmap> empty = PaintOnWhite(TPicture(platform::Image{}));
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 0);
}

TEST_F(Pictures, JpegBitmapsRaiseTheirErrors) {
  Make("Data/photo.jpg", jpeg_);
  Make("Data/png.jpg", png_);
  Make("Data/cut.jpg", jpeg_.substr(0, jpeg_.size() - 40));
  Make("Data/big.jpg", harness::JpegClaiming(jpeg_, 60000, 60000));
  Make("Lib1/lib.jpg", jpeg_);

  const std::unique_ptr<TBitmap> bitmap = LoadJpegAsBitmap("\\Data\\photo.jpg");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 40);
  EXPECT_EQ(bitmap->Height(), 30);
  EXPECT_EQ(bitmap->Pixels().Pixel(0, 0)[3], 255);
  EXPECT_NE(LoadJpegAsBitmap("Data\\photo.jpg"), nullptr) << "a name from the device root";

  EXPECT_THROW(LoadJpegAsBitmap("lib.jpg"), EFOpenError) << "opened as given";
  EXPECT_THROW(LoadJpegAsBitmap("\\Data\\missing.jpg"), EFOpenError);
  EXPECT_THROW(LoadJpegAsBitmap("\\Data"), EFOpenError);
  // A file larger than the pixels of any picture within the limit is not read (a sparse one here).
  Make("Data/huge.jpg", jpeg_);
  std::filesystem::resize_file(Host("Data/huge.jpg"), (std::uintmax_t{64} << 20) + 1);
  for (const char* name : {"\\Data\\png.jpg", "\\Data\\cut.jpg", "\\Data\\big.jpg", "\\Data\\huge.jpg"})
    EXPECT_THROW(LoadJpegAsBitmap(name), platform::ImageError) << name;
  EXPECT_EQ(LoadPictureFile("\\Data\\huge.jpg"), nullptr);
}

}  // namespace
