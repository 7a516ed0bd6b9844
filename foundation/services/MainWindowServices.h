#pragma once
// What the model layers need of the main window: its handle, which receives every notice
// they send or post, the program's message box, the status line, the run flags, the input
// state and the message pump. The shell installs its services when the main window exists;
// until then each service answers as if nothing were there.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Handles.h"
#include "platform/rtl/Object.h"


platform::HWND MainWindowHandle();
void SetMainWindowHandle(platform::HWND Handle);

// The flags and answers of the platform's message box that the model layers use.
namespace MessageBoxFlags {
constexpr uint32_t OkCancel = 0x01;
constexpr uint32_t Stop = 0x10;
constexpr uint32_t Exclamation = 0x30;
constexpr uint32_t Information = 0x40;
}  // namespace MessageBoxFlags
// Modal results of message boxes and dialogs.
namespace ModalResult {
constexpr int32_t Ok = 1;
constexpr int32_t Cancel = 2;
}  // namespace ModalResult

// What the main window knows of a data source: its default name and unit text, its range (NaN
// when unknown) and its decimals (-1 when unknown).
struct TChannelInfo {
  double Minimum = std::numeric_limits<double>::quiet_NaN();
  double Maximum = std::numeric_limits<double>::quiet_NaN();
  int32_t Decimals = -1;
  std::string Name;
  std::string UnitText;
};

// A dialog that the model layers show modally; the subsystem that owns it derives from this.
class TModalDialog : public TObject {
public:
  // Shows the dialog and answers its modal result (ModalResult::Ok when accepted).
  virtual int32_t ShowModal() = 0;
};

// Everything the shell provides to the layers below it, one member per service. The shell
// installs the record once, the test harness once per test; an empty member is a service that
// is not there, and the function that calls it (below, or beside the layer that uses it) answers
// as its comment says. A new service is one member here and one function that calls it.
struct TShellServices {
  // MessageBox
  std::function<int(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags)>
      MessageBox;
  // ShowMessage
  std::function<void(const std::string& Text)> ShowMessage;
  // SetStatusText
  std::function<void(const std::string& Text)> StatusText;
  // RememberChanges
  std::function<void(bool Begin)> RememberChanges;
  // AsyncKeyDown, PrimaryMouseButtonDown
  std::function<bool(int VirtualKey)> KeyState;
  std::function<bool()> PrimaryButton;
  // ProcessMessages: the event loop's turn after our queue.
  std::function<void()> EventLoop;
  // FlushInputMessages (data/measurement/UserBreak.h): drops the input that waits in the event
  // loop, after our queue's.
  std::function<void()> FlushInput;
  // ChannelInfo, ChannelInfoOf
  std::function<TChannelInfo(uint8_t Kind, uint16_t Number, const std::string& SourceName)> ChannelInfo;
  // ChannelObject
  std::function<TObject*(uint8_t Position)> ChannelObject;
  // ChannelIndexByName
  std::function<int32_t(const std::string& Name)> ChannelIndexByName;
  // SetScreenCursor
  std::function<void(int32_t Cursor)> ScreenCursor;
  // SetCurrentFolder
  std::function<void(const std::string& Folder)> CurrentFolder;
  // ShowSplash, and CloseSplash (also called by ExecuteDialog).
  std::function<void()> ShowSplash;
  std::function<void()> CloseSplash;
  // The driver-notice handler that the driver binding hands to every driver it initialises: a
  // plain C function, since drivers call it (interface/driver/Board.h, DriverMessageHandler).
  int16_t (*DriverMessage)(int16_t Code, int16_t Kind, uint16_t Flags, void* Data) = nullptr;

  // What the box window needs of the main window (interface/boxwindow/).
  // MainClientWidth, MainClientHeight
  std::function<int32_t()> ClientWidth;
  std::function<int32_t()> ClientHeight;
  // TopBarHeight, BottomBarHeight
  std::function<int32_t()> TopBarHeight;
  std::function<int32_t()> BottomBarHeight;
  // TimeChannelSensor
  std::function<TObject*()> TimeChannelSensor;
  // BeginChannelChange (the positions whose sensors change), EndChannelChange (none)
  std::function<void(bool Begin, const std::vector<int32_t>& Positions)> ChannelChange;
  // SetBoxWindowBusy
  std::function<void(bool Busy)> BoxWindowBusy;
};

// Replaces the installed services whole; an empty record removes them all.
void InstallShellServices(TShellServices Services);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TShellServices> ShellServices();

// The program's message box, with the flags and answers of the platform's message box (flags 0:
// no icon, an OK button; answer 1: OK). Answers 0 when no box can be shown (before the shell
// has installed its services).
int MessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags);

// The program's message box with the application title as caption and one OK button; returns
// when the user closes it. Shows nothing before the shell has installed its services.
void ShowMessage(const std::string& Text);

// Shows Text in the status label of the main window's bottom bar; an empty text hides the
// label. Nothing happens before the shell has installed its services.
void SetStatusText(const std::string& Text);

// Nesting of the table-changed notices: a begin at depth 0 starts collecting them, the matching
// end hands each collected table once to the panes. Nothing happens before the shell has
// installed its services.
void RememberChanges(bool Begin);

// The channel number of a channel's display name: 0 for the time channel, the box window's
// position of a sensor channel; -1 when there is none, and before the main window has installed
// its services.
int32_t ChannelIndexByName(const std::string& Name);

// Whether a key (virtual key code) is down at this moment, and whether the primary stylus or
// mouse button is down, swapped buttons honoured. Both answer false until the shell's input
// layer is installed.
bool AsyncKeyDown(int VirtualKey);
bool PrimaryMouseButtonDown();

// Whether a tap stops a quick run: never.
bool StopOnClick();

// One turn of the application's message handling: one pass over our queue (what was queued when
// it began; a handler's exception goes to the window system's exception handler), then the
// event loop gets its turn (none installed: only our queue).
void ProcessMessages();

// The source by its kind, number and name. Before the shell has installed its services nothing
// is known: the answer is the unknown record above with empty texts.
TChannelInfo ChannelInfo(uint8_t Kind, uint16_t Number, const std::string& SourceName);
// The same for a source kind and number.
TChannelInfo ChannelInfoOf(uint16_t Number, uint8_t Kind);

// The sensor or actuator object at a connector position (position 0: the built-in time channel);
// nil when the position is empty, when there is no interface, and before the shell has installed
// its services.
TObject* ChannelObject(uint8_t Position);

// Called at the end of every resolution of the links between tables; the main window does
// nothing with it.
void ColumnLinksResolved(TObject* Collection);

// The screen cursor (-11 the hourglass). Nothing happens before the shell has installed its
// services.
void SetScreenCursor(int32_t Cursor);

// The folder a file dialog shows while the user browses, handed to the main window, which makes
// it the project folder while no activity is open. Nothing happens before the shell has
// installed its services.
void SetCurrentFolder(const std::string& Folder);

// Closes the start-up splash, shows the dialog modally, frees it and answers its modal result; a
// nil dialog answers ModalResult::Cancel.
int32_t ExecuteDialog(std::unique_ptr<TModalDialog> Dialog);

// The start picture in its own topmost window, and closing it again (harmless when it is not
// shown). Nothing happens before the shell has installed its services.
void ShowSplash();
void CloseSplash();

// The main window's client size; 320 x 240 before the shell has installed its services.
int32_t MainClientWidth();
int32_t MainClientHeight();
// The heights of its top and bottom bars; 0 before the shell has installed its services.
int32_t TopBarHeight();
int32_t BottomBarHeight();
// The time channel's sensor object (position 0); nil before the shell has installed its services.
TObject* TimeChannelSensor();
// The channels of box positions are about to change, and the change is over. Nothing happens
// before the shell has installed its services.
void BeginChannelChange(const std::vector<int32_t>& Positions);
void EndChannelChange();
// Marks the box window busy while it frees a window. Nothing happens before the shell has
// installed its services.
void SetBoxWindowBusy(bool Busy);
