#pragma once
// The device screen in tests: one offscreen Qt application per test program with our queue on
// its event loop and the input state installed, the DejaVu Sans font at a fixed size, golden
// screenshots within a tolerance, taps and typing, and pumping in virtual time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ce/Clock.h"
#include "platform/gdi/QtFontServices.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Application.h"
#include "platform/win/qt/Capture.h"
#include "platform/win/qt/Cursors.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/InputState.h"
#include "platform/win/qt/ModalLoop.h"
#include "testing/ProgramState.h"
#include "testing/QtFonts.h"

namespace harness {

class ScreenEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "kesto_screen_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!QCoreApplication::instance()) new platform::KestoApplication(argc, argv);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
    KeepQtFonts();
    platform::InstallMessagePump();
    platform::InstallInputState();
    platform::DeviceScreen::Instance().Show();
    // Keys reach a focused widget only in the active window.
    QApplication::setActiveWindow(platform::DeviceScreen::Instance().Widget());
    (void)QTest::qWaitForWindowActive(platform::DeviceScreen::Instance().Widget(), 2000);
    // The reset between tests unhooks the pump: it is hooked again each time.
    static const bool kept = (KeepInstalled([] { platform::InstallMessagePump(); }), true);
    (void)kept;
    // The cursor shown and the stylus's holder are program-wide.
    static const bool reset = (AlsoReset([] {
                                 platform::SetCursor(platform::LoadCursor(platform::ArrowCursorName));
                                 platform::ReleaseCapture();
                               }),
                               true);
    (void)reset;
  }
  void TearDown() override {
    platform::DeviceScreen::Destroy();
    platform::InstallGdiServices({});
  }
};

inline const ::testing::Environment* const screenEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

inline QWidget* ScreenWidget() { return platform::DeviceScreen::Instance().Widget(); }

// Our queue and Qt's events until both are quiet (a few passes at most, so a handler that keeps
// posting cannot hold a test).
inline void Settle(int passes = 10) {
  for (int i = 0; i < passes; ++i) {
    platform::ProcessEvents();
    if (!platform::HasPostedMessages()) QCoreApplication::processEvents();
  }
}

// Moves the virtual clock on in steps, letting the queue and Qt run after each.
inline void PumpFor(platform::VirtualClock& clock, std::uint32_t milliseconds, std::uint32_t step = 10) {
  for (std::uint32_t done = 0; done < milliseconds; done += step) {
    clock.Advance(std::min(step, milliseconds - done));
    Settle(2);
  }
}

// The widget under a screen point, and the point in its coordinates.
inline QWidget* WidgetAt(QPoint screenPoint, QPoint& local) {
  QWidget* screen = ScreenWidget();
  QWidget* widget = screen->childAt(screenPoint);
  if (!widget) widget = screen;
  local = widget->mapFrom(screen, screenPoint);
  return widget;
}

inline void Press(QPoint screenPoint, Qt::MouseButton button = Qt::LeftButton) {
  QPoint local;
  QWidget* w = WidgetAt(screenPoint, local);
  QTest::mousePress(w, button, {}, local);
}

inline void Release(QPoint screenPoint, Qt::MouseButton button = Qt::LeftButton) {
  QPoint local;
  QWidget* w = WidgetAt(screenPoint, local);
  QTest::mouseRelease(w, button, {}, local);
}

// A tap with the stylus at a point of the device screen.
inline void Tap(QPoint screenPoint) {
  Press(screenPoint);
  Release(screenPoint);
  Settle(2);
}

// A whole stroke of the stylus: down at the first point, moved through the others, up at the
// last; the moves go to the widget that took the press, as the press's grab sends them.
inline void Stroke(const std::vector<QPoint>& screenPoints) {
  if (screenPoints.empty()) return;
  QPoint local;
  QWidget* w = WidgetAt(screenPoints.front(), local);
  QWidget* screen = ScreenWidget();
  QTest::mousePress(w, Qt::LeftButton, {}, local);
  for (size_t i = 1; i < screenPoints.size(); ++i) {
    QTest::mouseMove(w, w->mapFrom(screen, screenPoints[i]));
    Settle(2);
  }
  QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFrom(screen, screenPoints.back()));
  Settle(2);
}

// Keys typed into the widget that has the focus.
inline void Type(const QString& text) {
  if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, text);
  Settle(2);
}

inline std::filesystem::path ScratchImages() {
  const char* tmp = std::getenv("KESTO_TEST_TMP");
  return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "golden";
}

// Compares an image with the reviewed golden image `name`.png in the folder: pixels whose
// channels differ by more than `channelTolerance` count as different, and at most
// `differentPixels` of them may. On failure the actual image and a diff (different pixels red)
// are kept beside the test's scratch files. KESTO_UPDATE_GOLDEN=1 writes the golden image instead.
inline ::testing::AssertionResult MatchesGolden(const QImage& actual, const std::filesystem::path& folder,
                                                const std::string& name, int channelTolerance = 40,
                                                int differentPixels = 60) {
  const std::filesystem::path golden = folder / (name + ".png");
  const char* update = std::getenv("KESTO_UPDATE_GOLDEN");
  if (update && *update == '1') {
    std::filesystem::create_directories(folder);
    actual.save(QString::fromStdString(golden.string()), "PNG");
    return ::testing::AssertionSuccess() << "golden image written";
  }
  const QImage expected = QImage(QString::fromStdString(golden.string())).convertToFormat(QImage::Format_RGB32);
  const QImage image = actual.convertToFormat(QImage::Format_RGB32);
  int different = 0;
  QImage diff = image.copy();
  if (!expected.isNull() && expected.size() == image.size()) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb a = image.pixel(x, y);
        const QRgb b = expected.pixel(x, y);
        if (std::abs(qRed(a) - qRed(b)) > channelTolerance || std::abs(qGreen(a) - qGreen(b)) > channelTolerance ||
            std::abs(qBlue(a) - qBlue(b)) > channelTolerance) {
          ++different;
          diff.setPixel(x, y, qRgb(255, 0, 0));
        } else {
          diff.setPixel(x, y, qRgb(qGray(a) / 2 + 127, qGray(a) / 2 + 127, qGray(a) / 2 + 127));
        }
      }
    }
    if (different <= differentPixels) return ::testing::AssertionSuccess();
  }
  const std::filesystem::path kept = ScratchImages();
  std::filesystem::create_directories(kept);
  const std::filesystem::path actualFile = kept / (name + "-actual.png");
  const std::filesystem::path diffFile = kept / (name + "-diff.png");
  image.save(QString::fromStdString(actualFile.string()), "PNG");
  if (!expected.isNull()) diff.save(QString::fromStdString(diffFile.string()), "PNG");
  auto failure = ::testing::AssertionFailure();
  if (expected.isNull()) return failure << "no golden image " << golden << "; actual kept in " << actualFile;
  if (expected.size() != image.size()) return failure << "the golden image " << golden << " has another size";
  return failure << different << " pixels differ from " << golden << "; actual " << actualFile << ", diff " << diffFile;
}

}  // namespace harness
