// Writes the seed files of the INI fuzz target with the program's own INI writers.
//   WriteIniSeeds <folder>        (the committed seeds live in fuzz/seeds/ini)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/settings/ConfigFileObj.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/settings/KestoIniFile.h"
#include "foundation/settings/MemIniFile.h"
#include "platform/rtl/Stream.h"

namespace {

void WriteBox() {
  TConfigFileObj f("\\box.ini", true);
  f.BeginSection("General", -1);
  f.WriteString("Name", "Interface box");
  f.WriteInteger("Ports", 4);
  f.WriteCardinal("Serial", 4000000000u);
  f.WriteByte("Kind", 7);
  f.WriteWord("Rate", 65535);
  f.WriteBool("Digital", true);
  f.WriteFloat("Max", 2.5);
  f.WriteFloat("Min", -0.001);
  f.WriteString("Colour", "0x00FF80");
  f.WriteString("Offset", "$7F");
  f.BeginSection("Description", -1);
  f.WriteText("First line\r\n[not a header]\r\n\r\n;kept\r\nLast line");
  f.BeginSection("Port1", -1);
  f.WriteString("Sensor", "Temperature");
  f.WriteString("File", "\\AppFlash\\KestoCE\\Sensors\\temp.sns");
  f.EndSection();
  f.Close();
}

void WriteSettings() {
  TMemIniFile ini("\\settings.ini");
  ini.WriteString("Preferences", "StartLocation", "2");
  ini.WriteBool("Preferences", "Autofileopen", true);
  ini.WriteString("Preferences", "CurrentProject", "\\DataFlash\\Projects");
  ini.WriteInteger("Favorites", "Number", 2);
  ini.WriteString("Favorites", "Path1", "\\DataFlash\\a.qxa");
  ini.WriteString("Favorites", "Path2", "\\DataFlash\\b.qxa");
  ini.WriteFloat("Values", "Pi", 3.14159265358979);
  ini.WriteFloat("Values", "Small", 1.5e-7);
  ini.WriteDateTime("Values", "Saved", 45000.5);
  ini.WriteDate("Values", "Day", 45000);
  ini.WriteTime("Values", "Time", 0.25);
  TMemoryStream bytes;
  bytes.WriteString(std::string("\x00\x01\xFE\xFF", 4));
  bytes.SetPosition(0);
  ini.WriteBinaryStream("Values", "Blob", bytes);
  ini.WriteString("Languages", "Number", "1");
  ini.WriteString("Languages", "Language1", "EN");
  ini.WriteString("Languages", "LongLanguage1", "English");
  ini.WriteString("Languages", "Default", "1");
  ini.UpdateFile();
}

void WriteConstants() {
  TConfigFileObj f("\\constants.ini", true);
  f.BeginSection("types", -1);
  f.WriteInteger("no", 2);
  f.WriteString("usersection", "type2");
  f.BeginSection("type1", -1);
  f.WriteString("name", "Predefined Constants");
  f.WriteInteger("no", 1);
  f.WriteString("section", "global");
  f.BeginSection("global1", -1);
  f.WriteString("symbol", "g");
  f.WriteString("unit", "m/s\xC2\xB2");
  f.WriteString("value", "9.80665");
  f.WriteInteger("lac_quantity", 5579);
  f.BeginSection("type2", -1);
  f.WriteString("name", "Mine");
  f.WriteInteger("no", 1);
  f.WriteString("section", "mine");
  f.BeginSection("mine1", -1);
  f.WriteString("symbol", "x");
  f.WriteString("value", "1E-3");
  f.WriteString("quantity", "length");
  f.EndSection();
  f.Close();
}

void WriteLanguage() {
  TEncodedIniFile ini("\\K6-EN.ini", false, false);
  ini.WriteString("strings", "1", "Text with \\n a break &and an accelerator");
  ini.WriteString("strings", "20000", "0");
  ini.WriteString("strings_CE", "1", "Device text");
  ini.WriteString("MainWindow", "Caption", "Main window");
  ini.WriteString("$common", "OK", "&OK");
  ini.UpdateFile();
}

// The older form of a project description.
void WriteProject() {
  TConfigFileObj f("\\project.kpr", true);
  f.BeginSection("Description", -1);
  f.WriteString("Bitmap", "%title.bmp");
  f.BeginSection("Text", -1);
  f.WriteText("First steps with the data-logger.\r\n\r\nOpen an activity to begin.");
  f.EndSection();
  f.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    platform::SetDeviceRoot(folder);
    WriteBox();
    WriteSettings();
    WriteConstants();
    WriteLanguage();
    WriteProject();
    // The same settings behind a byte-order mark, as other editors save them.
    std::ifstream in(folder / "settings.ini", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::ofstream(folder / "settings-bom.ini", std::ios::binary) << "\xEF\xBB\xBF" << text;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
