#pragma once
// The main window's dialogs for activities and results: browsing in them moves the main
// window's current folder, another file type clears the typed name (open) or changes its
// extension (save), the open dialog comes back on the type a file was last opened with, and a
// new result is proposed under a dated name that no file of its folder has.
#include <cstdint>
#include <string>

#include "platform/lcl/StdCtrls.h"
#include "shell/dialogs/IoDlg.h"

// The type (from 1) of the last confirmed open dialog of the main window; 1 at start.
int32_t OpenFilterIndex();
// Back to 1 (program start).
void ResetOpenFilterIndex();

class tActivityIODlg : public tIoDlg {
public:
  tActivityIODlg(std::string& FileNameVariable, std::string* RememberedFolder, int32_t Kind, int32_t FilterEntry,
                 const std::string& ATitle, bool Save, int32_t HelpContext);
  // An open dialog leaves its type as the open-filter index.
  ~tActivityIODlg() override;

  void DoFolderChange() override;
  void DoTypeChange() override;
};

// The system dialog's name field; nil when it has none.
TEdit* FindFileNameControl(platform::HWND Dialog);

// Afterwards FileName holds the chosen file, or is empty when the user cancelled; a chosen file
// repaints the main window at once. Folder is the remembered folder.
void OpenActivityDialog(std::string& FileName, int32_t Kind, const std::string& Title, int32_t HelpContext,
                        std::string& Folder);
// Proposes the name (or a dated one for a new result) in the folder; afterwards FileName holds
// the chosen file, or is empty when the user cancelled. RememberedFolder may be nil.
void SaveResultAsDialog(std::string& FileName, int32_t Kind, int32_t FilterEntry, const std::string& Folder,
                        const std::string& ProposedName, std::string* RememberedFolder);
