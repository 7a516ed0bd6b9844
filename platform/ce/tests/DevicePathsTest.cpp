#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "testing/DeviceRootTest.h"

namespace fs = std::filesystem;
using harness::DeviceRootTest;

using platform::DevicePath;
using platform::HostPath;
using platform::PathError;

namespace {

// Keeps an environment variable as it was around a test.
class EnvironmentGuard {
public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value, had_ = true;
  }
  ~EnvironmentGuard() {
    if (had_) {
      ::setenv(name_, saved_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace

TEST_F(DeviceRootTest, PartsAreFoundWithoutCaseAndNewPartsKeepTheirCase) {
  Make("DataFlash/Projects/Lab1.qxa", "x");
  const struct {
    const char* device;
    const char* host;
  } cases[] = {
      {"\\dataflash\\PROJECTS\\lab1.QXA", "DataFlash/Projects/Lab1.qxa"},
      {"/DataFlash/Projects/Lab1.qxa", "DataFlash/Projects/Lab1.qxa"},
      {"DataFlash\\\\Projects//Lab1.qxa\\", "DataFlash/Projects/Lab1.qxa"},
      {"\\DataFlash\\.\\Other\\..\\projects\\lab1.qxa", "DataFlash/Projects/Lab1.qxa"},
      {"\\DATAFLASH\\Projects\\New.qxa", "DataFlash/Projects/New.qxa"},
      {"\\dataFlash\\NewFolder\\Sub\\a.TXT", "DataFlash/NewFolder/Sub/a.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.device), Host(c.host)) << c.device;
  EXPECT_EQ(HostPath("\\"), root_);
  EXPECT_EQ(HostPath(""), root_);
}

TEST_F(DeviceRootTest, AnExactNameWinsOverOtherSpellings) {
  Make("Data/a.txt");
  Make("Data/A.txt");
  EXPECT_EQ(HostPath("\\Data\\a.txt"), Host("Data/a.txt"));
  EXPECT_EQ(HostPath("\\Data\\A.txt"), Host("Data/A.txt"));
  EXPECT_EQ(HostPath("\\Data\\A.TXT"), Host("Data/A.txt"));  // first in byte order, every time
}

TEST_F(DeviceRootTest, PathsThatLeaveTheRootOrNameHostStateAreRefused) {
  Make("DataFlash/a.txt");
  for (const char* path : {"\\..", "..\\x", "\\DataFlash\\..\\..\\etc\\passwd", "/a/../../b", "\\.kesto\\locks",
                           "\\.KESTO", "\\DataFlash\\a*.txt", "\\DataFlash\\a:b", "\\a\x01z"}) {
    try {
      HostPath(path);
      ADD_FAILURE() << path << " was accepted";
    } catch (const PathError& e) {
      EXPECT_EQ(e.Path(), path);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  // ".." that stays inside is fine.
  EXPECT_EQ(HostPath("\\DataFlash\\..\\DataFlash\\A.TXT"), Host("DataFlash/a.txt"));
}

TEST_F(DeviceRootTest, SymbolicLinksCannotLeadOutOfTheRoot) {
  const fs::path outside = base_ / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret") << "s";
  Make("DataFlash/Projects/a.qxa", "a");
  fs::create_directory_symlink(outside, Host("Out"));
  fs::create_directory_symlink("../../" + outside.filename().string(), Host("DataFlash/Rel"));
  fs::create_symlink(outside / "created-through-link", Host("Dangling"));
  fs::create_directory_symlink("DataFlash/Projects", Host("Inside"));

  for (const char* path : {"\\Out\\secret", "\\OUT", "\\DataFlash\\rel\\secret", "\\Dangling"})
    EXPECT_THROW(HostPath(path), PathError) << path;
  EXPECT_EQ(HostPath("\\inside\\A.QXA"), Host("Inside/a.qxa"));

  EXPECT_THROW(platform::WriteFileSafely("\\Dangling", "x"), PathError);
  EXPECT_FALSE(fs::exists(outside / "created-through-link"));
  std::set<std::string> listed;
  for (const auto& e : platform::FindEntries("\\*.*")) listed.insert(e.name);
  EXPECT_EQ(listed, (std::set<std::string>{"DataFlash", "Inside"}));
}

TEST_F(DeviceRootTest, HostPathsConvertBackToDevicePaths) {
  Make("AppFlash/KestoCE/Kesto.ini");
  EXPECT_EQ(DevicePath(Host("AppFlash/KestoCE/Kesto.ini")), "\\AppFlash\\KestoCE\\Kesto.ini");
  EXPECT_EQ(DevicePath(Host("AppFlash/KestoCE/")), "\\AppFlash\\KestoCE");
  EXPECT_EQ(DevicePath(root_), "\\");
  EXPECT_THROW(DevicePath("/etc"), PathError);
  EXPECT_THROW(DevicePath(Host("AppFlash/../..")), PathError);
  EXPECT_THROW(DevicePath(Host(".kesto/locks")), PathError);
}

TEST_F(DeviceRootTest, TheRootIsFoundAboveTheProgramFolderUnlessTheEnvironmentNamesIt) {
  EnvironmentGuard guard("KESTO_DEVICE_ROOT");
  ::unsetenv("KESTO_DEVICE_ROOT");
  platform::SetDeviceRoot({});
  fs::create_directories(Host("appflash/KestoCE"));
  platform::SetProgramFolder(Host("appflash/KestoCE"));
  EXPECT_EQ(platform::DeviceRoot(), root_);
  EXPECT_EQ(platform::ProgramDevicePath(), "\\appflash\\KestoCE");

  fs::create_directories(Host("other"));
  ::setenv("KESTO_DEVICE_ROOT", Host("other").c_str(), 1);
  EXPECT_EQ(platform::DeviceRoot(), Host("other"));

  ::unsetenv("KESTO_DEVICE_ROOT");
  const fs::path nowhere = base_ / "nowhere";
  fs::create_directories(nowhere / "bin");
  platform::SetProgramFolder(nowhere / "bin");
  EXPECT_THROW(platform::DeviceRoot(), PathError);
}

TEST_F(DeviceRootTest, TheEnvironmentNamesTheProgramFolderUnlessOverridden) {
  EnvironmentGuard guard("KESTO_PROGRAM_FOLDER");
  EnvironmentGuard rootGuard("KESTO_DEVICE_ROOT");
  ::unsetenv("KESTO_DEVICE_ROOT");
  platform::SetDeviceRoot({});
  platform::SetProgramFolder({});
  fs::create_directories(Host("AppFlash/Tools"));
  ::setenv("KESTO_PROGRAM_FOLDER", Host("AppFlash/Tools").c_str(), 1);
  EXPECT_EQ(platform::ProgramFolder(), Host("AppFlash/Tools"));
  EXPECT_EQ(platform::DeviceRoot(), root_);
  EXPECT_EQ(platform::ProgramDevicePath(), "\\AppFlash\\Tools");

  platform::SetProgramFolder(Host("AppFlash"));
  EXPECT_EQ(platform::ProgramFolder(), Host("AppFlash"));
  platform::SetProgramFolder({});
  ::unsetenv("KESTO_PROGRAM_FOLDER");
  EXPECT_NE(platform::ProgramFolder(), Host("AppFlash/Tools"));
}
