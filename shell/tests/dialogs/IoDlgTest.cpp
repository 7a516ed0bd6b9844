// The file dialogs of activities, results and pictures on the device's compact file dialog,
// scripted through the modal-loop hook on a fixture device folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/file/FileTypes.h"
#include "document/settings/ProgramSettings.h"
#include "platform/ce/LocalDate.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/qt/ModalLoop.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/dialogs/ActivityIODlg.h"
#include "shell/dialogs/IoDlg.h"
#include "shell/tests/dialogs/DialogFixture.h"

namespace {

class IoDlgTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (const char* file : {"DataFlash/Work/a.qxa", "DataFlash/Work/old.qxr", "DataFlash/Work/Sub/s.qxa",
                             "DataFlash/Pics/b.jpeg", "DataFlash/Pics/c.jpg", "DataFlash/Pics/c.jpeg",
                             "DataFlash/Runs.2024/r.qxr", "DataFlash/Results/Result_20260305.qxr",
                             "DataFlash/Results/Result_20260305(1).qxr"})
      Make(file, "x");
    SetProjectFolder("\\DataFlash\\Work");
    platform::SetToday(platform::LocalDate{2026, 3, 5});
  }

  static TCustomForm* Dialog() { return Screen->ActiveForm(); }
  template <class T>
  static T* Part(const char* name) {
    return dynamic_cast<T*>(Dialog()->FindComponent(name));
  }
  static std::string Folder() { return Part<TLabel>("Folder")->Caption(); }
  static std::string NameField() { return Part<TEdit>("FileName")->Text(); }
  static int Type() { return Part<TComboBox>("Types")->ItemIndex() + 1; }
  static void TypeName(const std::string& name) {
    auto* edit = Part<TEdit>("FileName");
    edit->SetText({});
    edit->SetFocus();
    harness::Type(QString::fromStdString(name));
  }
  static void ChooseType(int entry) {
    auto* types = Part<TComboBox>("Types");
    types->SetItemIndex(entry - 1);
    types->OnSelect(types);
  }
  static void Ok() { Dialog()->SetModalResult(mrOk); }
  static void Cancel() { Dialog()->SetModalResult(mrCancel); }
  // A scripted dialog is still open after its script tapped OK.
  static bool StillOpen(const TCustomForm* dialog) { return Screen->ActiveForm() == dialog; }

  std::vector<harness::TShownBox>& Boxes() { return harness::Shell().Boxes; }
  std::deque<int32_t>& Answers() { return harness::Shell().Answers; }
};

TEST_F(IoDlgTest, APictureToOpenIsTriedWithEachExtensionOfItsTypeAndMustExist) {
  const struct Case {
    const char* typed;
    std::string chosen;
  } cases[] = {{"b", "\\DataFlash\\Pics\\b.jpeg"}, {"c", "\\DataFlash\\Pics\\c.jpg"}};
  SetProjectFolder("\\DataFlash\\Pics");
  for (const Case& c : cases) {
    Boxes().clear();
    std::string name;
    auto* dialog = Create<tIoDlg>(name, nullptr, FileKind::Picture, "Picture", false);
    dialog->FilterIndex = 4;  // "JPG"
    platform::ScriptNextModalLoop([&](platform::HWND) {
      TCustomForm* shown = Dialog();
      EXPECT_EQ(Folder(), "\\DataFlash\\Pics");
      TypeName("a");
      Ok();
      EXPECT_TRUE(StillOpen(shown));
      TypeName(c.typed);
      Ok();
    });
    EXPECT_EQ(ExecuteIoDialog(dialog), 1);
    EXPECT_EQ(name, c.chosen);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, "\\DataFlash\\Pics\\a.jpg cannot be found.") << "the first extension named";
    EXPECT_EQ(Boxes()[0].Caption, "Picture");
    EXPECT_EQ(Boxes()[0].Flags, 0x30u);
  }
}

TEST_F(IoDlgTest, AResultToSaveGetsItsExtensionAndOverwritingIsAsked) {
  const struct Case {
    const char* typed;
    std::string chosen;
  } cases[] = {
      {"new", "\\DataFlash\\Work\\new.qxr"},
      {"new.QXR", "\\DataFlash\\Work\\new.QXR"},
      {"a.qxa", "\\DataFlash\\Work\\a.qxa.qxr"},
      {"\\DataFlash\\Runs.2024\\week1", "\\DataFlash\\Runs.2024\\week1.qxr"},
  };
  for (const Case& c : cases) {
    std::string name;
    platform::ScriptNextModalLoop([&](platform::HWND) {
      EXPECT_EQ(Dialog()->Caption(), "Save result as");
      EXPECT_EQ(Folder(), "\\DataFlash\\Work");
      TypeName(c.typed);
      Ok();
    });
    SaveResultAsDialog(name, FileKind::Results, 1, "\\DataFlash\\Work", "", nullptr);
    EXPECT_EQ(name, c.chosen) << c.typed;
  }
  EXPECT_TRUE(Boxes().empty());

  // "old" is old.qxr, which exists: No keeps the dialog open, Yes takes it.
  std::string name;
  Answers() = {7, 6};
  platform::ScriptNextModalLoop([&](platform::HWND) {
    TCustomForm* shown = Dialog();
    TypeName("");
    Ok();
    EXPECT_TRUE(StillOpen(shown)) << "an empty name";
    TypeName("old");
    Ok();
    EXPECT_TRUE(StillOpen(shown)) << "answered No";
    Ok();
  });
  SaveResultAsDialog(name, FileKind::Results, 1, "\\DataFlash\\Work", "", nullptr);
  EXPECT_EQ(name, "\\DataFlash\\Work\\old.qxr");
  ASSERT_EQ(Boxes().size(), 2u);
  for (const harness::TShownBox& box : Boxes()) {
    EXPECT_EQ(box.Text, "\\DataFlash\\Work\\old.qxr exists already. Replace it?");
    EXPECT_EQ(box.Caption, "Save result as");
    EXPECT_EQ(box.Flags, 0x134u);
  }
}

TEST_F(IoDlgTest, ANameWithoutAFileNamePartIsRefusedAndCancelKeepsTheVariable) {
  for (const char* proposed : {"", "\\DataFlash\\Work\\"}) {
    std::string name = proposed;
    auto* dialog = Create<tIoDlg>(name, nullptr, FileKind::Results, "Save", true);
    dialog->SetFileName(proposed);
    EXPECT_FALSE(dialog->DoCanClose()) << '"' << proposed << '"';
    dialog->Free();
  }
  std::string name = "\\DataFlash\\Work\\kept.qxr";
  platform::ScriptNextModalLoop([&](platform::HWND) {
    EXPECT_EQ(NameField(), "kept.qxr");
    TypeName("other");
    Cancel();
  });
  EXPECT_EQ(ExecuteIoDialog(Create<tIoDlg>(name, nullptr, FileKind::Results, "Save", true)), 2);
  EXPECT_EQ(name, "\\DataFlash\\Work\\kept.qxr");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(IoDlgTest, TheDialogStartsInTheProposedFolderTheRememberedOneOrTheProjectFolder) {
  const struct Case {
    std::string proposed, remembered, folder;
  } cases[] = {
      {"\\DataFlash\\Pics\\x.qxr", "\\DataFlash\\Results\\", "\\DataFlash\\Pics"},
      {"x.qxr", "\\DataFlash\\Results\\", "\\DataFlash\\Results"},
      {"", "", "\\DataFlash\\Work"},
  };
  for (const Case& c : cases) {
    std::string name = c.proposed, remembered = c.remembered;
    platform::ScriptNextModalLoop([&](platform::HWND) {
      EXPECT_EQ(Folder(), c.folder) << c.proposed;
      Cancel();
    });
    ExecuteIoDialog(Create<tIoDlg>(name, &remembered, FileKind::Results, "Save", true));
  }
}

TEST_F(IoDlgTest, TheOpenDialogComesBackOnTheTypeOfTheLastConfirmedOpen) {
  std::string name, folder;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    EXPECT_EQ(Dialog()->Caption(), "Open activity or result");
    EXPECT_EQ(Type(), 1);
    ChooseType(2);
    TypeName("a");
    Ok();
  });
  OpenActivityDialog(name, FileKind::ActivitiesAndResults, Lstr(668), 157, folder);
  EXPECT_EQ(name, "\\DataFlash\\Work\\a.qxa");
  EXPECT_EQ(folder, "\\DataFlash\\Work\\") << "the chosen file's folder is remembered";
  EXPECT_EQ(OpenFilterIndex(), 2);

  platform::ScriptNextModalLoop([&](platform::HWND) {
    EXPECT_EQ(Type(), 2);
    ChooseType(3);
    TypeName("old");
    Cancel();
  });
  OpenActivityDialog(name, FileKind::ActivitiesAndResults, Lstr(668), 157, folder);
  EXPECT_EQ(name, "");
  EXPECT_EQ(OpenFilterIndex(), 2) << "a cancelled dialog leaves it";

  // A save dialog leaves it too.
  platform::ScriptNextModalLoop([&](platform::HWND) {
    ChooseType(3);
    Cancel();
  });
  SaveResultAsDialog(name, FileKind::ActivitiesAndResults, 1, "\\DataFlash\\Work", "", nullptr);
  EXPECT_EQ(OpenFilterIndex(), 2);
}

TEST_F(IoDlgTest, AnotherTypeClearsTheNameToOpenAndChangesTheExtensionOfTheNameToSave) {
  std::string name, folder;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    TypeName("a.qxa");
    ChooseType(3);
    EXPECT_EQ(NameField(), "");
    Cancel();
  });
  OpenActivityDialog(name, FileKind::ActivitiesAndResults, Lstr(668), 157, folder);

  const struct Case {
    const char* typed;
    std::string changed;
  } cases[] = {
      {"mine.qxa", "mine.qxr"},
      {"mine", "mine.qxr"},
      {"\\DataFlash\\Runs.2024\\week1", "\\DataFlash\\Runs.2024\\week1.qxr"},
      {"Runs.2024\\week1.qxa", "Runs.2024\\week1.qxr"},
      {"Sub\\", "Sub\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    platform::ScriptNextModalLoop([&](platform::HWND) {
      TypeName(c.typed);
      ChooseType(3);
      EXPECT_EQ(NameField(), c.changed) << c.typed;
      Cancel();
    });
    SaveResultAsDialog(name, FileKind::ActivitiesAndResults, 2, "\\DataFlash\\Work", "", nullptr);
  }
}

TEST_F(IoDlgTest, BrowsingHandsEachFolderToTheMainWindow) {
  std::vector<std::string> folders;
  harness::ChangeServices(
      [&](TShellServices& s) { s.CurrentFolder = [&](const std::string& folder) { folders.push_back(folder); }; });
  std::string name, folder;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    TypeName("Sub");
    Ok();
    Tap(Part<TButton>("Up"));
    Cancel();
  });
  OpenActivityDialog(name, FileKind::ActivitiesAndResults, Lstr(668), 157, folder);
  EXPECT_EQ(folders, (std::vector<std::string>{"\\DataFlash\\Work", "\\DataFlash\\Work\\Sub", "\\DataFlash\\Work"}));
}

TEST_F(IoDlgTest, ANewResultIsProposedUnderAFreeDatedNameAndAnEmptyFolderProposesNothing) {
  std::string name;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    EXPECT_EQ(Folder(), "\\DataFlash\\Results");
    EXPECT_EQ(NameField(), "Result_20260305(2).qxr");
    Ok();
  });
  SaveResultAsDialog(name, FileKind::Results, 1, "\\DataFlash\\Results", "", nullptr);
  EXPECT_EQ(name, "\\DataFlash\\Results\\Result_20260305(2).qxr");

  std::string remembered = "\\DataFlash\\Pics\\";
  platform::ScriptNextModalLoop([&](platform::HWND) {
    EXPECT_EQ(Folder(), "\\DataFlash\\Pics") << "the remembered folder";
    EXPECT_EQ(NameField(), "");
    Cancel();
  });
  SaveResultAsDialog(name, FileKind::Results, 1, "", "mine.qxr", &remembered);
  EXPECT_EQ(name, "");
}

TEST_F(IoDlgTest, ASaveDialogTakesTheTextsOfItsOwnSection) {
  LoadLanguage(harness::ShippedLanguageSource("K6-EN.ini") +
               "[KestoOpenDialog]\n$=Open a file\n[KestoSaveDialog]\n$=Save a file\n");
  for (const bool save : {false, true}) {
    std::string name;
    platform::ScriptNextModalLoop([&](platform::HWND) {
      EXPECT_EQ(Dialog()->Caption(), save ? "Save a file" : "Open a file");
      Cancel();
    });
    ExecuteIoDialog(Create<tIoDlg>(name, nullptr, FileKind::Results, "", save));
  }
}

TEST_F(IoDlgTest, ARaisingRunStillFreesTheDialog) {
  static bool freed;
  freed = false;
  class Raising : public tIoDlg {
  public:
    using tIoDlg::tIoDlg;
    ~Raising() override { freed = true; }
    bool Execute() override { throw std::runtime_error("broken"); }
  };
  std::string name;
  EXPECT_THROW(ExecuteIoDialog(Create<Raising>(name, nullptr, FileKind::Results, "", true)), std::runtime_error);
  EXPECT_TRUE(freed);
}

TEST_F(IoDlgTest, TheOpenAndTheSaveDialogOnTheDeviceScreen) {
  const std::filesystem::path golden = std::filesystem::path(KESTO_TEST_DATA) / "golden";
  std::string name, folder;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), golden, "activity-open-dialog"));
    Cancel();
  });
  OpenActivityDialog(name, FileKind::ActivitiesAndResults, Lstr(668), 157, folder);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), golden, "result-save-dialog"));
    Cancel();
  });
  SaveResultAsDialog(name, FileKind::Results, 1, "\\DataFlash\\Results", "", nullptr);
}

}  // namespace
