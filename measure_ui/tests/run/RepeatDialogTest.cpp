// The repeat wait in virtual time: it ends itself with OK once the delay has passed, also across
// the tick counter's wrap; OK, Stop and Escape end it at once.
#include <gtest/gtest.h>

#include <QTest>

#include "measure_ui/run/RepeatDialogU.h"
#include "measure_ui/startup/MeasureUiStartup.h"
#include "platform/ce/Clock.h"
#include "platform/win/qt/ModalLoop.h"
#include "shell/tests/dialogs/DialogFixture.h"
#include "testing/ShownForms.h"

namespace {

class RepeatDialogTest : public DialogTest {};

TEST_F(RepeatDialogTest, TheWaitEndsWithOkOnceTheDelayHasPassed) {
  constexpr uint64_t kBeforeWrap = (uint64_t{1} << 32) - 5000;  // in milliseconds
  const struct {
    const char* what;
    uint64_t startMs;
    uint32_t delay;
    uint32_t earliest, latest;
  } cases[] = {
      {"no delay: the first tick", 1000, 0, 100, 110},
      {"ten seconds", 1000, 10000, 10000, 10100},
      {"ten seconds, begun five seconds before the wrap", kBeforeWrap, 10000, 10000, 10100},
      {"ending exactly at the wrap", kBeforeWrap, 5000, 5000, 5100},
  };
  for (const auto& c : cases) {
    platform::VirtualClock clock(c.startMs * 1000);
    platform::ScopedClock installed(clock);
    auto* dialog = Create<TRepeatDialog>(nullptr, c.delay);
    EXPECT_EQ(dialog->Deadline, static_cast<uint32_t>(c.startMs + c.delay)) << c.what;
    uint32_t waited = 0;
    platform::ScriptNextModalLoop([&](platform::HWND) {
      harness::Settle();
      EXPECT_FALSE(dialog->capKeyboardBtn->Visible()) << "no keyboard while waiting";
      while (dialog->ModalResult() == mrNone && waited < 20000) {
        harness::PumpFor(clock, 10);
        waited += 10;
      }
    });
    EXPECT_EQ(ExecuteDialog(dialog), mrOk) << c.what;
    EXPECT_GE(waited, c.earliest) << c.what;
    EXPECT_LE(waited, c.latest) << c.what;
  }
}

TEST_F(RepeatDialogTest, OkStopAndEscapeEndTheWaitAtOnce) {
  platform::VirtualClock clock(1000 * 1000);
  platform::ScopedClock installed(clock);
  TMainWindowCreators creators;
  AddMeasureUiCreators(creators);
  ASSERT_TRUE(creators.RepeatWait);
  const struct {
    const char* what;
    int32_t result;
    std::function<void(TRepeatDialog&)> act;
  } cases[] = {
      {"OK", mrOk, [](TRepeatDialog& d) { Tap(d.Button1); }},
      {"Stop", mrCancel, [](TRepeatDialog& d) { Tap(d.Button2); }},
      {"Escape", mrCancel,
       [](TRepeatDialog& d) {
         QTest::keyClick(d.Button1->Widget(), Qt::Key_Escape);
         harness::Settle();
       }},
  };
  for (const auto& c : cases) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* dialog = ShownForm<TRepeatDialog>(hwnd);
      ASSERT_NE(dialog, nullptr);
      harness::PumpFor(clock, 5000);
      EXPECT_EQ(dialog->ModalResult(), mrNone) << c.what << ": still waiting";
      c.act(*dialog);
      if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrIgnore);
    });
    EXPECT_EQ(::ExecuteDialog(creators.RepeatWait(0, 60000)), c.result) << c.what;
  }
}

}  // namespace
