#pragma once
// Window message numbers: the standard ones the program handles, the private ones of the
// main window, and numbers registered by name.
#include <string_view>

#include "platform/win/Handles.h"

namespace platform {

// Standard messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_PRINTCLIENT = 0x0318;

// Input ranges, for peeking or flushing a whole class of input at once.
constexpr UINT WM_NCMOUSEFIRST = 0x00A0;
constexpr UINT WM_NCMOUSELAST = 0x00A9;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSELAST = 0x020D;

// WM_SYSCOMMAND command: close the window (compare after masking wParam with 0xFFF0).
constexpr WPARAM SC_CLOSE = 0xF060;

// Private messages start here.
constexpr UINT WM_USER = 1024;

// The main window's messages. Most are relayed unchanged to every pane after the main
// window's own handling.
constexpr UINT WM_MEASUREMENT_RESET = WM_USER + 100;  // current measurement emptied or replaced (wParam 1)
constexpr UINT WM_QUERY_SHOWS_ITEM = WM_USER + 106;  // does a pane show the item in lParam; 1 = yes
constexpr UINT WM_USER_LEVEL_CHANGED = WM_USER + 109;  // user level changed: bottom bar laid out again
constexpr UINT WM_ITEM_CHANGED = WM_USER + 112;  // an item (lParam) changed or was deleted
constexpr UINT WM_SCAN_POSITION = WM_USER + 113;  // scan position moved (lParam record); wParam 0 = scanning stopped
constexpr UINT WM_DEFERRED_COMMAND = WM_USER + 115;  // show a new item; lParam a TWaitRec, freed by the receiver
constexpr UINT WM_TABLE_DATA_CHANGED = WM_USER + 117;  // a table's (lParam) data changed
constexpr UINT WM_PANE_CLOSE_REQUEST = WM_USER + 118;  // a pane asked to be closed (wParam its handle); ignored
constexpr UINT WM_MEASUREMENT_ROWS = WM_USER + 119;  // rows changed: wParam 1 set, 2 deleted, 3 inserted; lParam (first, count)
constexpr UINT WM_STARTUP_CONTINUE = WM_USER + 130;  // posted to itself at the end of creation: finish start-up
constexpr UINT WM_FORMULA_LANGUAGE_CHANGED = WM_USER + 132;  // formula keyword language or options changed; lParam the old texts
constexpr UINT WM_QUERY_CONNECTION_CHANGE = WM_USER + 134;  // may the connection at a position change; 1 allows, 0 refuses
constexpr UINT WM_RUN_STARTED = WM_USER + 135;  // a measurement run started
constexpr UINT WM_RUN_ENDED = WM_USER + 136;  // a run ended; wParam 1 when stopped by request
constexpr UINT WM_CHANNEL_MOVED = WM_USER + 138;  // a channel moved from position wParam to the low word of lParam
constexpr UINT WM_SENSOR_CHANGED = WM_USER + 140;  // the sensor at position wParam changed; lParam change flags
constexpr UINT WM_CHANNEL_MOVES_DONE = WM_USER + 141;  // batch of channel moves begins (wParam 1) or ends (0)
constexpr UINT WM_MEASUREMENT_OPTIONS_CHANGED = WM_USER + 144;  // measurement options changed; wParam 1 kind or rate, 0 duration
constexpr UINT WM_EARLIER_RUNS_CHANGED = WM_USER + 145;  // an earlier run inserted (0x100), deleted (0x200) or all removed (0x300)
constexpr UINT WM_TABLE_COLUMNS_CHANGED = WM_USER + 152;  // a table's (lParam) columns changed
constexpr UINT WM_ERASE_ALL_VALUES = WM_USER + 162;  // erase all values without asking; not relayed
constexpr UINT WM_GRID_STOP_REDRAW = WM_USER + 167;  // the table grid stops drawing
constexpr UINT WM_GRID_RESUME_REDRAW = WM_USER + 168;  // the table grid draws again
constexpr UINT WM_ZOOM_OUT_CHANNEL = WM_USER + 178;  // diagrams showing a channel zoom out on it
constexpr UINT WM_ANGLE_UNIT_CHANGED = WM_USER + 179;  // angle unit changed: formula columns recomputed; not relayed
constexpr UINT WM_DEFERRED_METHOD = WM_USER + 182;  // a deferred call to the receiving window (PostCall)
constexpr UINT WM_PANE_DESTROYING = WM_USER + 185;  // the pane in lParam is being destroyed; not relayed
constexpr UINT WM_NAMED_CHANNEL_CHANGED = WM_USER + 190;  // a named channel (number wParam, name at lParam) changed
constexpr UINT WM_RESERVED_191 = WM_USER + 191;  // nothing sends it; ignored
constexpr UINT WM_RESERVED_193 = WM_USER + 193;  // nothing sends it; relayed to the panes
constexpr UINT WM_DEFINITION_DIALOG_NOTICE = WM_USER + 199;  // from the table and diagram definition dialogs; relayed
constexpr UINT WM_RECONNECT_SOURCES = WM_USER + 200;  // options changed: tables reconnect to their sources
constexpr UINT WM_KEYWORD_LANGUAGE_CHANGING = WM_USER + 206;  // keyword language about to switch; lParam the new texts
constexpr UINT WM_TRIGGER_CHANGED = WM_USER + 207;  // the trigger position (wParam) changed
constexpr UINT WM_RESERVED_212 = WM_USER + 212;  // nothing sends it; relayed to the panes
constexpr UINT WM_RESERVED_213 = WM_USER + 213;  // nothing sends it; relayed to the panes
constexpr UINT WM_NAMED_CHANNEL_REMOVED = WM_USER + 214;  // the named channel (name at lParam) is removed
constexpr UINT WM_RESERVED_217 = WM_USER + 217;  // nothing sends it; relayed to the panes
constexpr UINT WM_EXPECTED_POINTS_CHANGED = WM_USER + 222;  // the expected point count changed

// Registered message numbers lie in this range.
constexpr UINT REGISTERED_MESSAGE_FIRST = 0xC000;
constexpr UINT REGISTERED_MESSAGE_LAST = 0xFFFF;

// The number of a message known by name: the same for the same name (ASCII letters
// compared without case) for the life of the process, distinct for distinct names.
// 0 for an empty name or when the range is used up. Thread-safe.
UINT RegisterWindowMessage(std::string_view name);

}  // namespace platform
