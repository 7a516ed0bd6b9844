// The box window's frames over the model: the image's measuring activity on Bexil4.box without
// driver, offscreen.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interface/boxes/Box.h"
#include "interface/boxwindow/ActuatorWindow.h"
#include "interface/boxwindow/BoxMessages.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "platform/gdi/GdiObjects.h"
#include "shell/boxwindow/BoxWindowFrame.h"
#include "document/settings/ProgramSettings.h"
#include "platform/ce/DevicePaths.h"
#include "shell/tests/ShellFixture.h"
#include "testing/RecordingShell.h"

namespace {

namespace fs = std::filesystem;

class BoxWindowFrameTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The image's data files: settings, texts, sensors, boxes and their pictures, the example project.
    for (const char* folder : {"AppFlash", "DataFlash"})
      fs::copy(fs::path(KESTO_DEVICE_DIR) / folder, root_ / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform::SetProgramFolder(root_ / "AppFlash/KestoCE");
    harness::Shell().Install();
    ASSERT_TRUE(LoadSettings());
    ASSERT_TRUE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf"));
    CreateGlobalSensors();
    harness::Shell().MainWindow()->Messages.clear();
    box_ = CreateBoxWindow(nullptr, "\\AppFlash\\KestoCE\\Boxes\\Bexil4.box",
                           "\\DataFlash\\QXA Kesto Projects\\EN\\First steps\\Four sensors.qxa", "", false, false, false);
    ASSERT_NE(box_, nullptr);
    frame_ = new TBoxWindowFrame(*box_);
    box_->Show();
    harness::Settle();
  }
  void TearDown() override {
    delete frame_;
    box_.reset();
    harness::Settle();
    FreeGlobalSensors();
    ReleaseSensorLibraryTexts();
    ResetProgramSettings();
    ShellTest::TearDown();
  }

  TActuatorWindowFrame* SensorFrame(int32_t P) const { return frame_->FrameOf(box_->WindowAt(P)); }
  QImage Grab() const { return frame_->grab().toImage(); }

  std::unique_ptr<TBoxWindow> box_;
  TBoxWindowFrame* frame_ = nullptr;
};

TEST_F(BoxWindowFrameTest, TheFramesStandWhereTheModelPutsItsWindowsAndDrawThem) {
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_EQ(frame_->geometry(), QRect(box_->Left(), box_->Top(), box_->Width(), box_->Height()));
  const QImage shot = Grab();
  // The ground is white where no window is, and so is the picture's upper part.
  int ground = 0;
  for (int y = 0; y < frame_->height(); y += 7)
    for (int x = 0; x < frame_->width(); x += 7) {
      const QPoint at(x, y);
      bool covered = y > frame_->height() / 2;
      for (QObject* c : frame_->children())
        if (auto* f = dynamic_cast<TActuatorWindowFrame*>(c); f && f->isVisible() && f->geometry().contains(at)) covered = true;
      if (covered) continue;
      EXPECT_EQ(shot.pixelColor(at), QColor(Qt::white)) << x << "," << y;
      ++ground;
    }
  EXPECT_GT(ground, 10);
  ASSERT_FALSE(box_->box->Bitmap.empty()) << "the image's box has its picture";
  for (int32_t p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    tactuatorwindow* w = box_->WindowAt(p);
    ASSERT_NE(w, nullptr);
    TActuatorWindowFrame* f = SensorFrame(p);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->geometry(), QRect(w->Left(), w->Top(), w->Width(), w->Height()));
    // Its brush inside, its frame around.
    EXPECT_EQ(shot.pixelColor(w->Left() + 2, w->Top() + w->Height() - 3), platform::ColorOf(w->Brush));
    EXPECT_EQ(shot.pixelColor(w->Left(), w->Top()), QColor(Qt::black));
  }
  // A window the model moves follows.
  tactuatorwindow* w = box_->WindowAt(2);
  w->SetPlace(w->Left() + 10, w->Top() - 5);
  EXPECT_EQ(SensorFrame(2)->pos(), QPoint(w->Left(), w->Top()));
}

TEST_F(BoxWindowFrameTest, ASensorDroppedWhereThereIsNoPositionGoesBackWhenTheMainWindowRefuses) {
  tactuatorwindow* w = box_->WindowAt(1);
  TActuatorWindowFrame* f = SensorFrame(1);
  const QPoint home = f->pos();
  harness::Shell().MainWindow()->Messages.clear();
  // A small slip is no drop.
  QTest::mousePress(f, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(f, QPoint(12, 11));
  QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(12, 11));
  EXPECT_EQ(f->pos(), home);
  EXPECT_TRUE(harness::Shell().MainWindow()->Messages.empty());
  // Far off, above the ports: the box window asks the main window, which refuses.
  QTest::mousePress(f, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(f, QPoint(10 + 60, 10 - 120));
  EXPECT_NE(f->pos(), home) << "the frame follows the stylus";
  QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(10 + 60, 10 - 120));
  harness::Settle();
  EXPECT_EQ(box_->WindowAt(1), w);
  EXPECT_EQ(w->Position, 1);
  EXPECT_EQ(SensorFrame(1)->pos(), home);
  EXPECT_FALSE(harness::Shell().MainWindow()->Messages.empty());
}

TEST_F(BoxWindowFrameTest, AWindowTheModelMakesOrFreesGetsOrLosesItsFrameAtOnce) {
  // As detection connects a sensor: a new window of the model, then one freed.
  tactuatorwindow* made = tactuatorwindow::Create(*box_, box_->WindowAt(3)->GetDescription(), false, true, nullptr,
                                                  100, 20, 0);
  made->Show();
  ASSERT_NE(frame_->FrameOf(made), nullptr);
  EXPECT_TRUE(frame_->FrameOf(made)->isVisible());
  tactuatorwindow* freed = box_->WindowAt(1);
  box_->FreeSensorWindowAt(1);
  EXPECT_EQ(frame_->FrameOf(freed), nullptr);
  harness::Settle();
}

TEST_F(BoxWindowFrameTest, AShelfWindowDraggedOntoAFreePositionConnectsThere) {
  box_->FreeSensorWindowAt(4);
  tActuator* volts = box_->WindowAt(1)->GetDescription();
  const auto made = platform::SendMessage(box_->Handle(), BoxMessage::AddWindows, 1, reinterpret_cast<platform::LPARAM>(volts));
  tactuatorwindow* shelf = box_->ChildOfHandle(static_cast<platform::HWND>(made));
  ASSERT_NE(shelf, nullptr);
  EXPECT_EQ(shelf->Position, 0);
  TActuatorWindowFrame* f = frame_->FrameOf(shelf);
  ASSERT_NE(f, nullptr);
  // Carried by the stylus to port 4's place, a little off.
  const ::ActuatorPosDesc& port4 = box_->box->Positions[3];
  const QPoint to(box_->PictureOrigin.x + port4.x - 23 + 4, box_->PictureOrigin.y + port4.y - 17 - 3);
  const QPoint grab(10, 10), by = to - f->pos();
  QTest::mousePress(f, Qt::LeftButton, {}, grab);
  QTest::mouseMove(f, grab + by);
  QTest::mouseRelease(f, Qt::LeftButton, {}, grab + by);
  harness::Settle();
  EXPECT_EQ(box_->WindowAt(4), shelf);
  EXPECT_EQ(shelf->Position, 4);
  ASSERT_NE(frame_->FrameOf(shelf), nullptr);
  EXPECT_EQ(frame_->FrameOf(shelf)->pos(), QPoint(box_->PictureOrigin.x + port4.x - 23, box_->PictureOrigin.y + port4.y - 17));
  EXPECT_TRUE(harness::MatchesGolden(Grab(), KESTO_TEST_DATA "/golden", "box_window_shelf_drop"));
}

TEST_F(BoxWindowFrameTest, AWindowFreedDuringADragTakesItsFrameAlong) {
  TActuatorWindowFrame* f = SensorFrame(3);
  QTest::mousePress(f, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(f, QPoint(40, 10));
  box_->FreeSensorWindowAt(3);
  frame_->Sync();
  harness::Settle();
  EXPECT_EQ(box_->WindowAt(3), nullptr);
  EXPECT_EQ(SensorFrame(3), nullptr);
  for (int32_t p : {1, 2, 4}) EXPECT_NE(SensorFrame(p), nullptr) << p;
}

TEST_F(BoxWindowFrameTest, TheBoxAndADragLookAsReviewed) {
  EXPECT_TRUE(harness::MatchesGolden(Grab(), KESTO_TEST_DATA "/golden", "box_window_four_sensors"));
  // While the stylus carries the second sensor up and to the right.
  TActuatorWindowFrame* f = SensorFrame(2);
  QTest::mousePress(f, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(f, QPoint(10 + 40, 10 - 60));
  EXPECT_TRUE(harness::MatchesGolden(Grab(), KESTO_TEST_DATA "/golden", "box_window_drag"));
  QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(10 + 40, 10 - 60));
  harness::Settle();
}

TEST_F(BoxWindowFrameTest, TheDemoBoxShowsItsShelfAsReviewed) {
  auto demo = CreateBoxWindow(nullptr, "\\AppFlash\\KestoCE\\Boxes\\Demo.box", "", "", false, false, false);
  ASSERT_NE(demo, nullptr);
  auto* frame = new TBoxWindowFrame(*demo);
  demo->Show();
  harness::Settle();
  EXPECT_TRUE(harness::MatchesGolden(frame->grab().toImage(), KESTO_TEST_DATA "/golden", "box_window_demo_shelf"));
  delete frame;
  demo.reset();
  harness::Settle();
}

TEST_F(BoxWindowFrameTest, AFullShelfWithHiddenActuatorsAndStackedWindowsLooksAsReviewed) {
  // Every sensor slot used, the first with four windows on the shelf; the actuators hidden but
  // for the one whose window waits there.
  std::string ini = "[BoxWindow]\nSensors=16\nSensor1=*C10A\nNumberS1=4\n";
  for (int k = 2; k <= 16; ++k) ini += "Sensor" + std::to_string(k) + "=*LIGHT05V\n";
  ini += "Actuators=1\nActuator1=*LAMP_D\nHideActuators=1\n";
  std::ofstream(root_ / "DataFlash" / "shelf.ini") << ini;
  auto demo = CreateBoxWindow(nullptr, "\\AppFlash\\KestoCE\\Boxes\\Demo.box", "\\DataFlash\\shelf.ini", "", false,
                              false, false);
  ASSERT_NE(demo, nullptr);
  auto* frame = new TBoxWindowFrame(*demo);
  demo->Show();
  harness::Settle();
  int sensorPlaces = 0, actuatorPlaces = 0;
  std::vector<const tactuatorwindow*> volts;
  for (const auto& c : demo->Children()) {
    if (const auto* place = dynamic_cast<const TEmptySensorPlace*>(c.get()); place && place->Visible())
      ++(place->IsActuatorPlace() ? actuatorPlaces : sensorPlaces);
    if (!c->IsPlaceholder() && c->Position == 0 && c->GetDescription() == demo->SlotDescription(1))
      volts.push_back(c.get());
  }
  EXPECT_EQ(sensorPlaces, 16);
  EXPECT_EQ(actuatorPlaces, 1);
  ASSERT_EQ(volts.size(), 4u);
  // Stacked on their placeholder, each 2 pixels further right and up.
  std::sort(volts.begin(), volts.end(), [](auto* a, auto* b) { return a->Left() < b->Left(); });
  const tactuatorwindow* home = demo->Placeholder(1);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(volts[n]->Left(), home->Left() + 2 * n) << n;
    EXPECT_EQ(volts[n]->Top(), home->Top() - 2 * n) << n;
    EXPECT_NE(frame->FrameOf(volts[n]), nullptr) << n;
  }
  EXPECT_TRUE(harness::MatchesGolden(frame->grab().toImage(), KESTO_TEST_DATA "/golden", "box_window_full_shelf"));
  delete frame;
  demo.reset();
  harness::Settle();
}

}  // namespace
