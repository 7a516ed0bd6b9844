/*
 * Shows a text element of the open activity in a multi-line editor and carries out the menu
 * commands on it. The constructors of the two concrete panes call CreateEditor, which ends by
 * loading Item's text. BuildPopupMenu ties the commands to the click methods and fills the item
 * fields, through which UpdatePopupMenu later enables or hides entries; the derived panes then
 * adjust what the base has set. Edits stay in the editor until the notes pane's StoreBack copies
 * them into its page. ItemTable tells rename and delete which table the element belongs to.
 */
#include "panes/text/MemoQuad.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "document/activity/Activity.h"
#include "document/activity/ElementTables.h"
#include "document/activity/ScreenDivision.h"
#include "document/file/FileTypes.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/FileSystem.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Clipboard.h"
#include "shell/dialogs/ChangeDlgU.h"
#include "shell/dialogs/IoDlg.h"
#include "shell/dialogs/KestoDialog.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/utilities/UiUtilities.h"
#include "data/tables/TableNotices.h"

namespace {

constexpr int32_t kSizes[] = {8, 9, 10, 12, 14, 18};
// Paired with kSizes by index, so both arrays must keep the same length and order: index 3 ties
// NFontD to size 12.
constexpr const char* kSizeKeys[] = {"NFontA", "NFontB", "NFontC", "NFontD", "NFontE", "NFontF"};

std::string FromUtf16(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// One folder for all text panes, for the whole run.
std::string& OpenFileFolder() {
  static std::string folder;
  return folder;
}

// The file's text, read as UTF-8 (a leading byte-order mark dropped, bad bytes replaced);
// nothing when it cannot be read or is larger than the limit.
std::optional<std::string> ReadTextFile(const std::string& path) {
  try {
    const std::int64_t size = platform::GetFileSize(path);
    std::string bytes;
    // A negative size is refused before the cast, which would turn it into a huge number. The size
    // is tested again after reading, with one byte of room above the limit, so a file that has
    // grown in between is noticed. A file of exactly 1048576 bytes still passes.
    if (size < 0 || static_cast<std::uint64_t>(size) > TextFileLimit || !platform::ReadWholeFile(path, bytes, TextFileLimit + 1) ||
        bytes.size() > TextFileLimit)
      return std::nullopt;
    std::string_view text(bytes);
    // Only the view moves past the three bytes; bytes keeps the data and must outlive it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
  } catch (const std::exception&) {
    // An exception gives the same empty result as a refused file, so OpenFileClick has a single
    // failure to handle.
    return std::nullopt;
  }
}

}  // namespace

void ResetTextPanesState() { OpenFileFolder().clear(); }

void TMemoQuad::CreateEditor() {
  SetAlign(alClient);
  // An earlier editor is freed first, so a repeated call does not leave two editors in the pane.
  if (Editor) Editor->Free();
  Editor = new TMemo(this);
  Editor->SetName("Editor");
  Editor->SetParent(this);
  Editor->SetColor(Color());
  Editor->TextEdit()->setFrameShape(QFrame::NoFrame);
  Editor->TextEdit()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Starts one pixel in and takes one pixel off each size: a client width of 300 gives 299. The
  // lower limit of 1 keeps the size positive while the pane is still tiny.
  Editor->SetBounds(1, 1, std::max(1, ClientWidth() - 1), std::max(1, ClientHeight() - 1));
  UpdateCaption();
}

// Does nothing without a text element or an editor. The modified mark is cleared last, because
// loading the text must not count as an edit by the user.
void TMemoQuad::UpdateCaption() {
  auto* element = dynamic_cast<tTextFatElement*>(Item);
  if (!element || !Editor) return;
  if (TActivity* activity = TActivity::Current(); activity && activity->DefaultFontSize > 0)
    Editor->Font()->SetSize(activity->DefaultFontSize);
  Editor->SetCaption(element->Text);
  Editor->TextEdit()->document()->setModified(false);
}

// Two marks count, the pane's own and the one Qt keeps for the document, so ClearChanged has to
// reset both.
bool TMemoQuad::IsModified() const {
  return Modified || (Editor && Editor->TextEdit()->document()->isModified());
}

void TMemoQuad::ClearChanged() {
  if (Editor) Editor->TextEdit()->document()->setModified(false);
  Modified = false;
}

void TMemoQuad::Resized() {
  TQuad::Resized();
  // Resizes that come before the pane is ready are skipped; CreateEditor sets the same bounds
  // itself.
  if (Editor && Constructed) Editor->SetBounds(1, 1, std::max(1, ClientWidth() - 1), std::max(1, ClientHeight() - 1));
}

int32_t TMemoQuad::FontSize() const { return Editor ? Editor->Font()->Size() : 0; }

void TMemoQuad::CutClick() {
  QTextCursor cursor = Editor->TextEdit()->textCursor();
  if (!cursor.hasSelection()) return;
  // Qt separates the lines of a selection with a paragraph separator character, not a line feed.
  // Each becomes CR LF, so a selection over two lines reaches the clipboard as "a\r\nb".
  const std::string text = cursor.selectedText().replace(QChar::ParagraphSeparator, "\r\n").toStdString();
  // The selection is removed only after a successful copy, so a clipboard that cannot be used
  // loses no text.
  if (CopyTextToClipboard(text)) Editor->TextEdit()->textCursor().removeSelectedText();
}

void TMemoQuad::CopyClick() {
  QTextCursor cursor = Editor->TextEdit()->textCursor();
  if (cursor.hasSelection()) CopyTextToClipboard(cursor.selectedText().replace(QChar::ParagraphSeparator, "\r\n").toStdString());
}

void TMemoQuad::PasteClick() {
  if (!platform::OpenClipboard(Handle())) return;
  // The text is fetched before the clipboard is closed and inserted afterwards, so the clipboard
  // is not held during the edit. A clipboard without Unicode text changes nothing.
  const auto text = platform::GetClipboardData(platform::CF_UNICODETEXT);
  platform::CloseClipboard();
  if (text) Editor->TextEdit()->insertPlainText(QString::fromStdString(FromUtf16(*text)));
}

void TMemoQuad::UndoClick() { Editor->TextEdit()->undo(); }

// Changes this editor at once and keeps the size in the activity, where UpdateCaption picks it up
// whenever a text pane loads its text. The activity counts as modified because the size belongs to
// it.
void TMemoQuad::FontSizeClick(int32_t Size) {
  Editor->Font()->SetSize(Size);
  if (TActivity* activity = TActivity::Current()) {
    activity->DefaultFontSize = Size;
    activity->SetModified(true);
  }
}

void TMemoQuad::RenameTextClick() {
  // The pane's own element, within its own table.
  auto* element = dynamic_cast<TKestoObject*>(Item);
  TFAT* table = ItemTable();
  if (!element || !table || table->IndexOfPointer(element) < 0) return;
  // Any result but 1 ends the command before the notice is sent.
  if (ExecuteDialog(Create<TChangeDlg>(this, LstrByName("ChangeNotes"), element, table)) != 1) return;
  if (TableIdentity(element) == 0) BindTableColumns(element, nullptr);
  SendTableNotice(platform::WM_ITEM_CHANGED, element);
}

void TMemoQuad::OpenFileClick() {
  if (!Editor) return;
  std::string file;
  std::string title = OpenFileItem ? OpenFileItem->Caption() : std::string();
  // Turns the menu caption into a dialog title by dropping the shortcut mark and the closing dots:
  // "&Open..." becomes "Open".
  std::erase(title, '&');
  if (title.ends_with("...")) title.resize(title.size() - 3);
  if (ExecuteIoDialog(Create<tIoDlg>(file, &OpenFileFolder(), FileKind::Notes, title, false)) != ModalResult::Ok ||
      file.empty())
    return;
  const std::optional<std::string> text = ReadTextFile(file);
  if (!text) {
    // The editor keeps its old text when the file cannot be used.
    MessageBox(Handle(), file, Lstr(589), MessageBoxFlags::Stop);
    return;
  }
  Editor->SetCaption(*text);
  // The new text is not in the page yet, so the document is marked as modified by hand.
  Editor->TextEdit()->document()->setModified(true);
}

void TMemoQuad::DeleteTextClick() { DeleteActivityItem(Item, ItemTable()); }

void TMemoQuad::BuildPopupMenu() {
  TQuad::BuildPopupMenu();
  if (!PaneMenu) return;
  // The three lists match by position: name, handler, item field. A new command needs an entry at
  // the same place in each. Font has an empty handler because it only holds the sizes bound below.
  BindMenuItems(PaneMenu->Items(),
                {"NewText", "Cut", "Copy", "Paste", "Undo", "Font", "RenameText", "OpenFile", "DeleteText"},
                {[](TObject*) {
                   if (TPaneHost* host = PaneHost()) host->NewNotesCommand();
                 },
                 [this](TObject*) { CutClick(); }, [this](TObject*) { CopyClick(); },
                 [this](TObject*) { PasteClick(); }, [this](TObject*) { UndoClick(); }, {},
                 [this](TObject*) { RenameTextClick(); }, [this](TObject*) { OpenFileClick(); }, [this](TObject*) { DeleteTextClick(); }},
                {&NewTextItem, &CutItem, &CopyItem, &PasteItem, &UndoItem, &FontItem, &RenameTextItem, &OpenFileItem,
                 &DeleteTextItem});
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    // Captured by value, since the handler runs long after this loop has ended. No field is kept
    // for a size item; UpdatePopupMenu reaches the sizes through FontItem.
    const int32_t size = kSizes[i];
    BindMenuItems(PaneMenu->Items(), {kSizeKeys[i]}, {[this, size](TObject*) { FontSizeClick(size); }}, {nullptr});
  }
}

bool TMemoQuad::UpdatePopupMenu() {
  if (!TQuad::UpdatePopupMenu()) return false;
  const auto set = [](TMenuItem* item, auto f) {
    if (item) f(*item);
  };
  // Without an element there is nothing to edit, so these commands disappear. NewText is left
  // alone, as it needs no element.
  if (!Item) {
    for (TMenuItem* item : {CutItem, CopyItem, PasteItem, UndoItem, FontItem, RenameTextItem, DeleteTextItem})
      set(item, [](TMenuItem& i) { i.SetVisible(false); });
  } else if (Editor) {
    QPlainTextEdit* edit = Editor->TextEdit();
    set(UndoItem, [&](TMenuItem& i) { i.SetEnabled(edit->document()->isUndoAvailable()); });
    // If the clipboard cannot be opened, the Paste item keeps the state it had.
    if (platform::OpenClipboard(Handle())) {
      const bool text = platform::GetClipboardData(platform::CF_UNICODETEXT).has_value();
      platform::CloseClipboard();
      set(PasteItem, [&](TMenuItem& i) { i.SetEnabled(text); });
    }
    const bool selection = edit->textCursor().hasSelection();
    set(CopyItem, [&](TMenuItem& i) { i.SetEnabled(selection); });
    set(CutItem, [&](TMenuItem& i) { i.SetEnabled(selection); });
    if (FontItem && FontItem->Count() > 0) {
      bool found = false;
      for (int i = 0; i < FontItem->Count(); ++i) {
        TMenuItem* size = FontItem->Items(i);
        // The found flag lets at most one size carry the check mark, the first whose Tag equals
        // the editor's size. When none matches, the first item is checked instead.
        const bool here = !found && size->Tag == FontSize();
        size->SetChecked(here);
        found = found || here;
      }
      if (!found) FontItem->Items(0)->SetChecked(true);
    }
  }
  set(OpenFileItem, [](TMenuItem& i) { i.SetVisible(false); });
  return true;
}

TTextQuad::TTextQuad(TComponent* Owner, TObject* AItem) : TMemoQuad(Owner, pkEXPLANATION, AItem) {
  CreateEditor();
  // Set after CreateEditor, because that call makes a new memo and a setting made earlier would
  // have nothing to act on.
  Editor->SetReadOnly(true);
}

TTextQuad::TTextQuad(TPaneServices* Old, TObject* AItem) : TMemoQuad(Old, pkEXPLANATION, AItem) {
  CreateEditor();
  Editor->SetReadOnly(true);
}

// Looked up at each call, since the table belongs to the current activity. Null when no activity
// is open, which RenameTextClick checks for.
TFAT* TTextQuad::ItemTable() const {
  TActivity* activity = TActivity::Current();
  return activity ? activity->ExplanationTexts.get() : nullptr;
}

// The base runs first and these settings go on top, so the explanation text cannot be renamed,
// replaced or deleted from the menu.
bool TTextQuad::UpdatePopupMenu() {
  if (!TMemoQuad::UpdatePopupMenu()) return false;
  if (RenameTextItem) RenameTextItem->SetEnabled(false);
  if (OpenFileItem) OpenFileItem->SetEnabled(false);
  if (DeleteTextItem) DeleteTextItem->SetVisible(false);
  return true;
}

TNotesQuad::TNotesQuad(TComponent* Owner, TObject* AItem) : TMemoQuad(Owner, pkNOTES, AItem) {
  CreateEditor();
  Editor->SetReadOnly(false);
}

TNotesQuad::TNotesQuad(TPaneServices* Old, TObject* AItem) : TMemoQuad(Old, pkNOTES, AItem) {
  CreateEditor();
  Editor->SetReadOnly(false);
}

TFAT* TNotesQuad::ItemTable() const {
  TActivity* activity = TActivity::Current();
  return activity ? activity->Notes.get() : nullptr;
}

void TNotesQuad::StoreBack() {
  auto* page = dynamic_cast<tTextFatElement*>(Item);
  if (!page || !Editor) return;
  const std::string text = Editor->Caption();
  // Unchanged text ends here, so merely looking at a page neither marks it as modified nor costs
  // it its rich text.
  if (text == page->Text) return;
  page->SetModified(true);
  page->Text = text;
  // The rich text still holds the old wording and would contradict the new plain text.
  page->RichText.clear();
}

bool TNotesQuad::UpdatePopupMenu() {
  if (!TMemoQuad::UpdatePopupMenu()) return false;
  TFAT* notes = ItemTable();
  // Keeps the last notes page from being deleted through the menu: with one page the command is
  // off, with two it is on.
  if (DeleteTextItem) DeleteTextItem->SetEnabled(notes && notes->Count > 1);
  return true;
}
