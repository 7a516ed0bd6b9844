// The web page pane in the main window: the file test of its link and the caption, the target
// the viewer gets, a viewer that cannot be made, its size and its menu.
#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QUrl>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/activity/ScreenDivision.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/collections/KestoObject.h"
#include "foundation/text/LanguageFile.h"
#include "panes/startup/AddPaneCreators.h"
#include "panes/tests/PanesFixture.h"
#include "panes/web/HTMLQuad.h"
#include "platform/ce/FileSystem.h"
#include "platform/html/HtmlView.h"
#include "platform/win/qt/ModalLoop.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/dialogs/PicAnimChangeU.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"
#include "testing/ScreenHarness.h"

namespace {

// Four folders deep, which the test of a missing file relies on for its link of five upward steps.
const std::string kFolder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";

class HTMLQuadTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // As the main window is opened by Open, the pane creators have to be installed before it.
    TMainWindowCreators creators;
    AddPaneCreators(creators);
    InstallMainWindowCreators(std::move(creators));
    Open();
    activity_ = OpenExampleActivity();
    SetProjectFolder(kFolder);
    // The folder is made first, so that the page can be written into it. The tests of local links
    // need this file to exist.
    platform::CreateDirectories(kFolder + "\\Pages");
    platform::WriteFileSafely(kFolder + "\\Pages\\slope.htm", "<h1>On a slope</h1>");
    window_->ShowActivityLayout();
  }
  void TearDown() override {
    harness::Settle();
    MainWindowTest::TearDown();
  }
  // A web page element of the activity with that link, named "Page 1", "Page 2", ...
  TFATElement* Page(const std::string& link) {
    // The counter starts at 0 for each test, since every test gets its own fixture object, so
    // names are unique within a test.
    auto element = std::make_unique<TFATElement>(link, "Page " + std::to_string(++pages_));
    TFATElement* added = element.get();
    EXPECT_EQ(activity_->WebPages->InsertObject(std::move(element)), nullptr);
    return added;
  }
  // Puts a new pane into the text slot, so use the result of the latest call and not a pointer
  // from an earlier one. Null when the slot ends up with another kind of pane.
  THTMLQuad* Show(TObject* element) {
    window_->ReplaceSlotPane(slotText, pkWEB, element);
    return dynamic_cast<THTMLQuad*>(window_->Slot(slotText));
  }
  std::vector<harness::TShownBox>& Boxes() { return harness::Shell().Boxes; }
  TActivity* activity_ = nullptr;
  int pages_ = 0;
};

TEST_F(HTMLQuadTest, ALocalLinkIsLookedUpInTheProjectFolderAndShown) {
  struct Case {
    std::string link;
    std::string page;
  };
  for (const Case& c : {Case{"Pages\\slope.htm", kFolder + "\\Pages\\slope.htm"},
                        Case{"kestofile://" + kFolder + "\\Pages\\slope.htm", kFolder + "\\Pages\\slope.htm"},
                        Case{"file://Pages/slope%2Ehtm", kFolder + "\\Pages\\slope.htm"}}) {
    TFATElement* page = Page(c.link);
    THTMLQuad* pane = Show(page);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Viewer, 0u) << c.link;
    EXPECT_EQ(pane->Caption(), page->Name());
    EXPECT_EQ(platform::HtmlViewerPage(pane->Viewer), c.page) << c.link;
    // Compares the text as shown, without the heading tags, which proves that the page was really
    // loaded and not just named.
    EXPECT_EQ(platform::HtmlViewerBrowser(pane->Viewer)->toPlainText().toStdString(), "On a slope");
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HTMLQuadTest, AMissingLocalFileEndsTheViewerWithAMessageUnlessAnActivityOpens) {
  // Makes the last case below meaningful. From the project folder, four steps up reach the device
  // root and the fifth goes past it, where x does exist. The link must still count as missing.
  std::ofstream(base_ / "x") << "beside the device root";
  struct Case {
    std::string link;
    std::string message;
  };
  for (const Case& c : {Case{"Pages\\missing.htm", "Pages\\missing.htm"},
                        Case{"kestofile://\\DataFlash\\gone.htm", "\\DataFlash\\gone.htm"},
                        Case{"..\\..\\..\\..\\..\\x", "..\\..\\..\\..\\..\\x"}}) {
    // Each case counts its own message boxes, so those of the case before are dropped.
    Boxes().clear();
    THTMLQuad* pane = Show(Page(c.link));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Viewer, 0u) << c.link;
    EXPECT_EQ(pane->Caption(), Lstr(269));
    ASSERT_EQ(Boxes().size(), 1u) << c.link;
    EXPECT_EQ(Boxes()[0].Text, c.message);
    EXPECT_EQ(Boxes()[0].Caption, Lstr(269));
    EXPECT_EQ(Boxes()[0].Flags, MessageBoxFlags::Stop);
    EXPECT_EQ(Boxes()[0].Owner, pane->Handle());
  }
  // Later item changes test the file again, with no viewer to show it.
  THTMLQuad* pane = static_cast<THTMLQuad*>(window_->Slot(slotText));
  Boxes().clear();
  pane->UpdateCaption();
  EXPECT_EQ(pane->Caption(), Lstr(269));
  EXPECT_EQ(Boxes().size(), 1u);

  Boxes().clear();
  // The flag holds back only the message; the caption and the missing viewer stay as in the cases
  // above. It is set back straight after Show, before the checks.
  window_->Opening = true;
  pane = Show(Page("Pages\\missing.htm"));
  window_->Opening = false;
  EXPECT_TRUE(Boxes().empty()) << "no message while an activity opens";
  EXPECT_EQ(pane->Caption(), Lstr(269));
  EXPECT_EQ(pane->Viewer, 0u);
}

TEST_F(HTMLQuadTest, LinksOfOtherKindsReachTheViewerUntestedAndFetchNothing) {
  // Names under .invalid are reserved and never resolve, so this address can reach no real server.
  for (const std::string link : {"http://example.invalid/page.htm", "notes://Notes 1"}) {
    TFATElement* page = Page(link);
    THTMLQuad* pane = Show(page);
    ASSERT_NE(pane->Viewer, 0u);
    EXPECT_EQ(pane->Caption(), page->Name());
    // No page path is set; the viewer shows the link itself as its text.
    EXPECT_EQ(platform::HtmlViewerPage(pane->Viewer), "");
    EXPECT_EQ(platform::HtmlViewerBrowser(pane->Viewer)->toPlainText().toStdString(), link);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HTMLQuadTest, WithoutAViewerThePaneKeepsItsCaptionAndStillTestsItsFile) {
  platform::SetHtmlViewerCreationFails(true);
  TFATElement* page = Page("Pages\\slope.htm");
  THTMLQuad* pane = Show(page);
  EXPECT_EQ(pane->Viewer, 0u);
  EXPECT_EQ(harness::Shell().Messages, std::vector<std::string>{"Fatal error -- Can't create window in THTMLQuad.InitMe"});
  EXPECT_EQ(pane->Caption(), page->Name());
  // The first page exists and raised no box, so the single box counted below comes from this
  // missing one.
  pane = Show(Page("Pages\\missing.htm"));
  EXPECT_EQ(pane->Caption(), Lstr(269));
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(HTMLQuadTest, TheViewerCoversThePaneAndTheMenuOffersOnlyANewNotesPage) {
  THTMLQuad* pane = Show(Page("Pages\\slope.htm"));
  // Alignment is switched off first, so that the bounds set next decide the pane's size. Resized
  // then passes that size on to the viewer.
  pane->SetAlign(alNone);
  pane->SetBounds(0, 0, 300, 150);
  pane->Resized();
  platform::RECT rect;
  ASSERT_TRUE(platform::GetWindowRect(pane->Viewer, rect));
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_EQ(rect.bottom - rect.top, 150);
  EXPECT_EQ(platform::SendMessage(pane->Handle(), platform::WM_COMMAND, 1, 0), 0);

  std::vector<std::string> seen;
  // Has to be in place before the menu opens further down. It notes the visible entries, leaving
  // out separator lines and marking disabled ones with " (off)", then chooses NewText.
  TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
    for (int i = 0; i < menu.Items()->Count(); ++i) {
      TMenuItem* item = menu.Items()->Items(i);
      if (item->Visible() && !item->IsLine()) seen.push_back(item->Name() + (item->Enabled() ? "" : " (off)"));
    }
    return std::string("NewText");
  });
  const int notes = activity_->Notes->Count;
  // Choosing NewText opens a modal dialog, so its answer is also prepared beforehand. A failed
  // assert in here leaves only this function, not the test.
  platform::ScriptNextModalLoop([](platform::HWND) {
    harness::Settle();
    auto* dialog = dynamic_cast<TPicAnimChange*>(Screen->ActiveForm());
    ASSERT_NE(dialog, nullptr);
    dialog->SetModalResult(mrOk);
  });
  pane->PopupAtControl(pane);
  EXPECT_EQ(seen, (std::vector<std::string>{"NewText", "DeleteText1 (off)"}));
  harness::Settle();
  EXPECT_EQ(activity_->Notes->Count, notes + 1) << "a new notes page";
}

TEST_F(HTMLQuadTest, TheExamplePageShowsWithItsPictureAndFollowsItsRelativeLink) {
  // The panes let go of the fixture's activity before another one is opened. From here on the test
  // uses TActivity::Current() and not activity_.
  window_->ResetStandingPanes();
  harness::Settle();
  window_->OpenActivity(kFolder + "\\Cart on a slope.qxa", false);
  window_->ShowActivityLayout();
  window_->RefreshActivityTree();
  harness::Settle();
  TActivity* activity = TActivity::Current();
  ASSERT_NE(activity, nullptr);
  ASSERT_EQ(activity->WebPages->Count, 1);
  EXPECT_EQ(activity->Notes->Count, 2);
  // Drops whatever boxes the opening raised, so the later check concerns the page alone.
  Boxes().clear();
  Show(activity->WebPages->ItemAt(0));
  window_->SelectPaneBar(slotText);
  harness::Settle();
  auto* pane = dynamic_cast<THTMLQuad*>(window_->Slot(slotText));
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->Viewer, 0u);
  EXPECT_EQ(platform::HtmlViewerPage(pane->Viewer), kFolder + "\\Slope.htm");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(harness::MatchesGolden(pane->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "web-example-page"));
  // Emits the browser's own signal, as a click on the link would. The relative link is resolved
  // against the folder of the page on show.
  platform::HtmlViewerBrowser(pane->Viewer)->anchorClicked(QUrl("Forces.htm"));
  EXPECT_EQ(platform::HtmlViewerPage(pane->Viewer), kFolder + "\\Forces.htm");
}

}  // namespace
