#pragma once
// Writes project descriptions in the container form the device reads ("QXAProject.qxs"), and
// draws the small picture the example project carries. Used by the build's example writer, the
// tests and the fuzz seeds; the device program itself never writes projects.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/BinaryRecords.h"

// The description: text lines, language, results folder and user kind; Picture (a device path,
// may be empty) is embedded as a raw copy.
inline void WriteProjectDescription(const std::string& FileName, const std::vector<std::string>& TextLines,
                                    const std::string& LanguageCode, const std::string& ResultsPath,
                                    uint8_t UserKind, const std::string& Picture) {
  tBinaryConfigFile file(FileName, true);
  file.BeginSection("Description", -1);
  if (!Picture.empty()) file.WriteFileItem("Bitmap", Picture, smStored, "Bitmap", "", false);
  file.WriteString("LanguageCode", LanguageCode);
  file.WriteString("ResultsPath", ResultsPath);
  file.WriteByte("UserKind", UserKind);
  file.BeginSection("Text", -1);
  for (const std::string& line : TextLines) file.WriteText(line);
  file.EndSection();
  file.Close();
}

// A 24-bit BMP of Width x Height pixels: sky, ground and a sun.
inline std::string DrawExampleBitmap(int32_t Width = 64, int32_t Height = 48) {
  const uint32_t rowBytes = (static_cast<uint32_t>(Width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(Height);
  std::string bmp;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp += "BM";
  put(54 + pixelBytes, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(Width), 4);
  put(static_cast<uint32_t>(Height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixelBytes, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  // Rows run from the bottom up; each pixel is stored blue, green, red, so 0xRRGGBB goes out
  // least significant byte first.
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const int32_t dx = x - Width * 3 / 4, dy = y - Height * 3 / 4;
      if (dx * dx + dy * dy <= Height * Height / 36)
        put(0xFFD020, 3);  // sun
      else if (y < Height / 3)
        put(0x40A030, 3);  // ground
      else
        put(0x80C0F0, 3);  // sky
    }
    for (uint32_t pad = static_cast<uint32_t>(Width) * 3; pad < rowBytes; ++pad) bmp += '\0';
  }
  return bmp;
}
