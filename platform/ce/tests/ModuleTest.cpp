#include "platform/ce/Module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ce/DebugOutput.h"
#include "platform/ce/LastError.h"
#include "testing/DeviceRootTest.h"

namespace fs = std::filesystem;

namespace {

class ModuleTest : public harness::DeviceRootTest {
protected:
  // Puts a test library into the device's program folder under the given file name.
  void Install(const std::string& library, const std::string& file) {
    fs::create_directories(Host("AppFlash/KestoCE"));
    fs::copy_file(fs::path(KESTO_TEST_LIBRARIES) / (library + ".so"), Host("AppFlash/KestoCE/" + file),
                  fs::copy_options::overwrite_existing);
  }
};

using AnswerProc = std::int32_t (*)();

TEST_F(ModuleTest, ADllNameOpensItsSharedObjectWithoutRegardToCase) {
  Install("Plain", "PLAIN.so");
  platform::HMODULE module = platform::LoadLibrary("\\AppFlash\\kestoce\\Plain.dll");
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<AnswerProc>(platform::GetProcAddress(module, "PlainAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  EXPECT_EQ(platform::GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(platform::FreeLibrary(module));
}

TEST_F(ModuleTest, LoadsAreCountedAndAStaleHandleIsRefused) {
  Install("Plain", "Plain.so");
  platform::HMODULE first = platform::LoadLibrary("\\AppFlash\\KestoCE\\Plain.DLL");
  platform::HMODULE second = platform::LoadLibrary("\\AppFlash\\KestoCE\\Plain.DLL");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(platform::FreeLibrary(first));
  // Still loaded once.
  EXPECT_NE(platform::GetProcAddress(first, "PlainAnswer"), nullptr);
  EXPECT_TRUE(platform::FreeLibrary(first));

  EXPECT_FALSE(platform::FreeLibrary(first));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
  EXPECT_EQ(platform::GetProcAddress(first, "PlainAnswer"), nullptr);
  EXPECT_FALSE(platform::FreeLibrary(nullptr));
}

TEST_F(ModuleTest, FailuresGiveTheSystemsCodes) {
  Install("Unresolved", "Unresolved.so");
  Make("AppFlash/KestoCE/Text.so", "not a library at all, but long enough for a header");
  Make("AppFlash/KestoCE/Short.so", "\x7f" "ELF");
  // A 32-bit shared object for another machine: class 1, little-endian, ET_DYN, EM_ARM.
  std::string foreign("\x7f" "ELF\x01\x01\x01", 7);
  foreign.resize(16, '\0');
  foreign += std::string("\x03\x00\x28\x00", 4);
  foreign.resize(64, '\0');
  Make("AppFlash/KestoCE/Foreign.so", foreign);

  platform::CapturedDebugOutput debug;
  platform::ScopedDebugSink sink(debug);
  const struct {
    const char* path;
    std::uint32_t error;
  } cases[] = {
      {"\\AppFlash\\KestoCE\\Missing.DLL", platform::ERROR_MOD_NOT_FOUND},
      {"\\AppFlash\\KestoCE", platform::ERROR_MOD_NOT_FOUND},
      {"\\..\\outside.DLL", platform::ERROR_MOD_NOT_FOUND},
      {"\\AppFlash\\KestoCE\\Unresolved.DLL", platform::ERROR_MOD_NOT_FOUND},
      {"\\AppFlash\\KestoCE\\Text.DLL", platform::ERROR_BAD_EXE_FORMAT},
      {"\\AppFlash\\KestoCE\\Short.DLL", platform::ERROR_BAD_EXE_FORMAT},
      {"\\AppFlash\\KestoCE\\Foreign.DLL", platform::ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    platform::SetLastError(0);
    EXPECT_EQ(platform::LoadLibrary(c.path), nullptr) << c.path;
    EXPECT_EQ(platform::GetLastError(), c.error) << c.path;
  }
  // The loader's own reason is kept for whoever reads the debug output.
  EXPECT_NE(debug.Text().find("FunctionNobodyHas"), std::string::npos) << debug.Text();
}

}  // namespace
