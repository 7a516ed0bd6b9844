/*
 * Shows local HTML and text pages in a window of its own class, using a QTextBrowser that reads
 * nothing but device files. A navigate message reaches the view through the window procedure;
 * links and page resources go through HtmlLinkTarget, which turns them into a device path or an
 * empty string, and then through ReadableFile, which refuses empty, absent and oversized files.
 * The current page's path is the base for relative links, so it has to be set before the text that
 * refers to them.
 */
#include "platform/html/HtmlView.h"

#include <QImage>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <vector>

#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "platform/win/qt/ScreenWindows.h"

namespace platform {

namespace {

// While set, CreateHtmlViewer returns 0 before it registers the class or makes a window.
bool creationFails = false;

// Only the text is lowered, and only for ASCII letters, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A scheme of two or more characters before a ":" ("http:", "mailto:").
bool HasOtherScheme(std::string_view link) {
  const size_t colon = link.find(':');
  // Fewer than two characters before the colon don't count as a scheme, so "C:" is treated as part
  // of a path.
  if (colon == std::string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = link[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The first character must be a letter; digits, "+", "-" and "." may follow. A space or slash
    // before the colon means it is no scheme.
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

// The parts joined to a device path; empty for the root.
std::string JoinParts(const std::vector<std::string>& parts) {
  // Each part gets a leading backslash: "Docs" and "a.htm" give "\Docs\a.htm".
  std::string path;
  for (const std::string& part : parts) path += "\\" + part;
  return path;
}

// The device path of a local file the viewer may read: the file exists and is not too large.
std::optional<std::string> ReadableFile(const std::string& path, std::string& bytes) {
  try {
    // An empty path is how a refused link arrives from HtmlLinkTarget, so it simply counts as no
    // file.
    if (path.empty() || !FileExists(path)) return std::nullopt;
    const std::int64_t size = GetFileSize(path);
    // The size is tested before anything is read. The negative case comes first because the cast
    // would turn it into a huge number.
    if (size < 0 || static_cast<std::uint64_t>(size) > HtmlViewerFileLimit) return std::nullopt;
    if (!ReadWholeFile(path, bytes, HtmlViewerFileLimit)) return std::nullopt;
    return path;
  } catch (const std::exception&) {
    // Errors become "no file" here, because the callers run inside Qt event handling, which
    // exceptions must not pass through.
    return std::nullopt;
  }
}

// "\Docs\a.htm" gives "\Docs" and "\a.htm" gives an empty string, which stands for the root:
// adding "\" and a link name still makes a proper path.
std::string FolderOfDevicePath(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

QString DecodedText(const QByteArray& bytes, bool html) {
  std::optional<QStringConverter::Encoding> encoding =
      html ? QStringConverter::encodingForHtml(bytes) : QStringConverter::encodingForData(bytes);
  // Plain text without a byte-order mark is tried as UTF-8 first.
  if (!html && !encoding) encoding = QStringConverter::Utf8;
  if (encoding) {
    QStringDecoder decoder(*encoding);
    // decode() returns a lazy object, and the conversion runs when it is assigned to a QString.
    // Declared as auto, hasError() would be asked before anything was decoded.
    QString text = decoder.decode(bytes);
    if (!decoder.hasError()) return text;
  }
  // Latin-1 gives every byte a character, so this can't fail: a lone E9 byte, invalid as UTF-8,
  // becomes "é".
  return QString::fromLatin1(bytes);
}

bool IsHtmlName(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  // The extension is matched by its beginning, so "htm" also covers "html", in any case. A name
  // without a dot has an empty extension and is not HTML.
  const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  return StartsWithNoCase(ext, "htm") || StartsWithNoCase(ext, "xhtml");
}

// The text of a page's URL as HtmlLinkTarget reads it.
std::string LinkText(const QUrl& url) {
  // Percent codes are decoded because device file names hold the plain characters:
  // "my%20page.htm#top" becomes "my page.htm". The query and fragment are left out, and Follow
  // passes the fragment on separately.
  QString text;
  if (!url.scheme().isEmpty()) {
    text = url.scheme() + ':';
    if (!url.host().isEmpty()) text += "//" + url.host();
  }
  text += url.path(QUrl::FullyDecoded);
  return text.toStdString();
}

// What the viewer window shows. Every resource comes through loadResource; a refused one is
// answered with an empty value, never left to the document, which would read host files itself.
class PageView final : public QTextBrowser {
public:
  explicit PageView(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    // Stops QTextBrowser from loading a clicked link itself. It still emits anchorClicked, and
    // Follow decides what happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Follow(url); });
  }

  const std::string& Page() const { return page_; }

  // Loads a local page; false (and the text shown) when the target names none.
  bool Navigate(const QString& target) {
    const std::string text = target.toStdString();
    std::string path;
    if (StartsWithNoCase(text, "file://")) {
      const std::string rest = text.substr(7);
      if (!HasOtherScheme(rest)) {
        try {
          path = JoinParts(DevicePathParts(rest));
        } catch (const std::exception&) {
          path.clear();
        }
      }
    }
    if (Load(path, QString())) return true;
    // Without this, links would still be resolved against the folder of the previous page.
    page_.clear();
    setPlainText(StartsWithNoCase(text, "file://") ? target.mid(7) : target);
    return false;
  }

protected:
  QVariant loadResource(int type, const QUrl& name) override {
    std::string bytes;
    const auto file = ReadableFile(HtmlLinkTarget(FolderOfDevicePath(page_), LinkText(name)), bytes);
    const QByteArray data = file ? QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) : QByteArray();
    switch (type) {
      case QTextDocument::ImageResource: {
        QImage image;
        if (file) image.loadFromData(data);
        if (image.isNull()) {
          // A single transparent pixel stands in for a picture that is refused or can't be
          // decoded, so that the document receives a valid image.
          image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
          image.fill(Qt::transparent);
        }
        return image;
      }
      case QTextDocument::StyleSheetResource:
      case QTextDocument::HtmlResource:
        return DecodedText(data, type == QTextDocument::HtmlResource);
      default:
        return data;
    }
  }

private:
  bool Load(const std::string& path, const QString& fragment) {
    std::string bytes;
    // The file is read before any state changes, so a failed load keeps the old page and its path.
    if (!ReadableFile(path, bytes)) return false;
    // Must come before setHtml, which can ask loadResource for style sheets while parsing; they
    // are looked up relative to this path.
    page_ = path;
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const bool html = IsHtmlName(path);
    const QString text = DecodedText(data, html);
    // A file without an HTML name is still shown as rich text when its content looks like markup.
    if (html || Qt::mightBeRichText(text)) {
      setHtml(text);
    } else {
      setPlainText(text);
    }
    if (!fragment.isEmpty()) scrollToAnchor(fragment);
    return true;
  }

  void Follow(const QUrl& url) {
    // A link such as "#top" has neither scheme nor path and only scrolls within the current page,
    // without reloading it.
    if (url.scheme().isEmpty() && url.path().isEmpty()) {
      if (url.hasFragment()) scrollToAnchor(url.fragment());
      return;
    }
    // A link that names no readable local file leaves the page as it is.
    Load(HtmlLinkTarget(FolderOfDevicePath(page_), LinkText(url)), url.fragment());
  }

  std::string page_;
};

// The class window's own widget: a child's widget, or the one in a frame's client area.
QWidget* ClassArea(HWND hwnd) {
  QWidget* widget = WindowWidget(hwnd);
  // For a frame the class widget is the direct child of its client area. A null widget fails the
  // cast and is returned as null.
  if (auto* frame = dynamic_cast<Frame*>(widget))
    widget = frame->Client()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return widget;
}

PageView* ViewOf(HWND hwnd) {
  QWidget* widget = ClassArea(hwnd);
  return widget ? widget->findChild<PageView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Navigation answers 1 when a file was loaded and 0 when there is no view or the target was only
// shown as text. The target in lParam is a zero-terminated UTF-16 string, and null counts as
// empty.
LRESULT ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case HVM_SETUP_FIRST:
    case HVM_SETUP_SECOND:
      return 0;
    case HVM_NAVIGATE: {
      PageView* view = ViewOf(hwnd);
      if (!view) return 0;
      const auto* target = reinterpret_cast<const char16_t*>(lParam);
      return view->Navigate(target ? QString::fromUtf16(target) : QString()) ? 1 : 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void RegisterViewerClass() {
  WNDCLASS existing;
  if (GetClassInfo(HtmlViewerClassName, existing)) {
    // This runs for each new viewer, so a class already bound to this procedure is kept. One of
    // the same name with another procedure is replaced.
    if (existing.lpfnWndProc == &ViewerProc) return;
    UnregisterClass(HtmlViewerClassName);
  }
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = &ViewerProc;
  windowClass.lpszClassName = std::string(HtmlViewerClassName);
  RegisterClass(windowClass);
}

}  // namespace

HWND CreateHtmlViewer(std::uint32_t exStyle, std::uint32_t style, int x, int y, int width, int height, HWND parent) {
  if (creationFails) return 0;
  RegisterViewerClass();
  const HWND hwnd = CreateWindowEx(exStyle, HtmlViewerClassName, "", style, x, y, width, height, parent);
  QWidget* client = ClassArea(hwnd);
  // Without a widget to hold the view, the window is destroyed again, so the caller gets either a
  // complete viewer or 0.
  if (!client) {
    if (hwnd) DestroyWindow(hwnd);
    return 0;
  }
  // The layout and the view have the client as parent, so Qt deletes them with it.
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PageView(client));
  return hwnd;
}

std::string HtmlViewerPage(HWND viewer) {
  PageView* view = ViewOf(viewer);
  return view ? view->Page() : std::string();
}

QTextBrowser* HtmlViewerBrowser(HWND viewer) { return ViewOf(viewer); }

std::string HtmlLinkTarget(std::string_view pageFolder, std::string_view link) {
  std::string path;
  // "file:" is tested first because it would also pass as a scheme and be refused by the next
  // branch.
  if (StartsWithNoCase(link, "file:")) {
    path = std::string(link.substr(5));
  } else if (HasOtherScheme(link)) {
    return {};
  } else if (!link.empty() && (link.front() == '/' || link.front() == '\\')) {
    path = std::string(link);
  } else {
    // A relative link is put below the page's folder: "\Docs" and "b.htm" give "\Docs\b.htm".
    path = std::string(pageFolder) + "\\" + std::string(link);
  }
  try {
    return JoinParts(DevicePathParts(path));
  } catch (const std::exception&) {
    // A path that can't be split into device parts ends like a foreign scheme, as an empty target
    // that ReadableFile refuses.
    return {};
  }
}

void SetHtmlViewerCreationFails(bool fails) { creationFails = fails; }

void ResetHtmlState() { creationFails = false; }

}  // namespace platform
