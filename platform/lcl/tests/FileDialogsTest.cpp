#include <gtest/gtest.h>

#include <QListWidget>

#include <string>
#include <vector>

#include "platform/lcl/FileDialogs.h"
#include "platform/lcl/Forms.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/rtl/RtlServices.h"
#include "platform/win/qt/ModalLoop.h"
#include "testing/DeviceRootTest.h"
#include "testing/ScreenHarness.h"

using namespace platform;

namespace {

class FileDialogsTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    Make("DataFlash/Work/a.qxa", "a");
    Make("DataFlash/Work/b.QXR", "b");
    Make("DataFlash/Work/c.txt", "c");
    Make("DataFlash/Work/Sub/d.qxa", "d");
    request.lStructSize = 76;
    request.nMaxFile = 260;
    request.lpstrInitialDir = "\\DataFlash\\Work";
    request.lpstrFilter = std::string("Activities\0*.qxa; *.qxr\0All files\0*.*\0\0", 40);
    platform::InstallRtlServices({.Beep = [this](unsigned) { ++beeps; }});
  }
  void TearDown() override {
    platform::InstallRtlServices({});
    DeviceRootTest::TearDown();
  }

  static TCustomForm* Dialog() { return Screen->ActiveForm(); }
  template <class T>
  static T* Part(const char* name) {
    return dynamic_cast<T*>(Dialog()->FindComponent(name));
  }
  static std::vector<std::string> Entries() {
    std::vector<std::string> shown;
    auto* list = Part<TListBox>("Entries");
    for (int i = 0; i < list->Items().Count(); ++i) shown.push_back(list->Items()[i]);
    return shown;
  }
  static void TapEntry(int row) {
    QListWidget* list = Part<TListBox>("Entries")->List();
    const QRect r = list->visualItemRect(list->item(row));
    harness::Tap(list->viewport()->mapTo(harness::ScreenWidget(), r.center()));
  }
  static void TypeName(const std::string& name) {
    auto* edit = Part<TEdit>("FileName");
    edit->SetText({});
    edit->SetFocus();
    harness::Type(QString::fromStdString(name));
  }
  static void Ok() { Dialog()->SetModalResult(mrOk); }

  OPENFILENAME request;
  int beeps = 0;
};

TEST_F(FileDialogsTest, ABadRequestFailsWithItsReason) {
  OPENFILENAME wrong = request;
  wrong.lStructSize = 88;
  EXPECT_FALSE(GetOpenFileName(&wrong));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  wrong = request;
  wrong.lpstrFile = std::string(261, 'x');
  EXPECT_FALSE(GetOpenFileName(&wrong));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(FileDialogsTest, TheEntriesFollowTheChosenTypesPatternsAndTheChoiceComesBackWithItsType) {
  request.nFilterIndex = 1;
  request.lpstrDefExt = "qxa";
  ScriptNextModalLoop([&](HWND) {
    EXPECT_EQ(Dialog()->Caption(), "Open");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Sub\\", "a.qxa", "b.QXR"})) << "folders first; ';' separates patterns";
    auto* types = Part<TComboBox>("Types");
    types->SetItemIndex(1);
    types->OnSelect(types);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Sub\\", "a.qxa", "b.QXR", "c.txt"}));
    TapEntry(3);
    EXPECT_EQ(Part<TEdit>("FileName")->Text(), "c.txt");
    Ok();
  });
  ASSERT_TRUE(GetOpenFileName(&request));
  EXPECT_EQ(request.lpstrFile, std::string("\\DataFlash\\Work\\c.txt\0\0", 23));
  EXPECT_EQ(request.nFilterIndex, 2u);
  EXPECT_TRUE(request.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(FileDialogsTest, ANameIsResolvedInsideTheDeviceAndMustNameWhatTheFlagsAsk) {
  request.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER;
  request.lpstrDefExt = "qxa";
  ScriptNextModalLoop([&](HWND) {
    TypeName("Sub\\..\\..\\..\\..\\DataFlash");
    Ok();
    EXPECT_EQ(Part<TLabel>("Folder")->Caption(), "\\DataFlash") << "\"..\" stops at the root; a folder is entered";
    TypeName("missing");
    Ok();
    EXPECT_EQ(Part<TLabel>("Problem")->Caption(), "\\DataFlash\\missing.qxa cannot be found.");
    EXPECT_EQ(beeps, 1);
    TypeName(". .");
    Ok();
    EXPECT_NE(Part<TLabel>("Problem")->Caption().find("not a name"), std::string::npos);
    TypeName("Work\\a?*|");
    EXPECT_EQ(Part<TEdit>("FileName")->Text(), "Work\\a") << "what the device cannot hold is not typed";
    Ok();
  });
  ASSERT_TRUE(GetOpenFileName(&request));
  EXPECT_EQ(request.lpstrFile.c_str(), std::string("\\DataFlash\\Work\\a.qxa"));
  EXPECT_FALSE(request.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(FileDialogsTest, SavingOverAFileAsksFirstAndTheHookMayRefuse) {
  request.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  request.lpstrFile = "\\DataFlash\\Work\\a.qxa";
  std::vector<UINT> notices;
  int refusals = 1;
  request.lpfnHook = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg != WM_NOTIFY) return 0;
    const auto* notice = reinterpret_cast<const OFNOTIFY*>(lParam);
    notices.push_back(notice->hdr.code);
    if (notice->hdr.code == CDN_FILEOK && refusals > 0) {
      --refusals;
      return 1;
    }
    return 0;
  };
  int asked = 0;
  ScriptNextModalLoop([&](HWND) {
    EXPECT_EQ(Part<TEdit>("FileName")->Text(), "a.qxa") << "a proposed path opens its folder";
    ScriptNextModalLoop([&](HWND) {
      ++asked;
      Screen->ActiveForm()->SetModalResult(mrNo);
    });
    Ok();
    EXPECT_EQ(asked, 1);
    ScriptNextModalLoop([&](HWND) {
      ++asked;
      Screen->ActiveForm()->SetModalResult(mrYes);
    });
    Ok();
    ScriptNextModalLoop([&](HWND) { Screen->ActiveForm()->SetModalResult(mrYes); });
    Ok();
  });
  ASSERT_TRUE(GetSaveFileName(&request));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(request.lpstrFile.c_str(), std::string("\\DataFlash\\Work\\a.qxa"));
  EXPECT_EQ(notices, (std::vector<UINT>{CDN_INITDONE, CDN_FOLDERCHANGE, CDN_FILEOK, CDN_FILEOK}));
}

}  // namespace
