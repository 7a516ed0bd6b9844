#include "panes/web/HTMLQuad.h"

#include <QString>

#include <utility>

#include "document/activity/ScreenDivision.h"
#include "document/settings/ProgramPaths.h"
#include "foundation/collections/KestoObject.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/text/LanguageFile.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Window.h"
#include "platform/win/WindowStyles.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/panes/PaneHost.h"

namespace {

// Child and visible, with the viewer's own style bit.
constexpr uint32_t kViewerStyle = 0x50000002;

bool StartsWithFileScheme(const std::string& text) {
  return QString::fromStdString(text).startsWith("file://", Qt::CaseInsensitive);
}

}  // namespace

THTMLQuad::THTMLQuad(TComponent* Owner, TObject* AItem) : TQuad(Owner, pkWEB, AItem) { InitMe(); }

THTMLQuad::THTMLQuad(TPaneServices* Old, TObject* AItem) : TQuad(Old, pkWEB, AItem) { InitMe(); }

THTMLQuad::~THTMLQuad() { DestroyViewer(); }

void THTMLQuad::InitMe() {
  SetAlign(alClient);
  Viewer = platform::CreateHtmlViewer(0, kViewerStyle, 10, 10, 200, 160, Handle());
  if (!Viewer) {
    ShowMessage("Fatal error -- Can't create window in THTMLQuad.InitMe");
  } else {
    platform::SendMessage(Viewer, platform::HVM_SETUP_FIRST, 0, 0);
    platform::SendMessage(Viewer, platform::HVM_SETUP_SECOND, 0, 1);
  }
  Resized();
  UpdateCaption();
}

void THTMLQuad::UpdateCaption() {
  TQuad::UpdateCaption();
  if (auto* element = dynamic_cast<TFATElement*>(Item)) Navigate(element->FileName);
}

void THTMLQuad::Navigate(const std::string& Link) {
  std::string rest;
  if (ClassifyLink(Link, rest) == lkLocalFile && !FileFound(ResolveLinkPath(Link))) {
    const TPaneHost* host = PaneHost();
    if (!host || !host->OpeningActivity()) MessageBox(Handle(), rest, Lstr(269), MessageBoxFlags::Stop);
    SetCaption(Lstr(269));
    DestroyViewer();
    return;
  }
  if (!Viewer) return;
  std::string target = ResolveLinkPath(Link);
  if (!StartsWithFileScheme(target)) target = "file://" + target;
  const std::u16string text = QString::fromStdString(target).toStdU16String();
  platform::SendMessage(Viewer, platform::HVM_NAVIGATE, 0, reinterpret_cast<platform::LPARAM>(text.c_str()));
}

void THTMLQuad::Resized() {
  TQuad::Resized();
  if (!Viewer) return;
  platform::SetWindowPos(Viewer, platform::HWND_TOP, 0, 0, Width(), Height(), platform::SWP_NOZORDER);
  platform::InvalidateRect(Viewer);
}

void THTMLQuad::DestroyViewer() {
  if (Viewer) platform::DestroyWindow(std::exchange(Viewer, platform::HWND{0}));
}

void THTMLQuad::BeforeDestruction() {
  DestroyViewer();
  TQuad::BeforeDestruction();
}

platform::LRESULT THTMLQuad::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // Commands, the viewer's notices among them, are taken and ignored.
  if (msg == platform::WM_COMMAND) return 0;
  return TQuad::WndProc(msg, wParam, lParam);
}

void THTMLQuad::BuildPopupMenu() {
  TQuad::BuildPopupMenu();
  if (!PaneMenu) return;
  const TNotifyEvent nothing = [](TObject*) {};
  BindMenuItems(PaneMenu->Items(),
                {"NewText", "RenameText", "Cut", "Copy", "Paste", "Undo", "Font", "OpenFile", "DeleteText"},
                {[](TObject*) {
                   if (TPaneHost* host = PaneHost()) host->NewNotesCommand();
                 },
                 nothing, nothing, nothing, nothing, nothing, nothing, {}, {}},
                {&NewTextItem, &RenameTextItem, &CutItem, &CopyItem, &PasteItem, &UndoItem, &FontItem, &OpenFileItem,
                 &DeleteTextItem});
  // The text sizes belong to the text panes.
  BindMenuItems(PaneMenu->Items(), {"NFontA", "NFontB", "NFontC", "NFontD", "NFontE", "NFontF"},
                {{}, {}, {}, {}, {}, {}}, {});
}

bool THTMLQuad::UpdatePopupMenu() {
  if (!TQuad::UpdatePopupMenu()) return false;
  for (TMenuItem* item : {CutItem, CopyItem, PasteItem, UndoItem, FontItem, RenameTextItem, OpenFileItem})
    if (item) item->SetVisible(false);
  if (DeleteTextItem) DeleteTextItem->SetEnabled(false);
  return true;
}
