#include <gtest/gtest.h>
#include <stdlib.h>

#include "interface/tests/driver/DriverFixture.h"

namespace {

using ShippedDriverTest = DriverFixture;

// The built-in port driver of the device image, on a copy of the image (the driver takes the
// device lock in its device root, so the image itself stays free for other tests).
TEST_F(ShippedDriverTest, TheBuiltInPortDriverBindsAndInitialises) {
  const fs::path image(KESTO_DEVICE_DIR);
  if (!fs::exists(image / "AppFlash/KestoCE/BexilCE.so")) GTEST_SKIP() << "the device image holds no BexilCE.so";
  fs::copy(image, root_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The driver's own copy of the platform layer finds the device root here.
  ::setenv("KESTO_DEVICE_ROOT", root_.c_str(), 1);
  auto board = CreateBoard(Dll("BexilCE"), true);
  ASSERT_NE(board, nullptr) << (Boxes.empty() ? "" : Boxes.back().Text);
  EXPECT_EQ(board->Initialise(std::string(ProgramPath) + "\\KestoLocal.ini", nullptr), 0);
  board.reset();
  ShutdownInterface();
  ::unsetenv("KESTO_DEVICE_ROOT");
}

}  // namespace
