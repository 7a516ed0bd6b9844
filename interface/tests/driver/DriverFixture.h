#pragma once
// A device root whose program folder holds the test libraries a test installs, the shipped
// English texts, and recorders for message boxes and the screen cursor. Each test ends with the
// interface shut down, so every library it loaded goes through its close protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/services/MainWindowServices.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/text/LanguageFile.h"
#include "interface/driver/Board.h"
#include "interface/driver/LibList.h"
#include "interface/driver/RunClock.h"
#include "platform/ce/DevicePaths.h"
#include "testing/RecordingShell.h"
#include "testing/DeviceRootTest.h"
#include "testing/LanguageFiles.h"

namespace fs = std::filesystem;

struct TShownBox {
  std::string Caption;
  std::string Text;
  bool operator==(const TShownBox&) const = default;
};

class DriverFixture : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    program_ = root_ / "AppFlash" / "KestoCE";
    UseProgramFolder("AppFlash/KestoCE");
    ASSERT_TRUE(LoadLanguageFile(MakeScrambled("AppFlash/KestoCE/K6-EN.LAF", harness::ShippedLanguageSource("K6-EN.ini"))));
    harness::Shell().Install([this](TShellServices& s) {
      s.MessageBox = [this](platform::HWND, const std::string& text, const std::string& caption, uint32_t) {
        Boxes.push_back({caption, text});
        return 1;
      };
      s.ScreenCursor = [this](int32_t cursor) { Cursors.push_back(cursor); };
    });
  }

  void TearDown() override {
    // The libraries' close protocols still see their program folder.
    ShutdownInterface();
    DeviceRootTest::TearDown();
  }

  static constexpr const char* ProgramPath = "\\AppFlash\\KestoCE";

  // The device path the host loads for a library name.
  static std::string Dll(const std::string& name) { return ProgramPath + std::string("\\") + name + ".DLL"; }

  // Copies a test library into the program folder as "<name>.so".
  void Install(const std::string& library, const std::string& name) {
    fs::copy_file(fs::path(KESTO_TEST_LIBRARIES) / (library + ".so"), program_ / (name + ".so"),
                  fs::copy_options::overwrite_existing);
  }

  // The answers file of an installed library: "key=value" lines.
  void Answers(const std::string& name, const std::string& lines) {
    std::ofstream(program_ / (name + ".ini"), std::ios::binary) << lines;
  }

  // The calls an installed library logged, one line each.
  std::vector<std::string> Log(const std::string& name) const {
    std::ifstream in(program_ / (name + ".log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The logged lines that begin with prefix.
  std::vector<std::string> Calls(const std::string& name, const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : Log(name))
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

  void ClearLog(const std::string& name) { fs::remove(program_ / (name + ".log")); }

  // A shared object that is not an image of this machine: a 32-bit ARM library header.
  void InstallForeign(const std::string& name) {
    std::string header("\x7f" "ELF\x01\x01\x01", 7);
    header.resize(16, '\0');
    header += std::string("\x03\x00\x28\x00", 4);
    header.resize(52, '\0');
    std::ofstream(program_ / (name + ".so"), std::ios::binary) << header;
  }

  fs::path program_;
  std::vector<TShownBox> Boxes;
  std::vector<int32_t> Cursors;
};
