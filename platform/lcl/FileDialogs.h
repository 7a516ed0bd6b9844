#pragma once
// The system's open and save dialogs, in a compact form for the 320 x 240 screen, over device
// paths: the entries of one folder (folders first, then the files that match the chosen type's
// patterns), a folder-up button, the list of types, a name field and the caption bar's OK and
// close boxes. A request describes what to show and receives the choice.
//
// Of the request's flags the dialog honours OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST,
// OFN_OVERWRITEPROMPT, OFN_ALLOWMULTISELECT and OFN_SHOWHELP; OFN_EXTENSIONDIFFERENT is set on
// the way back when a default extension is given; the other flags come back as they went in,
// and a template is not used.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/Handles.h"
#include "platform/win/Messages.h"

namespace platform {

constexpr std::uint32_t OFN_READONLY = 0x1;
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
constexpr std::uint32_t OFN_NOCHANGEDIR = 0x8;
constexpr std::uint32_t OFN_SHOWHELP = 0x10;
constexpr std::uint32_t OFN_ENABLEHOOK = 0x20;
constexpr std::uint32_t OFN_ENABLETEMPLATE = 0x40;
constexpr std::uint32_t OFN_NOVALIDATE = 0x100;
constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::uint32_t OFN_EXTENSIONDIFFERENT = 0x400;
constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
constexpr std::uint32_t OFN_CREATEPROMPT = 0x2000;
constexpr std::uint32_t OFN_SHAREAWARE = 0x4000;
constexpr std::uint32_t OFN_NOREADONLYRETURN = 0x8000;
constexpr std::uint32_t OFN_NOTESTFILECREATE = 0x10000;
constexpr std::uint32_t OFN_NONETWORKBUTTON = 0x20000;
constexpr std::uint32_t OFN_NOLONGNAMES = 0x40000;
constexpr std::uint32_t OFN_EXPLORER = 0x80000;
constexpr std::uint32_t OFN_NODEREFERENCELINKS = 0x100000;

// Why a dialog call failed (CommDlgExtendedError); 0 after a cancel.
constexpr std::uint32_t CDERR_STRUCTSIZE = 0x0001;
constexpr std::uint32_t CDERR_INITIALIZATION = 0x0002;
constexpr std::uint32_t FNERR_INVALIDFILENAME = 0x3002;
constexpr std::uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

// What the dialog tells the hook: WM_INITDIALOG (lParam the request) when it opens, WM_NOTIFY
// with an OFNOTIFY for the changes below, the registered message HELPMSGSTRING when its Help
// button is tapped, WM_DESTROY when it goes.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr std::string_view HELPMSGSTRING = "commdlg_help";
constexpr UINT CDN_INITDONE = static_cast<UINT>(-601);
constexpr UINT CDN_SELCHANGE = static_cast<UINT>(-602);
constexpr UINT CDN_FOLDERCHANGE = static_cast<UINT>(-603);
constexpr UINT CDN_HELP = static_cast<UINT>(-605);
// The user chose: a hook answer other than 0 keeps the dialog open.
constexpr UINT CDN_FILEOK = static_cast<UINT>(-606);
constexpr UINT CDN_TYPECHANGE = static_cast<UINT>(-607);

// What the hook may ask the dialog's window: wParam the room of the buffer at lParam (char*),
// in bytes with the terminating zero. The answer is the length of the whole text plus 1 (what
// did not fit is cut off), or -1 when there is nothing to give.
constexpr UINT CDM_GETSPEC = WM_USER + 100;        // the name field's text
constexpr UINT CDM_GETFILEPATH = WM_USER + 101;    // the path the name field names
constexpr UINT CDM_GETFOLDERPATH = WM_USER + 102;  // the folder shown

struct OPENFILENAME;

// Called on the dialog's messages with the dialog's window.
using LPOFNHOOKPROC = std::function<LRESULT(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)>;

// Texts are UTF-8 device paths; lists are items each ended by a zero byte, the list by a
// second one.
struct OPENFILENAME {
  std::uint32_t lStructSize = 0;  // 76
  HWND hwndOwner = 0;
  // Pairs of a description and its patterns ("*.qxa;*.qxr"); the list ends with two zeros.
  std::string lpstrFilter;
  // 1-based; the type shown and, on the way back, the type chosen. 0 or too large: the first.
  std::uint32_t nFilterIndex = 0;
  // The name proposed (a bare name, or a path whose folder is then shown first) and, on the
  // way back, the choice: one path, or with multi-select of several files the folder and then
  // each name (each ended by a zero, or separated by blanks without OFN_EXPLORER).
  std::string lpstrFile;
  // The room for the choice, in bytes with its end; a choice that needs more fails.
  std::uint32_t nMaxFile = 0;
  // The folder shown first; empty or missing: the current folder.
  std::string lpstrInitialDir;
  // The caption; empty: "Open" or "Save As".
  std::string lpstrTitle;
  std::uint32_t Flags = 0;
  // Added to a chosen name without an extension ("qxa", without the dot).
  std::string lpstrDefExt;
  std::string lpTemplateName;
  LPOFNHOOKPROC lpfnHook;
};

struct NMHDR {
  HWND hwndFrom = 0;
  std::uintptr_t idFrom = 0;
  UINT code = 0;
};

struct OFNOTIFY {
  NMHDR hdr;
  OPENFILENAME* lpOFN = nullptr;
  const char* pszFile = nullptr;
};

// Runs the dialog modally: true when the user chose, false when cancelled or failed.
bool GetOpenFileName(OPENFILENAME* request);
bool GetSaveFileName(OPENFILENAME* request);
// Why the last call failed; 0 after a choice or a cancel.
std::uint32_t CommDlgExtendedError();

}  // namespace platform
