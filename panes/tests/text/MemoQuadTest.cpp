// The text and notes panes in the main window on the example activity: loading and storing
// back, the text size, the menu states and renaming the pane's own page.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "document/activity/ElementTables.h"
#include "foundation/text/LanguageFile.h"
#include "panes/startup/AddPaneCreators.h"
#include "panes/tests/PanesFixture.h"
#include "panes/text/MemoQuad.h"
#include "platform/win/qt/Clipboard.h"
#include "platform/win/qt/ModalLoop.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/utilities/UiUtilities.h"
#include "platform/lcl/StdCtrls.h"
#include "shell/dialogs/PicAnimChangeU.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"

namespace {

class MemoQuadTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    TMainWindowCreators creators;
    AddPaneCreators(creators);
    InstallMainWindowCreators(std::move(creators));
    Open();
    activity_ = OpenExampleActivity();
    window_->ShowActivityLayout();
  }
  void TearDown() override {
    harness::Settle();
    MainWindowTest::TearDown();
  }
  // A pane of the kind on the element in the text slot.
  TMemoQuad* Show(uint8_t kind, TObject* element) {
    window_->ReplaceSlotPane(slotText, kind, element);
    return dynamic_cast<TMemoQuad*>(window_->Slot(slotText));
  }
  // The visible items of the text menu with their states, as the pane opens it.
  static std::vector<std::string> Menu(TMemoQuad* pane, const std::string& choice = "") {
    std::vector<std::string> seen;
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
      for (int i = 0; i < menu.Items()->Count(); ++i) {
        TMenuItem* item = menu.Items()->Items(i);
        if (item->Visible() && !item->IsLine()) seen.push_back(item->Name() + (item->Enabled() ? "" : " (off)"));
      }
      return choice;
    });
    pane->PopupAtControl(pane);
    return seen;
  }
  tTextFatElement* Notes(int i) const { return static_cast<tTextFatElement*>(activity_->Notes->ItemAt(i)); }
  tTextFatElement* Text(int i) const { return static_cast<tTextFatElement*>(activity_->ExplanationTexts->ItemAt(i)); }
  TActivity* activity_ = nullptr;
};

TEST_F(MemoQuadTest, ANotesPaneStoresBackOnlyAChangedText) {
  tTextFatElement* page = Notes(0);
  page->RichText = "{rich}";
  page->SetModified(false);
  TMemoQuad* pane = Show(pkNOTES, page);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Editor->Caption(), page->Text);
  EXPECT_FALSE(pane->IsModified());
  EXPECT_FALSE(pane->Editor->ReadOnly());
  const std::string stored = page->Text;
  pane->Editor->TextEdit()->insertPlainText("x");
  pane->Editor->TextEdit()->undo();
  pane->StoreBack();
  EXPECT_FALSE(page->Modified()) << "edited back to the stored text: nothing changes";
  EXPECT_EQ(page->RichText, "{rich}");
  pane->Editor->SetCaption("New words");
  pane->StoreBack();
  EXPECT_TRUE(page->Modified());
  EXPECT_EQ(page->Text, "New words");
  EXPECT_EQ(page->RichText, "") << "the rich text goes with a changed text";
  pane->ClearChanged();
  EXPECT_FALSE(pane->IsModified());
}

TEST_F(MemoQuadTest, TheTextSizeChosenInOnePaneIsTheNextTextsSize) {
  activity_->DefaultFontSize = 0;
  TMemoQuad* pane = Show(pkEXPLANATION, Text(0));
  const int32_t before = pane->FontSize();
  pane->UpdateCaption();
  EXPECT_EQ(pane->FontSize(), before) << "size 0 keeps the editor's size";
  Menu(pane, "NFontE");
  EXPECT_EQ(pane->FontSize(), 14);
  EXPECT_EQ(activity_->DefaultFontSize, 14);
  TMemoQuad* notes = Show(pkNOTES, Notes(0));
  EXPECT_EQ(notes->FontSize(), 14);
  notes->Editor->Font()->SetSize(11);
  bool firstChecked = false;
  TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
    firstChecked = FindMenuItem(menu.Items(), "NFontA")->Checked();
    return std::string();
  });
  notes->PopupAtControl(notes);
  EXPECT_TRUE(firstChecked) << "a size not offered checks the first";
}

TEST_F(MemoQuadTest, TheMenusOfTheReadOnlyTextTheNotesAndNoPage) {
  ASSERT_TRUE(CopyTextToClipboard("pasted"));
  TMemoQuad* text = Show(pkEXPLANATION, Text(0));
  EXPECT_TRUE(text->Editor->ReadOnly());
  EXPECT_EQ(Menu(text), (std::vector<std::string>{"NewText", "RenameText (off)", "Cut (off)", "Copy2 (off)", "Paste",
                                                  "Undo (off)", "Font1"}));
  TMemoQuad* notes = Show(pkNOTES, Notes(0));
  ASSERT_EQ(activity_->Notes->Count, 1);
  EXPECT_EQ(Menu(notes), (std::vector<std::string>{"NewText", "RenameText", "Cut (off)", "Copy2 (off)", "Paste",
                                                   "Undo (off)", "Font1", "DeleteText1 (off)"}))
      << "the last notes page cannot be deleted";
  platform::OpenClipboard(0);
  platform::EmptyClipboard();
  platform::CloseClipboard();
  EXPECT_EQ(Menu(notes)[4], "Paste (off)") << "no text on the clipboard";
  TMemoQuad* none = Show(pkNOTES, nullptr);
  EXPECT_EQ(Menu(none), (std::vector<std::string>{"NewText"}));
}

TEST_F(MemoQuadTest, RenamingActsOnThePanesOwnPageWhileATextBearsItsName) {
  tTextFatElement* page = Notes(0);
  const std::string shared = page->Name();
  Text(0)->SetName(shared);  // a text page may bear a notes page's name
  // The combo's line of that name names the text page first.
  window_->TextCombo->Items().Clear();
  twData textLine(Text(0), pkEXPLANATION), notesLine(page, pkNOTES);
  window_->TextCombo->Items().AddObject(shared, &textLine);
  window_->TextCombo->Items().AddObject(shared, &notesLine);
  window_->TextCombo->SetItemIndex(1);
  TMemoQuad* pane = Show(pkNOTES, page);
  platform::ScriptNextModalLoop([](platform::HWND) {
    harness::Settle();
    auto* dialog = dynamic_cast<TPicAnimChange*>(Screen->ActiveForm());
    ASSERT_NE(dialog, nullptr);
    dialog->id_picoms->SetText("Renamed");
    dialog->SetModalResult(mrOk);
  });
  Menu(pane, "RenameText");
  EXPECT_EQ(page->Name(), "Renamed");
  EXPECT_EQ(Text(0)->Name(), shared) << "the text page keeps its name";
  window_->TextCombo->Items().Clear();
}

TEST_F(MemoQuadTest, OpeningATextFileLoadsItsUtf8LinesAndRemembersItsFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(root_ / "DataFlash/Texts");
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(root_ / "DataFlash/Texts" / name, std::ios::binary) << bytes;
  };
  write("a.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\nzwei\r\ndrei");
  write("big.txt", std::string(TextFileLimit + 1, 'x'));
  TMemoQuad* pane = Show(pkNOTES, Notes(0));
  const std::string stored = Notes(0)->Text;
  std::vector<std::string> folders;
  // Chooses the file (with the type's extension added) in the dialog the command opens.
  const auto open = [&](const std::string& name) {
    platform::ScriptNextModalLoop([&, name](platform::HWND) {
      TCustomForm* dialog = Screen->ActiveForm();
      folders.push_back(dynamic_cast<TLabel*>(dialog->FindComponent("Folder"))->Caption());
      dynamic_cast<TEdit*>(dialog->FindComponent("FileName"))->SetText(name);
      dialog->SetModalResult(mrOk);
    });
    pane->OpenFileClick();
  };
  open("\\DataFlash\\Texts\\a");
  EXPECT_EQ(pane->Editor->Caption(), "Gr\xC3\xBC\xC3\x9F" "e\r\nzwei\r\ndrei");
  EXPECT_TRUE(pane->IsModified());
  EXPECT_EQ(Notes(0)->Text, stored) << "stored back only later";

  pane->ClearChanged();
  open("big");
  EXPECT_EQ(pane->Editor->Caption(), "Gr\xC3\xBC\xC3\x9F" "e\r\nzwei\r\ndrei") << "too large: nothing loaded";
  EXPECT_FALSE(pane->IsModified());
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(589));
  EXPECT_EQ(harness::Shell().Boxes[0].Text, "\\DataFlash\\Texts\\big.txt");

  // Another text pane starts in the folder the last file came from.
  pane = Show(pkEXPLANATION, Text(0));
  open("a");
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_NE(folders[0], "\\DataFlash\\Texts") << "the first starts in the project folder";
  EXPECT_EQ(folders[1], "\\DataFlash\\Texts");
  EXPECT_EQ(folders[2], "\\DataFlash\\Texts");
}

}  // namespace
