#include "shell/dialogs/IoDlg.h"

#include <algorithm>

#include "document/file/FileTypes.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/text/LanguageFile.h"
#include "platform/lcl/Forms.h"

namespace {

constexpr uint32_t kOverwriteQuestion = 0x134;  // Yes and No, exclamation icon, No the default
constexpr int kYes = 6;

// Up to and with the last "\" (or ":"); empty for a bare name.
std::string FolderPartOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

tIoDlg::tIoDlg(std::string& FileNameVariable, std::string* RememberedFolder, int32_t Kind, const std::string& ATitle,
               bool Save)
    : TKestoOpenDialog(Application),
      SaveMode(Save),
      FileNameVariable(FileNameVariable),
      RememberedFolder(RememberedFolder) {
  if (SaveMode) {
    Options.Include(ofOverwritePrompt);
    Options.Include(ofPathMustExist);
  } else {
    Options.Include(ofFileMustExist);
  }
  Options.Include(ofNoChangeDir);
  Title = ATitle;
  std::string folder = FolderPartOf(FileNameVariable);
  if (folder.empty())
    folder = RememberedFolder && !RememberedFolder->empty() ? *RememberedFolder : ProgramSettings().ProjectFolder;
  SetInitialDir(folder);
  if (!FileNameOf(FileNameVariable).empty()) SetFileName(FileNameVariable);
  DefaultExt.clear();
  Filter = BuildFilter(Kind);
}

void tIoDlg::AfterConstruction() {
  TKestoOpenDialog::AfterConstruction();
  // A save dialog takes its own texts; the class chain is whole only now.
  if (SaveMode) {
    TSectionList& sections = ChangeableSections();
    std::replace(sections.begin(), sections.end(), std::string("KestoOpenDialog"), std::string("KestoSaveDialog"));
  }
}

bool tIoDlg::Execute() {
  Template.clear();
  // The system dialog must not check a name that still gets its extension here.
  MustExist = Options.Has(ofFileMustExist);
  AskOverwrite = Options.Has(ofOverwritePrompt);
  Options.Exclude(ofFileMustExist);
  Options.Exclude(ofOverwritePrompt);
  const auto run = SaveMode ? &platform::GetSaveFileName : &platform::GetOpenFileName;
  for (;;) {
    ChosenName.clear();
    if (!DoExecute(run)) return false;
    AfterExecute();
    // The dialog asks DoCanClose itself before it closes; a dialog that did not is asked now.
    if (!ChosenName.empty() || DoCanClose()) break;
  }
  FileNameVariable = ChosenName;
  return true;
}

bool tIoDlg::DoCanClose() {
  if (!TKestoOpenDialog::DoCanClose()) return false;
  const std::string selected = GetFileName();
  // Completing a folder or an empty name would make a file named only by its extension.
  if (FileNameOf(selected).empty()) return false;
  const std::string name = CompletedFileName(selected, ExtensionsOf(Filter, GetFilterIndex()), MustExist);
  if (MustExist && !FileFound(name)) {
    MessageBox(MainWindowHandle(), LstrByNameFmt("FileNotFound", name), Title, MessageBoxFlags::Exclamation);
    return false;
  }
  if (AskOverwrite && FileFound(name) &&
      MessageBox(MainWindowHandle(), LstrByNameFmt("FileExists", name), Title, kOverwriteQuestion) != kYes)
    return false;
  ChosenName = name;
  return true;
}

void tIoDlg::AfterExecute() {
  if (Files.empty()) return;
  const std::string folder = FolderPartOf(Files.front());
  if (RememberedFolder && !folder.empty()) *RememberedFolder = folder;
}

int32_t ExecuteIoDialog(tIoDlg* Dialog) {
  if (!Dialog) return ModalResult::Cancel;
  TScopeExit freed([Dialog] { Dialog->Free(); });
  return Dialog->Execute() ? ModalResult::Ok : ModalResult::Cancel;
}
