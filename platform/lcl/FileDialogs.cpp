/*
 * Runs the open and save dialogs as one modal form over device folders. RunFileDialog checks the
 * request and shows the form; the form reads the request while it is built and lists a folder. The
 * OK box, Return and a double-click on a file all set the modal result mrOk, which makes
 * CloseQuery call Accept. Accept then enters a folder, refuses with a message, or writes the
 * choice into the request and lets the form close. The hook is told of changes on the way, and a
 * failure code is left for CommDlgExtendedError.
 */
#include "platform/lcl/FileDialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ce/CurrentFolder.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "platform/lcl/Forms.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/rtl/Beep.h"
#include "platform/win/Window.h"

namespace platform {

namespace {

// Compared with the size the caller states. It is a fixed number and not sizeof, because the
// std::string members give the struct here another size.
constexpr std::uint32_t kRequestSize = 76;
// The longest path the device holds, without its terminating zero.
constexpr std::size_t kMaxPath = 259;
// Counted in bytes of UTF-8, so a letter outside ASCII uses more than one.
constexpr std::size_t kMaxName = 255;
constexpr uint16_t kReturn = 0x0D;

// Cleared at the start of each run, so a cancel leaves 0. Reading it does not clear it.
std::uint32_t lastError = 0;

// What a name may not hold on the device (the path separator is taken apart before).
bool RefusedNameCharacter(unsigned char c) { return c < 32 || std::strchr("\"*/:<>?|", c) != nullptr; }

std::string TrimmedBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Keeps empty items, so n separators give n + 1 items: "a;;b" gives "a", "" and "b", and an empty
// text gives one empty item. The loop runs while start equals the size so that a separator at the
// end still yields its last empty item.
std::vector<std::string> SplitAt(std::string_view s, char separator) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(separator, start);
    if (end == std::string_view::npos) end = s.size();
    items.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The root is the empty list and becomes "\"; the parts "Docs" and "Old" become "\Docs\Old". No
// other result ends in a separator, which Join relies on.
std::string JoinParts(const std::vector<std::string>& parts) {
  if (parts.empty()) return "\\";
  std::string path;
  for (const std::string& p : parts) path += "\\" + p;
  return path;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "\\" ? "\\" + name : folder + "\\" + name;
}

// Takes what follows the last dot: "a.tar.gz" gives "gz". A name without a dot and one that ends
// in a dot both give an empty text.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool SameText(std::string_view a, std::string_view b) { return SameDeviceName(a, b); }

// The parts of an existing folder, found without case; nothing when it is not one.
bool ExistingFolderParts(std::string_view path, std::vector<std::string>& parts) {
  // The caller's parts change only on success, so the same vector can be used to try one folder
  // after another. A path that cannot be taken apart counts as a folder that does not exist.
  try {
    std::vector<std::string> p = DevicePathParts(path);
    if (!DirectoryExists(JoinParts(p))) return false;
    parts = std::move(p);
    return true;
  } catch (const PathError&) {
    return false;
  }
}

struct TypeEntry {
  std::string description;
  std::vector<std::string> patterns;
};

// Reads the zero-separated pairs up to the first pair that is empty in both halves.
// "Text\0*.txt;*.log\0\0" splits into "Text", "*.txt;*.log", "" and "", which makes one type with
// two patterns. A last description without its partner is left out.
std::vector<TypeEntry> TypesOf(const std::string& filter) {
  std::vector<TypeEntry> types;
  std::vector<std::string> items = SplitAt(filter, '\0');
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i].empty() && items[i + 1].empty()) break;
    TypeEntry type{items[i], {}};
    for (const std::string& p : SplitAt(items[i + 1], ';')) {
      const std::string pattern = TrimmedBlanks(p);
      if (!pattern.empty()) type.patterns.push_back(pattern);
    }
    // Without a pattern the type would match no file at all, so it shows all of them.
    if (type.patterns.empty()) type.patterns.push_back("*");
    types.push_back(std::move(type));
  }
  return types;
}

// The dialog's window: the request is read when it opens and written when the user chose.
class FileDialogForm final : public TForm {
public:
  // Keeps a reference to the request, which must therefore outlive the form. The order matters:
  // the types are read before the type list is filled, and the first folder and type index are
  // settled before ListFolder uses both. The hook is not called from here; DoShow does that once
  // the form is complete.
  FileDialogForm(OPENFILENAME& request, bool save) : TForm(nullptr), request_(request), save_(save) {
    SetBorderStyle(bsDialog);
    SetCaptionOkButton(true);
    SetCaption(!request.lpstrTitle.empty() ? request.lpstrTitle : save ? "Save As" : "Open");
    SetBounds(0, 0, DeviceScreen::Width, DeviceScreen::Height);
    types_ = TypesOf(request.lpstrFilter);
    multi_ = (request.Flags & OFN_ALLOWMULTISELECT) != 0;

    folderLabel_ = Make<TLabel>("Folder", 4, 5, 250, 17);
    folderLabel_->SetAutoSize(false);
    // An "&" in a folder's name is shown as it is and not taken as an accelerator mark.
    folderLabel_->ShowAccelChar = false;
    up_ = Make<TButton>("Up", 258, 1, 56, 22);
    up_->SetCaption("Up");
    up_->OnClick = [this](TObject*) { EnterFolder(".."); };
    entries_ = Make<TListBox>("Entries", 2, 26, 314, 108);
    entries_->SetMultiSelect(multi_);
    entries_->OnClick = [this](TObject*) { SelectionChanged(); };
    entries_->OnDblClick = [this](TObject*) { EntryChosen(); };
    auto* nameLabel = Make<TLabel>("NameLabel", 4, 142, 44, 17);
    nameLabel->SetCaption("Name:");
    name_ = Make<TEdit>("FileName", 50, 139, 266, 22);
    name_->OnKeyPress = [](TObject*, std::string& key) {
      // Control keys such as backspace come as codes below 32, which RefusedNameCharacter would
      // refuse, so they are let through first. A key of several bytes, a letter outside ASCII,
      // passes too.
      if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && RefusedNameCharacter(key[0])) key.clear();
    };
    name_->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
      if (key != kReturn) return;
      // Clearing the key marks it as used, so the edit field does not handle Return as well.
      key = 0;
      SetModalResult(mrOk);
    };
    auto* typeLabel = Make<TLabel>("TypeLabel", 4, 168, 44, 17);
    typeLabel->SetCaption("Type:");
    typeList_ = Make<TComboBox>("Types", 50, 165, 266, 22);
    typeList_->SetStyle(csDropDownList);
    for (const TypeEntry& t : types_) typeList_->Items().Add(t.description);
    typeList_->OnSelect = [this](TObject*) { TypeChanged(); };
    typeList_->SetEnabled(!types_.empty());
    problem_ = Make<TLabel>("Problem", 4, 191, 250, 28);
    problem_->SetAutoSize(false);
    problem_->WordWrap = true;
    problem_->Font()->SetColor(clRed);
    help_ = Make<TButton>("Help", 258, 192, 56, 24);
    help_->SetCaption("Help");
    help_->SetVisible((request.Flags & OFN_SHOWHELP) != 0);
    help_->OnClick = [this](TObject*) {
      const UINT helpMessage = RegisterWindowMessage(HELPMSGSTRING);
      // The hook comes first; the owner window gets the message just when there is no hook.
      if (request_.lpfnHook) {
        request_.lpfnHook(Handle(), helpMessage, 0, 0);
      } else if (request_.hwndOwner) {
        SendMessage(request_.hwndOwner, helpMessage, 0, 0);
      }
    };

    // The index is 1-based. With three types, 0 and 5 both become 1. It is also 1 when there are
    // no types, which is why Patterns checks for an empty list before using it.
    int type = static_cast<int>(request.nFilterIndex);
    if (type < 1 || type > static_cast<int>(types_.size())) type = 1;
    typeIndex_ = type;
    if (!types_.empty()) typeList_->SetItemIndex(type - 1);
    ChooseFirstFolder();
    ListFolder();
    SetActiveControl(name_);
  }

  // After the modal result OK: the request holds the choice; false when it did not fit.
  bool Chosen() const { return chosen_; }

  // Answers the hook's questions from the present state of the name field and folder. Everything
  // else, the close and OK messages included, goes on to the form.
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case CDM_GETSPEC:
        return Answer(name_->Text(), wParam, lParam);
      case CDM_GETFOLDERPATH:
        return Answer(JoinParts(folder_), wParam, lParam);
      case CDM_GETFILEPATH: {
        std::vector<std::string> parts;
        std::string problem;
        // The problem text is dropped here: a question from the hook must not show a message to
        // the user.
        if (TrimmedBlanks(name_->Text()).empty() || !Resolve(TrimmedBlanks(name_->Text()), parts, problem)) return -1;
        return Answer(JoinParts(parts), wParam, lParam);
      }
      default:
        return TForm::WndProc(msg, wParam, lParam);
    }
  }

  // Called for every modal closing. A cancel passes at once, while OK has to get through Accept;
  // false keeps the dialog open, and the form then resets its modal result. The base is asked
  // first, so its veto comes before Accept can write to the request.
  bool CloseQuery() override {
    if (!TForm::CloseQuery()) return false;
    if (ModalResult() != mrOk) return true;
    return Accept();
  }

  void TellHook(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (request_.lpfnHook) request_.lpfnHook(Handle(), msg, wParam, lParam);
  }

  // The notice and the file text live only for the length of the call, so a hook must copy what it
  // wants to keep. Accept is the one caller that looks at the answer, for CDN_FILEOK.
  LRESULT Notify(UINT code, const std::string& file = {}) {
    if (!request_.lpfnHook) return 0;
    OFNOTIFY notice;
    notice.hdr = NMHDR{Handle(), 0, code};
    notice.lpOFN = &request_;
    notice.pszFile = file.empty() ? nullptr : file.c_str();
    return request_.lpfnHook(Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  }

protected:
  // The hook hears WM_INITDIALOG before any notification, so it can set itself up first. The form
  // calls this before its frame becomes visible.
  void DoShow() override {
    TForm::DoShow();
    TellHook(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&request_));
    Notify(CDN_INITDONE);
    Notify(CDN_FOLDERCHANGE);
  }

private:
  // The form owns each control made here and frees it, so the pointers in the fields are plain
  // ones.
  template <class T>
  T* Make(const char* name, int left, int top, int width, int height) {
    auto* control = new T(this);
    control->SetName(name);
    control->SetParent(this);
    control->SetBounds(left, top, width, height);
    return control;
  }

  // Cuts the text to the room but returns the full need. "abcdef" with room 4 copies "abc" and a
  // zero and returns 7, so the caller can ask again with 7 bytes. A null buffer or no room just
  // gives the size, and the check also keeps room - 1 from wrapping round.
  static LRESULT Answer(const std::string& text, WPARAM room, LPARAM buffer) {
    if (buffer && room > 0) {
      const std::size_t n = std::min<std::size_t>(text.size(), room - 1);
      std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
      reinterpret_cast<char*>(buffer)[n] = '\0';
    }
    return static_cast<LRESULT>(text.size() + 1);
  }

  // Tries the proposed path's folder, then the initial folder, then the current one, and ends at
  // the root. "\Docs\a.txt" opens "\Docs" with "a.txt" in the name field; if "\Docs" is missing,
  // the name is kept and the next folder is tried. For "\a.txt" the part before the slash is
  // empty, so the root is named outright.
  void ChooseFirstFolder() {
    std::vector<std::string> parts;
    std::string proposed = request_.lpstrFile.substr(0, request_.lpstrFile.find('\0'));
    const std::size_t slash = proposed.find_last_of("\\/");
    if (slash != std::string::npos) {
      // A proposed path opens its own folder, with its name in the name field.
      if (ExistingFolderParts(slash == 0 ? std::string_view("\\") : std::string_view(proposed).substr(0, slash), parts)) {
        folder_ = parts;
        name_->SetText(proposed.substr(slash + 1));
        return;
      }
      proposed = proposed.substr(slash + 1);
    }
    name_->SetText(proposed);
    if (!request_.lpstrInitialDir.empty() && ExistingFolderParts(request_.lpstrInitialDir, parts)) {
      folder_ = parts;
    } else if (ExistingFolderParts(GetCurrentDirectory(), parts)) {
      folder_ = parts;
    } else {
      folder_.clear();
    }
  }

  // typeIndex_ lies between 1 and the number of types whenever there are types: the constructor
  // corrects it and TypeChanged takes it from the list. The static list lets a reference be
  // returned when there are none.
  const std::vector<std::string>& Patterns() const {
    static const std::vector<std::string> all{"*"};
    if (types_.empty()) return all;
    return types_[static_cast<std::size_t>(typeIndex_ - 1)].patterns;
  }

  // Keeps shown_ and the list box in step: row i of the list is shown_[i], and the selection
  // handlers depend on that. Folders are listed whatever the type's patterns say. The backslash
  // after a folder is added for display only, so shown_ holds the bare name.
  void ListFolder() {
    const std::string folder = JoinParts(folder_);
    folderLabel_->SetCaption(folder);
    shown_.clear();
    entries_->Items().Clear();
    const std::string all = Join(folder, "*");
    for (const FindData& d : FindEntries(all, FindDirectories)) shown_.push_back({d.name, true});
    for (const FindData& d : FindEntries(all, FindFiles)) {
      const bool matches = std::any_of(Patterns().begin(), Patterns().end(),
                                       [&](const std::string& p) { return MatchesWildcard(p, d.name); });
      if (matches) shown_.push_back({d.name, false});
    }
    for (const Shown& e : shown_) entries_->Items().Add(e.folder ? e.name + "\\" : e.name);
    up_->SetEnabled(!folder_.empty());
  }

  // An empty text clears the message without a beep.
  void SetProblem(const std::string& text) {
    problem_->SetCaption(text);
    if (!text.empty()) MessageBeep(0x30);
  }

  void EnterFolder(const std::string& relative) {
    std::vector<std::string> parts;
    std::string problem;
    // The name may refer to an element of shown_, as when Accept calls this, so it has to be used
    // up before ListFolder clears that list. On a failure the folder shown stays.
    if (!Resolve(relative, parts, problem)) return;
    folder_ = parts;
    SetProblem({});
    ListFolder();
    Notify(CDN_FOLDERCHANGE);
  }

  void SelectionChanged() {
    std::vector<std::string> files;
    for (int i = 0; i < entries_->Items().Count(); ++i) {
      const bool selected = multi_ ? entries_->Selected(i) : i == entries_->ItemIndex();
      if (selected && !shown_[static_cast<std::size_t>(i)].folder) files.push_back(shown_[static_cast<std::size_t>(i)].name);
    }
    // Folders are not counted, so choosing only folders leaves the typed name alone. One file is
    // written bare; two become "a.txt" "b.txt" with the quotes, the form that Accept splits again.
    if (files.size() == 1) {
      name_->SetText(files.front());
    } else if (files.size() > 1) {
      std::string text;
      for (const std::string& f : files) text += (text.empty() ? "\"" : " \"") + f + "\"";
      name_->SetText(text);
    }
    Notify(CDN_SELCHANGE);
  }

  void EntryChosen() {
    const int i = entries_->ItemIndex();
    if (i < 0 || i >= static_cast<int>(shown_.size())) return;
    // A copy, because entering the folder refills shown_ and would leave a reference dangling.
    const Shown entry = shown_[static_cast<std::size_t>(i)];
    if (entry.folder) {
      EnterFolder(entry.name);
      return;
    }
    name_->SetText(entry.name);
    SetModalResult(mrOk);
  }

  void TypeChanged() {
    const int type = typeList_->ItemIndex() + 1;
    if (type < 1 || type == typeIndex_) return;
    typeIndex_ = type;
    // Written at once, so a hook that reads the request during CDN_TYPECHANGE finds the new type.
    request_.nFilterIndex = static_cast<std::uint32_t>(type);
    ListFolder();
    Notify(CDN_TYPECHANGE);
  }

  // A name typed relative to the folder shown (or from the root with a leading "\"), its
  // "." and ".." applied without going above the root.
  bool Resolve(const std::string& text, std::vector<std::string>& parts, std::string& problem) const {
    // Works on the caller's parts and leaves folder_ alone. With "\Docs\Old" shown, "..\New\a.txt"
    // drops "Old" and adds two parts, giving "\Docs\New\a.txt". Doubled separators vanish as empty
    // parts. Whether the result exists is not checked, and after a failure parts may be half
    // filled.
    parts = text.starts_with('\\') || text.starts_with('/') ? std::vector<std::string>{} : folder_;
    for (const std::string& raw : SplitAt(text, '\\')) {
      for (const std::string& part : SplitAt(raw, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
          if (!parts.empty()) parts.pop_back();
          continue;
        }
        // Comes after "." and ".." are dealt with, since ValidName refuses names made of dots
        // alone.
        if (!ValidName(part, problem)) return false;
        parts.push_back(part);
      }
    }
    if (JoinParts(parts).size() > kMaxPath) {
      problem = "The path is too long.";
      return false;
    }
    return true;
  }

  static bool ValidName(const std::string& name, std::string& problem) {
    if (name.find_first_not_of(". ") == std::string::npos) {
      problem = "\"" + name + "\" is not a name the device can hold.";
      return false;
    }
    for (unsigned char c : name) {
      if (RefusedNameCharacter(c)) {
        problem = "A name cannot hold any of \\ / : * ? \" < > |.";
        return false;
      }
    }
    if (name.size() > kMaxName) {
      problem = "The name is too long.";
      return false;
    }
    return true;
  }

  // False keeps the dialog open; true closes it, and chosen_ then tells whether the request holds
  // a choice. Nothing of the choice is written until the existence checks, the replace question
  // and the hook have all let it pass.
  bool Accept() {
    const std::string text = TrimmedBlanks(name_->Text());
    std::string problem;
    // With no name typed, OK opens the folder selected in the list, if there is one.
    if (text.empty()) {
      const int i = entries_->ItemIndex();
      if (i >= 0 && i < static_cast<int>(shown_.size()) && shown_[static_cast<std::size_t>(i)].folder)
        EnterFolder(shown_[static_cast<std::size_t>(i)].name);
      return false;
    }
    std::vector<std::string> paths;
    std::vector<std::string> names;
    const std::string folder = JoinParts(folder_);
    if (multi_ && text.find('"') != std::string::npos) {
      // The text "a.txt" "b.txt", quotes included, splits into an empty item, a.txt, a blank,
      // b.txt and an empty item; trimming leaves the two names. They are taken as names in the
      // folder shown.
      for (const std::string& item : SplitAt(text, '"')) {
        const std::string name = TrimmedBlanks(item);
        if (name.empty()) continue;
        if (!ValidName(name, problem)) return Refuse(problem);
        names.push_back(name);
        paths.push_back(Join(folder, name));
      }
      if (paths.empty()) return false;
    } else {
      std::vector<std::string> parts;
      if (!Resolve(text, parts, problem)) return Refuse(problem);
      const std::string path = JoinParts(parts);
      // A text that names a folder, or the root, moves there and is not a choice. The name field
      // is emptied because its text has done its work.
      if (parts.empty() || DirectoryExists(path)) {
        folder_ = parts;
        name_->SetText({});
        SetProblem({});
        ListFolder();
        Notify(CDN_FOLDERCHANGE);
        return false;
      }
      std::string name = parts.back();
      // "report" with the default "txt" becomes "report.txt"; a name that has a dot anywhere stays
      // as typed.
      if (!request_.lpstrDefExt.empty() && name.find('.') == std::string::npos) {
        name += "." + request_.lpstrDefExt;
        parts.back() = name;
      }
      paths.push_back(JoinParts(parts));
    }
    for (const std::string& path : paths) {
      // At least one character is kept, so the parent of "\a.txt" is "\" and not an empty text.
      // For "\Docs\a.txt" it is "\Docs".
      const std::string parent = path.substr(0, std::max<std::size_t>(1, path.rfind('\\')));
      if ((request_.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !DirectoryExists(parent))
        return Refuse("The folder " + parent + " does not exist.");
      if ((request_.Flags & OFN_FILEMUSTEXIST) && !FileExists(path)) return Refuse(path + " cannot be found.");
    }
    // Asked before CDN_FILEOK, so the hook hears of a file to be replaced only after the user
    // agreed.
    if (save_ && (request_.Flags & OFN_OVERWRITEPROMPT) && FileExists(paths.front()) &&
        !ConfirmReplace(paths.front()))
      return false;
    SetProblem({});
    // The request still holds the proposed name at this point; the hook finds the chosen path in
    // the notice.
    if (Notify(CDN_FILEOK, paths.front()) != 0) return false;

    std::string answer;
    if (paths.size() == 1) {
      answer = paths.front();
      answer.push_back('\0');
    } else {
      // For a.txt and b.txt in "\Docs" with OFN_EXPLORER the answer is "\Docs", "a.txt" and
      // "b.txt", each ended by a zero, and one more zero after the list.
      const char separator = (request_.Flags & OFN_EXPLORER) ? '\0' : ' ';
      answer = folder;
      for (const std::string& n : names) answer += separator + n;
      answer.push_back('\0');
    }
    answer.push_back('\0');
    // The room holds the choice with its one terminating zero.
    if (answer.size() - 1 > request_.nMaxFile) {
      // The dialog closes all the same, but RunFileDialog returns false with this code and
      // lpstrFile keeps its old text. The path "\a.txt" has 6 bytes and so needs room for 7.
      lastError = FNERR_BUFFERTOOSMALL;
      chosen_ = false;
      return true;
    }
    request_.lpstrFile = answer;
    request_.nFilterIndex = static_cast<std::uint32_t>(typeIndex_);
    if (!request_.lpstrDefExt.empty()) {
      // Only the name after the last backslash is looked at, since a folder may have a dot in its
      // name too. The flag is also cleared on a match, because the caller may pass in a request
      // that still has it set.
      if (SameText(ExtensionOf(paths.front().substr(paths.front().rfind('\\') + 1)), request_.lpstrDefExt)) {
        request_.Flags &= ~OFN_EXTENSIONDIFFERENT;
      } else {
        request_.Flags |= OFN_EXTENSIONDIFFERENT;
      }
    }
    chosen_ = true;
    return true;
  }

  // Returns false so that Accept can show the problem and stay open in one statement.
  bool Refuse(const std::string& problem) {
    SetProblem(problem);
    name_->SetFocus();
    return false;
  }

  // Runs a second modal form while the dialog is still being asked whether it may close. Only Yes
  // replaces: closing the question by its box gives another result and counts as No, and No has
  // the focus at the start.
  bool ConfirmReplace(const std::string& path) {
    auto* ask = Create<TForm>(nullptr);
    // Frees the form on every way out, a throw included, after the result has been read.
    struct Free {
      TForm* form;
      ~Free() { form->Free(); }
    } freed{ask};
    ask->SetBorderStyle(bsDialog);
    ask->SetCaption(Caption());
    ask->Position = poScreenCenter;
    ask->SetClientSize(240, 80);
    auto* text = new TLabel(ask);
    text->SetParent(ask);
    text->SetAutoSize(false);
    text->WordWrap = true;
    text->SetBounds(8, 6, 224, 40);
    text->SetCaption(path + " already exists. Replace it?");
    auto button = [&](const char* name, const char* caption, TModalResult result, int left) {
      auto* b = new TButton(ask);
      b->SetName(name);
      b->SetParent(ask);
      b->SetBounds(left, 50, 70, 24);
      b->SetCaption(caption);
      b->ModalResult = result;
      return b;
    };
    button("Yes", "Yes", mrYes, 44);
    ask->SetActiveControl(button("No", "No", mrNo, 126));
    return ask->ShowModal() == mrYes;
  }

  struct Shown {
    std::string name;
    bool folder;
  };

  OPENFILENAME& request_;
  bool save_;
  bool multi_ = false;
  bool chosen_ = false;
  std::vector<TypeEntry> types_;
  int typeIndex_ = 1;
  // The folder shown as its parts from the root; empty means the root.
  std::vector<std::string> folder_;
  std::vector<Shown> shown_;
  TLabel* folderLabel_ = nullptr;
  TButton* up_ = nullptr;
  TListBox* entries_ = nullptr;
  TEdit* name_ = nullptr;
  TComboBox* typeList_ = nullptr;
  TLabel* problem_ = nullptr;
  TButton* help_ = nullptr;
};

bool RunFileDialog(OPENFILENAME* request, bool save) {
  lastError = 0;
  if (!request || request->lStructSize != kRequestSize) {
    lastError = CDERR_STRUCTSIZE;
    return false;
  }
  // find gives the largest value when there is no zero, so the smaller of the two is then the
  // whole length.
  const std::size_t proposed = std::min(request->lpstrFile.size(), request->lpstrFile.find('\0'));
  if (request->nMaxFile == 0 || proposed > request->nMaxFile) {
    lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  FileDialogForm* form = Create<FileDialogForm>(*request, save);
  // The hook gets WM_DESTROY while the form and its window still exist. The result and Chosen are
  // read in the return statement, before this runs.
  struct Free {
    FileDialogForm* form;
    ~Free() {
      form->TellHook(WM_DESTROY, 0, 0);
      form->Free();
    }
  } freed{form};
  const TModalResult result = form->ShowModal();
  return result == mrOk && form->Chosen();
}

}  // namespace

bool GetOpenFileName(OPENFILENAME* request) { return RunFileDialog(request, false); }

bool GetSaveFileName(OPENFILENAME* request) { return RunFileDialog(request, true); }

std::uint32_t CommDlgExtendedError() { return lastError; }

}  // namespace platform
