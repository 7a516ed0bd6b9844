#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lcl/Forms.h"
#include "platform/lcl/ExtCtrls.h"
#include "shell/controls/MySpeedButtonU.h"
#include "shell/controls/MyTabsU.h"
#include "shell/tests/ShellFixture.h"

namespace {

class TouchControlsTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    form = Create<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 320, 240);
    form->Show();
  }
  void TearDown() override {
    FreeAndNil(form);
    ShellTest::TearDown();
  }
  TForm* form = nullptr;
};

TEST_F(TouchControlsTest, TabsPaintAsTheirPixelFactsSay) {
  auto* tabs = new TMyTabs(form, {"One", "Two", "", "Never"}, 1);
  EXPECT_EQ(tabs->Tabs(), (std::vector<std::string>{"One", "Two"})) << "up to the first empty caption";
  EXPECT_EQ(tabs->TabAt(5), -1) << "nothing known before the first paint";
  tabs->SetParent(form);
  tabs->SetBounds(10, 10, 120, 20);
  tabs->Font()->SetSize(-11);
  harness::Settle();
  tabs->Repaint();

  const int w1 = tabs->Canvas()->TextWidth("One");
  const int w2 = tabs->Canvas()->TextWidth("Two");
  ASSERT_EQ(tabs->TabRights(), (std::vector<int32_t>{w1 + 6, w1 + 6 + w2 + 6}));
  const QImage shot = platform::DeviceScreen::Instance().Grab();
  auto at = [&](int x, int y) { return static_cast<TColor>(platform::ColorFrom(shot.pixelColor(10 + x, 10 + y))); };
  const TColor face = ColorToRGB(clBtnFace);
  const int left2 = w1 + 6;
  const int right2 = left2 + w2 + 6;
  EXPECT_EQ(at(1, 1), platform::RGB(220, 220, 220)) << "the unselected tab";
  EXPECT_EQ(at(1, 19), clBlack) << "its bottom line";
  EXPECT_EQ(at(left2, 5), clBlack) << "the selected tab's left edge";
  EXPECT_EQ(at(right2 - 1, 5), clBlack) << "and its right edge";
  EXPECT_EQ(at(left2 + 1, 19), face) << "no bottom line under it";
  EXPECT_EQ(at(left2 + 1, 1), face);
  EXPECT_EQ(at(right2 + 5, 5), face) << "the background beyond the tabs";
  EXPECT_EQ(at(right2 + 5, 19), clBlack) << "with the bottom line";

  int changes = 0;
  tabs->OnChange = [&](TObject*) { ++changes; };
  harness::Tap({10 + 2, 15});
  EXPECT_EQ(tabs->TabIndex(), 0);
  EXPECT_EQ(changes, 1);
  harness::Tap({10 + right2 + 5, 15});
  EXPECT_EQ(tabs->TabIndex(), 0) << "right of the last tab";
  EXPECT_EQ(changes, 1);
  tabs->SetTabIndex(2);
  tabs->SetTabIndex(-1);
  EXPECT_EQ(tabs->TabIndex(), 0) << "past the last tab, or negative, nothing";
  EXPECT_EQ(changes, 1);
  tabs->SetInactiveColor(clYellow);
  EXPECT_EQ(static_cast<TColor>(platform::ColorFrom(platform::DeviceScreen::Instance().Grab().pixelColor(10 + left2 + 2, 12))),
            clYellow)
      << "painted at once";
}

TEST_F(TouchControlsTest, SpeedButtonsBecomeTouchButtonsInPlaceOnce) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* glyphed = new TSpeedButton(form);
  glyphed->SetParent(panel);
  TBitmap glyph;
  glyph.SetSize(16, 16);
  glyphed->SetGlyph(&glyph);
  glyphed->SetName("runButton");
  auto* plain = new TSpeedButton(form);
  plain->SetParent(form);
  plain->SetBounds(200, 0, 23, 22);
  auto* own = new TMySpeedButton(form);
  own->SetParent(form);
  own->SetBounds(250, 0, 23, 22);
  int clicks = 0;
  glyphed->OnClick = [&](TObject*) { ++clicks; };

  ReplaceSpeedButtons(form);
  ReplaceSpeedButtons(form);
  EXPECT_EQ(glyphed->ClassName(), "TMySpeedButton") << "inside a panel too";
  EXPECT_FALSE(glyphed->StateLooks());
  EXPECT_EQ(form->FindComponent("runButton"), glyphed) << "the same object, name and handlers";
  EXPECT_EQ(plain->ClassName(), "TSpeedButton") << "without a glyph it stays";
  EXPECT_TRUE(plain->StateLooks());
  glyphed->SetBounds(0, 0, 30, 30);
  panel->SetBounds(0, 0, 100, 50);
  harness::Tap({10, 10});
  EXPECT_EQ(clicks, 1);
  glyphed->MouseEnter();
  EXPECT_EQ(glyphed->State(), bsUp) << "no hover look";
  ReplaceSpeedButtons(nullptr);
}

}  // namespace
