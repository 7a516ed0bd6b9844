#include "shell/dialogs/ActivityIODlg.h"

#include "document/file/FileTypes.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "platform/win/Window.h"
#include "platform/win/qt/ScreenWindows.h"

namespace {
int32_t gOpenFilterIndex = 1;

// The longest name text the type change reads.
constexpr size_t kNameRoom = 999;
constexpr size_t kFolderRoom = 261;
}  // namespace

int32_t OpenFilterIndex() { return gOpenFilterIndex; }
void ResetOpenFilterIndex() { gOpenFilterIndex = 1; }

tActivityIODlg::tActivityIODlg(std::string& FileNameVariable, std::string* RememberedFolder, int32_t Kind,
                               int32_t FilterEntry, const std::string& ATitle, bool Save, int32_t HelpContext)
    : tIoDlg(FileNameVariable, RememberedFolder, Kind, ATitle, Save) {
  FilterIndex = FilterEntry;
  HelpId = HelpContext;
}

tActivityIODlg::~tActivityIODlg() {
  // After the dialog closed this is FilterIndex, which only a confirmed choice changes.
  if (!SaveMode) gOpenFilterIndex = GetFilterIndex();
}

void tActivityIODlg::DoFolderChange() {
  std::string folder(kFolderRoom, '\0');
  if (platform::SendMessage(Handle(), platform::CDM_GETFOLDERPATH, folder.size(),
                            reinterpret_cast<platform::LPARAM>(folder.data())) > 0)
    SetCurrentFolder(folder.c_str());
  tIoDlg::DoFolderChange();
}

void tActivityIODlg::DoTypeChange() {
  if (TEdit* field = FindFileNameControl(Handle())) {
    if (!SaveMode) {
      field->SetText({});
    } else {
      const std::string text = CutUtf8(field->Text(), kNameRoom);
      if (!text.empty()) field->SetText(WithExtension(text, DefaultExtensionOf(Filter, GetFilterIndex())));
    }
  }
  tIoDlg::DoTypeChange();
}

TEdit* FindFileNameControl(platform::HWND Dialog) {
  // The device's dialog names its field; it has no control identifiers.
  auto* form = dynamic_cast<TCustomForm*>(ControlOfWidget(platform::WindowWidget(Dialog)));
  return form ? dynamic_cast<TEdit*>(form->FindComponent("FileName")) : nullptr;
}

void OpenActivityDialog(std::string& FileName, int32_t Kind, const std::string& Title, int32_t HelpContext,
                        std::string& Folder) {
  FileName.clear();
  auto* dialog = Create<tActivityIODlg>(FileName, &Folder, Kind, gOpenFilterIndex, Title, false, HelpContext);
  if (ExecuteIoDialog(dialog) != ModalResult::Ok) {
    FileName.clear();
    return;
  }
  if (TControl* mainWindow = ControlOfWidget(platform::WindowWidget(MainWindowHandle()))) mainWindow->Repaint();
}

void SaveResultAsDialog(std::string& FileName, int32_t Kind, int32_t FilterEntry, const std::string& Folder,
                        const std::string& ProposedName, std::string* RememberedFolder) {
  FileName = ResultSaveProposal(Kind, Folder, ProposedName);
  auto* dialog = Create<tActivityIODlg>(FileName, RememberedFolder, Kind, FilterEntry, LstrByName("SaveAs"), true, 0);
  if (ExecuteIoDialog(dialog) != ModalResult::Ok) FileName.clear();
}
