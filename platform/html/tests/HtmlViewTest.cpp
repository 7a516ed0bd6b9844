// The HTML viewer: local pages under the device root with their pictures and links, and
// nothing else.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/html/HtmlView.h"
#include "platform/win/WindowStyles.h"
#include "platform/win/qt/ScreenWindows.h"
#include "testing/DeviceRootTest.h"
#include "testing/ProgramState.h"
#include "testing/ScreenHarness.h"

using namespace platform;

namespace {

const bool htmlStateReset = (harness::AlsoReset([] { ResetHtmlState(); }), true);

std::string Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class HtmlViewTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    viewer_ = CreateHtmlViewer(0, WS_VISIBLE, 0, 0, 200, 160, 0);
    ASSERT_NE(viewer_, 0u);
  }
  void TearDown() override {
    DestroyWindow(viewer_);
    // The frames of top-level viewers go later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness::Settle();
    DeviceRootTest::TearDown();
  }
  LRESULT Navigate(const std::u16string& target) {
    return SendMessage(viewer_, HVM_NAVIGATE, 0, reinterpret_cast<LPARAM>(target.c_str()));
  }
  QTextBrowser* Browser() const { return HtmlViewerBrowser(viewer_); }
  // The picture a page holds, as the viewer loaded it.
  QImage Picture(const QString& name) const {
    Browser()->document()->documentLayout()->documentSize();
    return Browser()->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
  }
  HWND viewer_ = 0;
};

TEST_F(HtmlViewTest, ALocalPageShowsWithItsPictureAndFollowsItsLocalLinks) {
  Make("Pages/Img/dot.png", Png(12, 7));
  Make("Pages/index.htm",
       "<html><body><h1>Slopes</h1><img src=\"Img/dot.png\"><a href=\"more%20info.htm#end\">more</a></body></html>");
  Make("Pages/more info.htm", "<p>Second page</p><a name=\"end\">end</a>");
  EXPECT_EQ(SendMessage(viewer_, HVM_SETUP_FIRST, 0, 0), 0);
  EXPECT_EQ(SendMessage(viewer_, HVM_SETUP_SECOND, 0, 1), 0);
  EXPECT_EQ(Navigate(u"file://\\PAGES\\index.htm"), 1) << "device paths without case";
  EXPECT_EQ(HtmlViewerPage(viewer_), "\\PAGES\\index.htm");
  EXPECT_TRUE(Browser()->toPlainText().startsWith("Slopes"));
  EXPECT_EQ(Picture("Img/dot.png").size(), QSize(12, 7));
  Browser()->anchorClicked(QUrl("more%20info.htm#end"));
  EXPECT_EQ(HtmlViewerPage(viewer_), "\\PAGES\\more info.htm");
  EXPECT_TRUE(Browser()->toPlainText().contains("Second page"));
  Browser()->anchorClicked(QUrl("../Pages/index.htm"));
  EXPECT_EQ(HtmlViewerPage(viewer_), "\\Pages\\index.htm");
}

TEST_F(HtmlViewTest, NothingOutsideTheDeviceRootOrBeyondLocalFilesIsRead) {
  // Files beside the root, and in the working folder, that a page names.
  std::ofstream(base_ / "outside.htm") << "<p>outside</p>";
  std::ofstream(base_ / "probe.png") << Png(5, 5);
  Make("Pages/a.htm",
       "<p>A</p><img src=\"../../probe.png\"><img src=\"probe.png\"><img src=\"file:///etc/hostname\">"
       "<img src=\"http://example.invalid/x.png\">");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(base_);
  ASSERT_EQ(Navigate(u"file://\\Pages\\a.htm"), 1);
  for (const char* name : {"../../probe.png", "probe.png", "file:///etc/hostname", "http://example.invalid/x.png"})
    EXPECT_EQ(Picture(name).size(), QSize(1, 1)) << name << ": an empty picture";
  for (const char* link : {"../../outside.htm", "../../../../../../outside.htm", "http://example.invalid/",
                           "file:///../outside.htm", "mailto:a@b.c"}) {
    Browser()->anchorClicked(QUrl(link));
    EXPECT_EQ(HtmlViewerPage(viewer_), "\\Pages\\a.htm") << link << ": the page stays";
  }
  std::filesystem::current_path(was);
}

TEST_F(HtmlViewTest, TargetsOfOtherKindsShowAsPlainTextAndFetchNothing) {
  Make("Pages/a.htm", "<p>A</p>");
  ASSERT_EQ(Navigate(u"file://\\Pages\\a.htm"), 1);
  struct Case {
    std::u16string target;
    QString shown;
  };
  for (const Case& c : {Case{u"file://https://example.invalid/page", "https://example.invalid/page"},
                        Case{u"file://text://Intro", "text://Intro"},
                        Case{u"file://\\Pages\\missing.htm", "\\Pages\\missing.htm"},
                        Case{u"file://..\\..\\x.htm", "..\\..\\x.htm"}, Case{u"", ""}}) {
    EXPECT_EQ(Navigate(c.target), 0) << c.shown.toStdString();
    EXPECT_EQ(Browser()->toPlainText(), c.shown);
    EXPECT_EQ(HtmlViewerPage(viewer_), "");
  }
  EXPECT_EQ(SendMessage(viewer_, HVM_NAVIGATE, 0, 0), 0) << "no target at all";
}

TEST_F(HtmlViewTest, LinkTargetsStayLocalAndUnderTheRoot) {
  struct Case {
    const char* link;
    const char* target;
  };
  for (const Case& c : {Case{"b.htm", "\\P\\Q\\b.htm"}, Case{"../b.htm", "\\P\\b.htm"},
                        Case{"..\\..\\b.htm", "\\b.htm"}, Case{"../../../b.htm", ""}, Case{"/R/b.htm", "\\R\\b.htm"},
                        Case{"file:///R/b.htm", "\\R\\b.htm"}, Case{"FILE:\\R\\b.htm", "\\R\\b.htm"},
                        Case{"https://x/b.htm", ""}, Case{"kestofile://b.htm", ""}, Case{"C:\\b.htm", ""}})
    EXPECT_EQ(HtmlLinkTarget("\\P\\Q", c.link), c.target) << c.link;
}

TEST_F(HtmlViewTest, TheCreationHookFailsNewViewers) {
  SetHtmlViewerCreationFails(true);
  EXPECT_EQ(CreateHtmlViewer(0, WS_VISIBLE, 0, 0, 10, 10, 0), 0u);
  SetHtmlViewerCreationFails(false);
  const HWND other = CreateHtmlViewer(0, 0, 0, 0, 10, 10, 0);
  EXPECT_NE(other, 0u);
  EXPECT_EQ(FindWindow("displayclass"), viewer_);
  DestroyWindow(other);
  EXPECT_EQ(HtmlViewerBrowser(other), nullptr);
}

}  // namespace
