#pragma once
// The HTML viewer window, class "DISPLAYCLASS": a child window showing local pages of the device
// in a text browser. It reads only files under the device root, named by a "file://" target that
// holds a device path; the links and pictures of a page are followed only to such files. It runs
// no scripts, opens no network connection and starts no program: a target of any other kind is
// shown as its own plain text.
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/Handles.h"
#include "platform/win/Messages.h"

class QTextBrowser;

namespace platform {

inline constexpr std::string_view HtmlViewerClassName = "DISPLAYCLASS";

// The viewer's two set-up requests: accepted, they change nothing here.
constexpr UINT HVM_SETUP_FIRST = WM_USER + 115;
constexpr UINT HVM_SETUP_SECOND = WM_USER + 116;
// Navigates: lParam a null-terminated UTF-16 target (const char16_t*); 0 is an empty target.
// Answers 1 when a local page was loaded, else 0 (the target is then shown as plain text).
constexpr UINT HVM_NAVIGATE = WM_USER + 120;

// The largest page, style sheet or picture the viewer reads, in bytes.
constexpr std::size_t HtmlViewerFileLimit = 8u << 20;

// A viewer window as CreateWindowEx makes one of the class (registered at the first call);
// 0 when it cannot be made.
HWND CreateHtmlViewer(std::uint32_t exStyle, std::uint32_t style, int x, int y, int width, int height, HWND parent);

// The device path of the page shown ("\DataFlash\a.htm"); empty when it shows a plain text or
// nothing, and for a window that is no viewer.
std::string HtmlViewerPage(HWND viewer);
// The browser that shows the pages; nullptr for a window that is no viewer.
QTextBrowser* HtmlViewerBrowser(HWND viewer);

// The device path a link or picture of a page names (its text without the fragment, escapes
// decoded): a relative one from the page's folder, a "file:" one or one with a leading "/" or
// "\" from the root. Empty for any other scheme and for a path that leaves the device root or
// cannot be named there.
std::string HtmlLinkTarget(std::string_view pageFolder, std::string_view link);

// Test hook: while set, viewers cannot be created.
void SetHtmlViewerCreationFails(bool fails);
// The hook off again.
void ResetHtmlState();

}  // namespace platform
