#include "shell/dialogs/MessageBoxes.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/Clock.h"
#include "platform/win/qt/ModalLoop.h"
#include "shell/dialogs/DriverNotices.h"
#include "shell/input/InputPanels.h"
#include "shell/tests/dialogs/DialogFixture.h"
#include "shell/utilities/WindowServices.h"

namespace {

class MessageBoxTest : public DialogTest {
protected:
  // The box the modal loop runs.
  static TMessageForm* ShownBox() { return dynamic_cast<TMessageForm*>(Screen->ActiveForm()); }

  // The names of the box's buttons, left to right.
  static std::vector<std::string> Buttons(const TCustomForm& form) {
    std::vector<std::string> names;
    for (int i = 0; i < form.ControlCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(form.Controls(i))) names.push_back(b->Name());
    return names;
  }

  static std::string DefaultButton(const TCustomForm& form) {
    for (int i = 0; i < form.ControlCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(form.Controls(i)); b && b->Default) return b->Name();
    return {};
  }

  static std::string MessageText(const TCustomForm& form) {
    auto* label = dynamic_cast<TLabel*>(form.FindComponent("Message"));
    return label ? label->Caption() : "(no message)";
  }

  // The caption bar's OK box or close box, tapped.
  static void TapCaptionBox(const TCustomForm& form, bool ok) {
    platform::Frame* frame = form.Frame();
    const QRect box = ok ? frame->OkBoxRect() : frame->CloseBoxRect();
    harness::Tap(frame->mapTo(harness::ScreenWidget(), box.center()));
  }
};

TEST_F(MessageBoxTest, TheButtonSetsShowTheirButtonsAndDefaultsAndAnswerTheTappedOne) {
  const struct {
    uint32_t flags;
    std::vector<std::string> buttons;
    const char* defaultButton;
    const char* tap;  // a button, or "ok" / "close" for the caption bar's boxes
    int answer;
  } cases[] = {
      {0x00, {}, "", "ok", 1},
      {0x01, {}, "", "close", 2},
      {0x04, {}, "", "ok", 6},
      {0x04, {}, "", "close", 7},
      {0x03, {"YESBtn", "NOBtn", "CancelBtn"}, "YESBtn", "NOBtn", 7},
      {0x103, {"YESBtn", "NOBtn", "CancelBtn"}, "NOBtn", "CancelBtn", 2},
      {0x02, {"AbortBtn", "RetryBtn", "IgnoreBtn"}, "AbortBtn", "RetryBtn", 4},
      {0xF02, {"AbortBtn", "RetryBtn", "IgnoreBtn"}, "AbortBtn", "IgnoreBtn", 5},
      {0x07, {"AbortBtn", "RetryBtn", "IgnoreBtn", "NextBtn"}, "AbortBtn", "NextBtn", 10},
      {0x08, {"YESBtn", "NOBtn", "CancelBtn", "YesToAllBtn"}, "YESBtn", "YesToAllBtn", 11},
  };
  UseRealBoxes();
  Screen->SetCursor(crHourGlass);
  SetInputPanel(1, true);
  for (const auto& c : cases) {
    platform::ScriptNextModalLoop([&](platform::HWND) {
      harness::Settle();
      TMessageForm* box = ShownBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(Buttons(*box), c.buttons) << c.flags;
      EXPECT_EQ(DefaultButton(*box), c.defaultButton) << c.flags;
      EXPECT_EQ(OpenDialogCount(), 0) << "a message box is no dialog";
      EXPECT_EQ(CurrentPanelMode(), 0) << "the input panel is hidden";
      EXPECT_EQ(Screen->Cursor(), crNone) << "the hourglass ends";
      if (std::string(c.tap) == "ok" || std::string(c.tap) == "close") {
        TapCaptionBox(*box, std::string(c.tap) == "ok");
      } else {
        Tap(static_cast<TControl*>(box->FindComponent(c.tap)));
      }
    });
    EXPECT_EQ(::MessageBox(0, "Question", "Caption", c.flags), c.answer) << c.flags << " " << c.tap;
    EXPECT_EQ(CurrentPanelMode(), 1) << "the panel comes back";
  }
}

TEST_F(MessageBoxTest, ATimedNoteClosesItselfAfterTwoSeconds) {
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  UseRealBoxes();
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    TMessageForm* box = ShownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Buttons(*box).empty()) << "no OK button";
    harness::PumpFor(clock, 1990);
    EXPECT_EQ(box->ModalResult(), mrNone);
    harness::PumpFor(clock, 30);
  });
  EXPECT_EQ(::MessageBox(0, "Saved", "Note", 0x2000 | 0x01), 1);
}

TEST_F(MessageBoxTest, ANonModalNoticeAnswersAtOnceAndTheNextReplacesIt) {
  UseRealBoxes();
  EXPECT_EQ(::MessageBox(0, "Measuring", "Run", 0x4000), 1);
  TMessageForm* first = shell::NonModalMessage();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(first->Closable);
  EXPECT_FALSE(first->Frame()->CloseBoxEnabled()) << "the user cannot close it";
  EXPECT_TRUE(Buttons(*first).empty());
  bool firstGone = false;
  first->OnDestroy = [&](TObject*) { firstGone = true; };
  TapCaptionBox(*first, false);
  EXPECT_EQ(shell::NonModalMessage(), first) << "a tap on the close box does nothing";

  shell::NonModalMessageBox(0, "Still measuring", "Run", 0);
  EXPECT_TRUE(firstGone);
  ASSERT_NE(shell::NonModalMessage(), nullptr);
  EXPECT_EQ(MessageText(*shell::NonModalMessage()), "Still measuring");
  shell::CloseNonModalMessage();
  EXPECT_EQ(shell::NonModalMessage(), nullptr);
}

TEST_F(MessageBoxTest, ALongTextIsLaidOutAtTheFullWidthOfTheScreen) {
  UseRealBoxes();
  auto widthOf = [](const std::string& text) {
    int width = 0;
    platform::ScriptNextModalLoop([&](platform::HWND) {
      harness::Settle();
      TMessageForm* box = ShownBox();
      width = box->Width();
      EXPECT_LE(box->Left() + box->Width(), Screen->Width());
      EXPECT_GE(box->Left(), 0);
      box->SetModalResult(mrOk);
    });
    ::MessageBox(0, text, "Caption", 0);
    return width;
  };
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "The interface reports a fault. ";
  const int shortWidth = widthOf("Short");
  const int longWidth = widthOf(longText);
  EXPECT_LE(shortWidth, Screen->Width() / 2 + 40);
  EXPECT_GT(longWidth, Screen->Width() - 30) << "the full screen width less the margins";
}

TEST_F(MessageBoxTest, TheQueryBoxConfirmsOnlyAValidTextAndCountsAsADialog) {
  SetInputPanel(0, true);
  std::string value = "50";
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    auto* form = dynamic_cast<TQueryForm*>(Screen->ActiveForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(OpenDialogCount(), 1);
    EXPECT_NE(CurrentPanelMode(), 0) << "a panel is shown";
    EXPECT_EQ(form->Edit->SelLength(), 2) << "the whole text selected";
    QTest::keyClick(form->Edit->Widget(), Qt::Key_Return);
    harness::Settle();
    EXPECT_EQ(form->ModalResult(), mrNone) << "50 is out of range";
    EXPECT_EQ(harness::Shell().Beeps.size(), 1u);
    form->Edit->SetText("7");
    TapCaptionBox(*form, true);
  });
  EXPECT_TRUE(shell::QueryValue("Points", "How many?", value, vtInteger, 1, 10, {}));
  EXPECT_EQ(value, "7");
  EXPECT_EQ(OpenDialogCount(), 0);
  EXPECT_EQ(CurrentPanelMode(), 0) << "the panel as it was";

  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(shell::QueryValueOrEmpty("Name", "Name:", "Default", vtCustom, 0, 0), "") << "Escape: empty";
  EXPECT_EQ(OpenDialogCount(), 0);
}

// ---- the drivers' notices --------------------------------------------------------------------

class DriverNoticeTest : public MessageBoxTest {};

TEST_F(DriverNoticeTest, NoticesBecomeModalBoxesNonModalNoticesOrTheStatusText) {
  UseRealBoxes();
  bool showing = false;
  std::string text, caption;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    TMessageForm* box = ShownBox();
    ASSERT_NE(box, nullptr);
    showing = shell::DriverMessageShowing();
    text = MessageText(*box);
    caption = box->Caption();
    TapCaptionBox(*box, true);
  });
  EXPECT_EQ(shell::DriverMessageHandler(24, 1, 0x30, nullptr), 1);
  EXPECT_TRUE(showing);
  EXPECT_FALSE(shell::DriverMessageShowing());
  EXPECT_EQ(text, Lstr(1223));
  EXPECT_EQ(caption, Lstr(1250));

  EXPECT_EQ(shell::DriverMessageHandler(13, 4, 0x4000, nullptr), 1);
  TMessageForm* notice = shell::NonModalMessage();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(MessageText(*notice), Lstr(1212));
  EXPECT_EQ(notice->Caption(), Lstr(1253));
  EXPECT_EQ(notice->FormStyle(), fsStayOnTop);
  EXPECT_EQ(shell::DriverMessageHandler(0, 0, 0x4000, nullptr), 1);
  EXPECT_EQ(shell::NonModalMessage(), nullptr) << "code 0 removes it";

  shell::DriverMessageHandler(15, 1, 0x8000, nullptr);
  shell::DriverMessageHandler(0, 0, 0x8000, nullptr);
  EXPECT_EQ(harness::Shell().StatusTexts, (std::vector<std::string>{Lstr(1214), ""}));
}

TEST_F(DriverNoticeTest, TheArgumentIsFilledInAsTextAndReadsAreBounded) {
  const std::string portB = "B";
  const char* port = portB.c_str();
  const std::string formatLike = "%s%s%n";
  const char* tricky = formatLike.c_str();
  std::string huge(10000, 'x');
  const char* long_ = huge.c_str();
  const char* none = nullptr;
  const struct {
    int16_t code;
    void* data;
    std::string shown;
  } cases[] = {
      {25, &port, FormatText(Lstr(1224), "B")},
      {25, &tricky, FormatText(Lstr(1224), "%s%s%n")},
      {25, nullptr, FormatText(Lstr(1224), "")},
      {25, &none, FormatText(Lstr(1224), "")},
      {25, &long_, FormatText(Lstr(1224), std::string(4096, 'x'))},
      {-1300, nullptr, "-1300"},
  };
  for (const auto& c : cases) shell::DriverMessageHandler(c.code, 1, 0x8000, c.data);
  ASSERT_EQ(harness::Shell().StatusTexts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(harness::Shell().StatusTexts[i], cases[i].shown) << cases[i].code;
  EXPECT_NE(harness::Shell().StatusTexts[1].find("%s%s%n"), std::string::npos) << "the argument is no format";
}

TEST_F(DriverNoticeTest, TheStopFlagStopsTheRunAndANoticeFromAnotherThreadWaitsForTheUserInterface) {
  int stops = 0;
  shell::InstallWindowServices({.DriverStop = [&] { ++stops; }});
  shell::DriverMessageHandler(15, 1, 0x8000 | 0x1000, nullptr);
  EXPECT_EQ(stops, 1);

  shell::PrepareDriverNotices();
  int16_t answer = 0;
  std::thread driver([&] { answer = shell::DriverMessageHandler(16, 1, 0x8000, nullptr); });
  driver.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(harness::Shell().StatusTexts.size(), 1u) << "not shown off the user-interface thread";
  harness::Settle();
  ASSERT_EQ(harness::Shell().StatusTexts.size(), 2u);
  EXPECT_EQ(harness::Shell().StatusTexts[1], Lstr(1215));
}

TEST_F(MessageBoxTest, WithoutALanguageFileTheButtonsAreInEnglish) {
  ReleaseLanguageFile();
  EXPECT_EQ(shell::ButtonCaption(0), "Yes");
  EXPECT_EQ(shell::ButtonCaption(3), "Cancel");
}

}  // namespace
