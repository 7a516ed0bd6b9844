/*
 * Shows the activity's interface as tiles, one per position group, and turns what the box window
 * reports about each position into a message, a title or live value lines. A check gathers those
 * facts, CheckTile judges them, and the tile keeps the verdict for Paint, which adds the current
 * values and records where each line landed so that a press can be traced back to a position. The
 * pane combines the tiles' verdicts for the run button and shares its shown-position flags with
 * them. Box and sensor windows can vanish between calls, so they are looked up anew, also after a
 * dialog or a message has run.
 */
#include "measure_ui/sensors/SensorQuad.h"

#include <QTimer>

#include <algorithm>

#include "document/activity/ScreenDivision.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "measure_ui/sensors/SensorDialogs.h"
#include "platform/ce/Clock.h"
#include "platform/lcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/panes/PaneHost.h"

namespace {

constexpr int32_t kTitleHeight = 15;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 18;
// A fixed reference height handed to NotAvailableFontHeight; it is not measured from the display.
constexpr int32_t kScreenHeight = 240;
constexpr TColor kWhite = 0xFFFFFF;

// The run in progress, a measurement through the interface or a clock-only run.
bool RunInProgress() { return RunActive() || InterfaceStarted() || ClockRunning(); }

// The sensor window with a description at P; nil when none.
tactuatorwindow* DescribedWindow(const TBoxWindow* Box, int32_t P) {
  tactuatorwindow* w = Box ? Box->WindowAt(P) : nullptr;
  return w && w->GetDescription() ? w : nullptr;
}

// The words of Text in lines no wider than Width (a longer word stands alone); CR LF breaks too.
std::vector<std::string> WrappedLines(TCanvas& Canvas, const std::string& Text, int32_t Width) {
  // Fills lines greedily, word by word. "No sensor\r\nfound" in a wide tile: the CR places
  // "sensor" behind "No", the LF finds no pending word and closes the line "No sensor", and
  // "found" is placed after the loop.
  std::vector<std::string> lines;
  std::string line;
  std::string word;
  const auto place = [&] {
    // Nothing is pending after a second space or at the LF of a CR LF pair; going on would append
    // a stray space to the line.
    if (word.empty()) return;
    const std::string longer = line.empty() ? word : line + " " + word;
    // An empty line takes its first word whatever its width; without that test an overlong word
    // would push an empty line ahead of itself.
    if (!line.empty() && Canvas.TextWidth(longer) > Width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    word.clear();
  };
  for (char c : Text) {
    if (c == ' ' || c == '\r' || c == '\n') {
      place();
      if (c == '\n') {
        // Pushed even when empty, so two line feeds in a row keep a blank line. A line feed at the
        // very end adds none, because the remainder is pushed only when it has text.
        lines.push_back(line);
        line.clear();
      }
    } else {
      word += c;
    }
  }
  place();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// ---- touch pop-up ---------------------------------------------------------------------------

TTouchPopup::TTouchPopup() = default;
// Defined here, where QTimer is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete the timer.
TTouchPopup::~TTouchPopup() = default;

// Starts the long-press countdown, which Released cuts short. The timer is made at the first left
// press and reused afterwards, so a control that is never pressed has none.
void TTouchPopup::Pressed(TControl& Control, TMouseButton Button, int X, int Y) {
  if (Button != mbLeft || !Open) return;
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
  }
  // Drops the connection of the previous press. Connections add up, so otherwise one timeout would
  // open the menu once for each earlier press, at the old places.
  timer_->disconnect();
  const TPoint at = Control.ClientToScreen(TPoint{X, Y});
  // The menu opens where the press began, since the screen point is captured now. Holding Control
  // by reference works because the pop-up that owns the timer is a member of that same control and
  // takes the timer with it.
  QObject::connect(timer_.get(), &QTimer::timeout, [this, &Control, at] {
    if (Open) Open(Control, at);
  });
  timer_->start(TKestoGeneralPanel::LongPressMilliseconds);
}

// A release before the timeout cancels the long press; after it, stopping the timer changes
// nothing. The right button opens the menu here, on release, without any wait.
void TTouchPopup::Released(TControl& Control, TMouseButton Button, int X, int Y) {
  if (timer_) timer_->stop();
  if (Button == mbRight && Open) Open(Control, Control.ClientToScreen(TPoint{X, Y}));
}

// ---- tile -----------------------------------------------------------------------------------

TSensorWindow::TSensorWindow(TSensorQuad* AOwner, int32_t AIndex, std::vector<int32_t> AGroup, TColor AValueColor,
                             TColor ATitleColor, TColor ATitleTextColor, TBoxWindow*)
    : TTouchControl(AOwner),
      Index(AIndex),
      Group(std::move(AGroup)),
      ValueColor(AValueColor),
      TitleColor(ATitleColor),
      TitleTextColor(ATitleTextColor),
      pane_(AOwner),
      buffer_(std::make_unique<TBitmap>()) {
  SetName("SensorWindow" + std::to_string(AIndex));
  SetParent(AOwner);
  SetColor(kWhite);
  BevelOuter = bvNone;
  BevelInner = bvNone;
  BevelWidth = 0;
  ActionButton = new TButton(this);
  ActionButton->SetParent(this);
  ActionButton->SetBounds(0, 0, kButtonWidth, kButtonHeight);
  ActionButton->SetVisible(false);
  ActionButton->OnClick = [this](TObject*) { ActionButtonClick(); };
  MessageLabel = new TmyLabel(this);
  MessageLabel->SetParent(this);
  MessageLabel->SetAutoSize(false);
  MessageLabel->WordWrap = true;
  MessageLabel->Font()->Assign(*AOwner->Font());
  MessageLabel->SetBounds(2, 20, std::max(1, ClientWidth() - 4), std::max(1, ClientHeight() - 20));
  MessageLabel->SetVisible(false);
  TitleBar = new TmyPanel(this);
  TitleBar->SetParent(this);
  TitleBar->SetAlign(alTop);
  TitleBar->SetHeight(kTitleHeight);
  TitleBar->SetColor(TitleColor);
  TitleBar->BevelOuter = bvNone;
  TitleBar->BevelInner = bvNone;
  TitleBar->BevelWidth = 0;
  TitleBar->Font()->SetColor(TitleTextColor);
  TitleBar->Font()->SetHeight(kTitleHeight);
  TitleBar->SetCaption({});
  TitleBar->SetVisible(false);
  // The title bar and the label lie on the tile and receive their own presses, so all three get
  // the same handler. The control passed along tells the pane which of them was pressed.
  const auto open = [this](TControl& Control, TPoint At) { pane_->TilePopup(Control, At); };
  Touch.Open = open;
  TitleBar->Touch.Open = open;
  MessageLabel->Touch.Open = open;
  OnDblClick = [this](TObject*) { pane_->TileDblClick(*this); };
  // Must stay last: the check sets the button, the label and the title bar, and through a new
  // title it also calls back into the pane.
  CheckSensor();
}

TSensorWindow::~TSensorWindow() = default;

TBoxWindow* TSensorWindow::Box() const { return pane_->BoxWindow(); }

std::vector<TPositionFacts> TSensorWindow::Facts() const {
  std::vector<TPositionFacts> facts;
  const TBoxWindow* box = Box();
  if (!box) return facts;
  for (int32_t p : Group) {
    TPositionFacts f;
    f.Position = p;
    f.SensorDefined = box->SensorDescriptionAt(p) != nullptr;
    f.EmptyCable = box->EmptyCableAt(p);
    f.HasDetectedId = box->DetectedIdAt(p, f.DetectedId);
    f.NothingDetected = box->NothingDetectedAt(p);
    f.DetectedMatches = box->DetectedMatchesAt(p);
    f.Shown = pane_->PositionShown(p);
    // Range, decimals and unit are filled in only for a window that has a description; other
    // positions keep the defaults and HasSensorWindow stays unset.
    if (const tactuatorwindow* w = DescribedWindow(box, p)) {
      f.HasSensorWindow = true;
      f.Minimum = w->GetMinValue();
      f.Maximum = w->GetMaxValue();
      f.Decimals = w->GetDecimals();
      f.Unit = w->GetUnit();
    }
    facts.push_back(std::move(f));
  }
  return facts;
}

// Without a box window or a group the tile counts as in order, so it does not hold the run button
// off. LineCount is cleared before that exit, which leaves Paint and Tick no value lines from an
// earlier check.
bool TSensorWindow::CheckSensor() {
  LineCount = 0;
  NotAvailableShown = false;
  const TBoxWindow* box = Box();
  if (!box || Group.empty()) return true;
  const int32_t first = Group.front();
  // The names and the detected text come from the group's first position, though the facts cover
  // the whole group.
  const TTileCheck check = CheckTile(Facts(), {box->ChannelShortName(first, false), box->ChannelShortName(first, true),
                                               box->DetectedTextAt(first)});
  State = check.State;
  SetColor(TileBackground(State));
  SetCaption({});
  if (check.MessageShown) {
    PlaceMessage(check.MessageBelowTitle);
    MessageLabel->SetCaption(check.Message);
    MessageLabel->SetVisible(true);
    // A message can stand without a button: an empty key hides it.
    ActionButton->SetVisible(!check.ButtonKey.empty());
    if (!check.ButtonKey.empty()) ActionButton->SetCaption(LstrByName(check.ButtonKey));
  } else {
    MessageLabel->SetVisible(false);
    ActionButton->SetVisible(false);
  }
  SetTitle(check.Titled ? box->ChannelShortName(first, false) : std::string());
  LineCount = static_cast<int32_t>(check.LinePositions.size());
  // Entries past the new line count are emptied, so going from two lines to one leaves no old
  // template in the second entry.
  for (size_t k = 0; k < LineTemplates.size(); ++k)
    LineTemplates[k] = k < check.LineTemplates.size() ? check.LineTemplates[k] : std::string();
  Invalidate();
  return check.InOrder;
}

// A changed title also marks the whole group as shown again, undoing earlier hiding. The early
// return for an unchanged text is therefore what lets a hidden position stay hidden through
// repeated checks.
void TSensorWindow::SetTitle(const std::string& Text) {
  if (Text == TitleBar->Caption()) return;
  TitleBar->SetCaption(Text);
  TitleBar->SetVisible(!Text.empty());
  // Comes after the visibility change, because the fitting returns at once for a hidden bar.
  FitTitleFont();
  pane_->ShowGroup(Group);
}

// Starts from the bar's height less one each time, not from the current font, so the text can grow
// back when the tile widens. A bar of 15 pixels tries 14, 13 and so on until the caption fits or
// the height is down to 2.
void TSensorWindow::FitTitleFont() {
  if (!TitleBar->Visible() || TitleBar->Caption().empty()) return;
  TCanvas measure;
  int32_t height = TitleBar->Height() - 1;
  measure.Font()->Assign(*TitleBar->Font());
  measure.Font()->SetHeight(height);
  while (height > 2 && measure.TextWidth(TitleBar->Caption()) > TitleBar->Width()) {
    --height;
    measure.Font()->SetHeight(height);
  }
  TitleBar->Font()->SetHeight(height);
}

// The choice is remembered so that Resized can repeat the placement. With a title bar 15 pixels
// high the label starts at 17, otherwise at 2; the lower bound of 1 keeps a tiny tile from giving
// a zero or negative size.
void TSensorWindow::PlaceMessage(bool BelowTitle) {
  MessageBelowTitle = BelowTitle;
  const int32_t top = BelowTitle ? TitleBar->Height() + 2 : 2;
  MessageLabel->SetBounds(2, top, std::max(1, ClientWidth() - 4), std::max(1, ClientHeight() - top));
}

void TSensorWindow::Resized() {
  TPanel::Resized();
  PlaceMessage(MessageBelowTitle);
  // Keeps the button in the bottom right corner at its own size: in a tile of 200 by 100 the 80 by
  // 18 button goes to 120, 82.
  ActionButton->SetBounds(ClientWidth() - ActionButton->Width(), ClientHeight() - ActionButton->Height(),
                          ActionButton->Width(), ActionButton->Height());
  FitTitleFont();
}

void TSensorWindow::Paint() {
  TPanel::Paint();
  TBoxWindow* box = Box();
  if (!box) return;
  TCanvas* canvas = Canvas();
  // With a message showing, only the frame is drawn. The clear brush keeps the rectangle from
  // filling the area, and the solid style is put back for later drawing.
  if (MessageLabel->Visible()) {
    canvas->Pen()->Color = TitleColor;
    canvas->Pen()->Width = 1;
    canvas->Brush()->Style = bsClear;
    canvas->Rectangle(0, 0, ClientWidth(), ClientHeight());
    canvas->Brush()->Style = bsSolid;
    return;
  }
  const int32_t width = std::max(1, ClientWidth());
  const int32_t height = std::max(1, ClientHeight());
  buffer_->SetSize(width, height);
  TCanvas* b = buffer_->Canvas();
  b->Brush()->Color = Color();
  b->Brush()->Style = bsSolid;
  b->Pen()->Color = TitleColor;
  b->Pen()->Width = 1;
  b->Pen()->Style = psSolid;
  b->Rectangle(0, 0, width, height);
  // Forgets the lines of the previous paint, so that a press is not matched to lines that are no
  // longer drawn.
  Lines = {};
  const int32_t title = TitleBar->Visible() ? TitleBar->Height() : 0;
  const int32_t lines = std::min(LineCount, MaxValueLines);
  if (lines > 0) {
    b->Font()->Assign(*Font());
    // The size is fitted to the widest template and not to the current readings, so it does not
    // change as digits come and go.
    const int32_t fontHeight = FitValueFontHeight(width, height, title, lines, [&](int32_t h) {
      b->Font()->SetHeight(h);
      int32_t widest = 0;
      for (int32_t k = 0; k < lines; ++k) widest = std::max(widest, b->TextWidth(LineTemplates[static_cast<size_t>(k)]));
      return widest;
    });
    // Needed although the callback sets heights too: it leaves the font at whichever height was
    // tried last.
    b->Font()->SetHeight(fontHeight);
    b->Font()->SetColor(ValueColor);
    b->Brush()->Style = bsClear;
    int32_t top = FirstLineTop(height, title, lines, fontHeight);
    Lines.Drawn = true;
    // Reset for each paint, because DrawValueLine skips its work while this is set and the values
    // may be available again by now.
    NotAvailableShown = false;
    // Tops holds one entry more than there are lines, so each line has an upper and a lower edge.
    // Two lines from 20 at a font height of 30 give 20, 50, 80, with their positions in entries 0
    // and 1.
    Lines.Tops[0] = top;
    int32_t k = 0;
    for (int32_t p : Group) {
      if (k >= lines) break;
      // Skipped positions take no line and do not advance k, so the "first" line belongs to the
      // first position drawn, which need not be the group's first.
      if (box->NothingDetectedAt(p) || !pane_->PositionShown(p)) continue;
      DrawValueLine(*b, p, top, k == 0);
      top += fontHeight;
      ++k;
      Lines.Tops[static_cast<size_t>(k)] = top;
      Lines.Positions[static_cast<size_t>(k - 1)] = p;
    }
    Lines.Count = k;
    b->Brush()->Style = bsSolid;
  }
  canvas->Draw(0, 0, buffer_.get());
}

void TSensorWindow::DrawValueLine(TCanvas& Canvas, int32_t P, int32_t Top, bool First) {
  // A not-available text takes over the whole tile, so the lines after it are left out.
  if (NotAvailableShown) return;
  TBoxWindow* box = Box();
  const tbox* description = box ? box->box.get() : nullptr;
  if (!description) return;
  const bool measuring = InterfaceStarted();
  const std::string noStandby = LstrByName("NoStandbyValue");
  std::string text;
  std::string notAvailable;
  // The first line gets the no-standby text outright when no measurement runs and its position
  // cannot stand by. Later lines, and any line while measuring, go through FormatValueAt with no
  // replacement text. In between, a first line that can stand by may still come back as that text
  // if the description reads NaN that way.
  if (!First || description->PositionCanStandBy(P) || measuring) {
    notAvailable = First && description->InterpretNaNAsCannotStandby && !measuring ? noStandby : std::string();
    text = box->FormatValueAt(P, 0.0, true, true, -1, false, notAvailable);
  } else {
    text = notAvailable = noStandby;
  }
  // Text equal to the replacement means there is no value to show. Anything else is a normal line,
  // centred, or starting at the left edge when wider than the tile.
  if (notAvailable.empty() || notAvailable != text) {
    Canvas.TextOut(std::max(0, (ClientWidth() - Canvas.TextWidth(text)) / 2), Top, text);
    return;
  }
  // Besides ending this paint's lines, the flag makes the pop-up menu hide the commands that would
  // shift or calibrate the reading.
  NotAvailableShown = true;
  const int32_t title = TitleBar->Visible() ? TitleBar->Height() : 0;
  Canvas.Font()->SetHeight(NotAvailableFontHeight(kScreenHeight, ClientHeight(), title));
  // Word-wrapped into the tile less 4 pixels a side, from 4 pixels below the title bar.
  const int32_t room = std::max(1, ClientWidth() - 8);
  int32_t y = title + 4;
  for (const std::string& line : WrappedLines(Canvas, text, room)) {
    // A line may not start in the last 4 pixels: in a tile 100 high, one due at 96 or lower down
    // is dropped with all that follow.
    if (y >= ClientHeight() - 4) break;
    Canvas.TextOut(4 + std::max(0, (room - Canvas.TextWidth(line)) / 2), y, line);
    y += Canvas.TextHeight(line);
  }
}

// Asks the main window about the group's first described sensor window only, then frees the sensor
// windows of the whole group and checks again. An answer of 0 ends the click before anything is
// freed; a group without such a window is freed without asking.
void TSensorWindow::ActionButtonClick() {
  TBoxWindow* box = Box();
  if (!box) return;
  for (int32_t p : Group) {
    tactuatorwindow* w = DescribedWindow(box, p);
    if (!w) continue;
    const platform::LRESULT answer =
        platform::SendMessage(MainWindowHandle(), platform::WM_QUERY_CONNECTION_CHANGE,
                              static_cast<platform::WPARAM>(p), reinterpret_cast<platform::LPARAM>(w));
    if (answer == 0) return;
    break;
  }
  // The answer may have changed the box window: look it up again.
  box = Box();
  if (!box) return;
  for (int32_t p : Group) box->FreeSensorWindowAt(p);
  pane_->CheckAllSensors();
}

// ---- pane -----------------------------------------------------------------------------------

TSensorQuad::TSensorQuad(TComponent* Owner, TBoxWindow* ABoxWindow) : TQuad(Owner, pkSENSORS, nullptr) {
  // Set before FillTiles, which gets the box window through BoxWindow() and would find none.
  box_ = ABoxWindow;
  FillTiles();
}

TSensorQuad::TSensorQuad(TPaneServices* Old, TBoxWindow* ABoxWindow) : TQuad(Old, pkSENSORS, nullptr) {
  box_ = ABoxWindow;
  FillTiles();
}

TSensorQuad::~TSensorQuad() { Active = false; }

// Switched off before the base class starts tearing down: CheckAllSensors, LayoutTiles and Tick
// return at once when called on the way.
void TSensorQuad::BeforeDestruction() {
  Active = false;
  TQuad::BeforeDestruction();
}

TBoxWindow* TSensorQuad::BoxWindow() const {
  // The pane may outlive its box window by a moment while the interface is replaced.
  return box_ && ActivityBoxWindowOfCurrent() == box_ ? box_ : nullptr;
}

tactuatorwindow* TSensorQuad::SensorWindowAt(int32_t P) const { return DescribedWindow(BoxWindow(), P); }

void TSensorQuad::FillTiles() {
  TBoxWindow* box = BoxWindow();
  ShownPositions.fill(false);
  if (!box) {
    SetCaption(LstrByName("NoPanelMsg"));
    Active = false;
    return;
  }
  const int32_t count = std::min(box->PositionCount(), MaxTilePositions);
  // All flags are set before the first tile is made, because a tile's constructor runs its check
  // and that asks PositionShown.
  for (int32_t p = 1; p <= count; ++p) ShownPositions[static_cast<size_t>(p - 1)] = true;
  SetCaption({});
  TileCount = 0;
  for (int32_t p = 1; p <= count; ++p) {
    // A group gets its tile at its leader. With 1 and 2 grouped under 1 and 3 alone, p = 1 makes
    // the first tile for both, p = 2 is passed over and p = 3 makes the second.
    if (box->GroupLeader(p) != p) continue;
    // Tested before counting up, which keeps TileCount within the Tiles array; further groups get
    // no tile.
    if (TileCount >= MaxTiles) break;
    ++TileCount;
    Tiles[static_cast<size_t>(TileCount - 1)] =
        new TSensorWindow(this, TileCount, box->GroupPositions(p), TileColor(TileCount), TileColor(TileCount), kWhite,
                          box);
  }
  // Must precede the selection, whose layout does nothing while the pane is inactive.
  Active = true;
  SelectSensor(0);
}

void TSensorQuad::CheckAllSensors() {
  if (!Active) return;
  bool inOrder = true;
  // Runs through every tile even after one has failed, since the check also refreshes what the
  // tile shows.
  for (int32_t k = 0; k < TileCount; ++k)
    if (!Tiles[static_cast<size_t>(k)]->CheckSensor()) inOrder = false;
  if (TPaneHost* host = PaneHost())
    if (TSpeedButton* run = host->RunButton()) run->SetEnabled(inOrder);
}

void TSensorQuad::SelectSensor(int32_t Index) {
  SelectedTile = SelectedTileOf(Index, TileCount);
  // The combo's entry number equals SelectedTile, so it is set only if such an entry exists; with
  // 3 entries a selection of 3 leaves the combo as it was.
  if (TPaneHost* host = PaneHost())
    if (TComboBox* combo = host->ToolbarCombo(1); combo && SelectedTile < combo->Items().Count())
      combo->SetItemIndex(SelectedTile);
  LayoutTiles();
}

void TSensorQuad::TileDblClick(TSensorWindow& Tile) { SelectSensor(AfterDoubleTap(SelectedTile, Tile.Index)); }

void TSensorQuad::LayoutTiles() {
  if (!Active) return;
  // The leading :: reaches the free function that computes the rectangles; the plain name would
  // mean this method. A tile that is not visible keeps its old bounds.
  const auto rects = ::LayoutTiles(TileCount, SelectedTile, ClientWidth(), ClientHeight());
  for (int32_t k = 0; k < TileCount; ++k) {
    TSensorWindow* tile = Tiles[static_cast<size_t>(k)];
    const TTileRect& r = rects[static_cast<size_t>(k)];
    if (r.Visible) tile->SetBounds(r.Left, r.Top, r.Width, r.Height);
    tile->SetVisible(r.Visible);
  }
}

void TSensorQuad::Resized() {
  TQuad::Resized();
  LayoutTiles();
}

void TSensorQuad::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TQuad::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // Walks the whole array, whose entries past TileCount are nil. The next LayoutTiles decides each
  // tile's visibility anew.
  for (TSensorWindow* tile : Tiles)
    if (tile) tile->SetVisible(false);
}

// Positions count from 1 and the flags from 0; a position out of range is simply not shown.
bool TSensorQuad::PositionShown(int32_t P) const {
  return P >= 1 && P <= MaxTilePositions && ShownPositions[static_cast<size_t>(P - 1)];
}

// Ignores a position out of range, a flag that would not change and a hiding that CanHidePosition
// refuses. A real change runs the check, as the tiles' lines depend on these flags.
void TSensorQuad::SetPositionShown(int32_t P, bool Shown) {
  if (P < 1 || P > MaxTilePositions || PositionShown(P) == Shown) return;
  if (!Shown && !CanHidePosition(P)) return;
  ShownPositions[static_cast<size_t>(P - 1)] = Shown;
  CheckAllSensors();
}

bool TSensorQuad::CanHidePosition(int32_t P) const {
  // Hiding what is already hidden is allowed without asking the box window.
  if (P >= 1 && P <= MaxTilePositions && !PositionShown(P)) return true;
  TBoxWindow* box = BoxWindow();
  if (!box) return false;
  std::vector<TPositionFacts> group;
  for (int32_t q : box->GroupPositions(P)) {
    TPositionFacts f;
    f.Position = q;
    f.Shown = PositionShown(q);
    f.NothingDetected = box->NothingDetectedAt(q);
    group.push_back(f);
  }
  return ::CanHidePosition(P, group, true);
}

void TSensorQuad::ShowGroup(const std::vector<int32_t>& Group) {
  for (int32_t p : Group)
    if (p >= 1 && p <= MaxTilePositions) ShownPositions[static_cast<size_t>(p - 1)] = true;
}

void TSensorQuad::UpdateQuad() { Tick(); }

void TSensorQuad::Tick() {
  if (!Active) return;
  // Only tiles with value lines are repainted; a message changes through a check, not through a
  // new reading.
  for (int32_t k = 0; k < TileCount; ++k)
    if (Tiles[static_cast<size_t>(k)]->LineCount > 0) Tiles[static_cast<size_t>(k)]->Invalidate();
}

// ---- pop-up menu ----------------------------------------------------------------------------

void TSensorQuad::TilePopup(TControl& Control, TPoint ScreenAt) {
  const uint32_t now = platform::GetTickCount();
  // ContextMenuHandled covers the first request, when no earlier tick exists to compare with.
  if (ContextMenuHandled && PopupSuppressed(now, LastContextMenuTick)) return;
  ContextPopup(&Control, ScreenAt);
  ContextMenuHandled = true;
  // Read again after the menu call, so time spent in it does not count. If it lasts from 1000 to
  // 4000, a request at 4020 is 20 ms late and is dropped; measured from 1000 it would pass.
  LastContextMenuTick = platform::GetTickCount();
}

void TSensorQuad::BuildPopupMenu() {
  TQuad::BuildPopupMenu();
  if (!PaneMenu) return;
  // Names, handlers and item pointers run in the same order, so a new command needs its entry at
  // the same place in all three lists.
  BindMenuItems(PaneMenu->Items(),
                {"SensorSettings", "MeasurementSettings", "SetToZero", "SetToValue", "ResetCalibration",
                 "AdvancedSettings"},
                {[this](TObject*) { SensorSettingsClick(); },
                 [](TObject*) {
                   if (TPaneHost* host = PaneHost()) host->MeasurementSettingsCommand();
                 },
                 [this](TObject*) { SetToZeroClick(); }, [this](TObject*) { SetToValueClick(); },
                 [this](TObject*) { ResetCalibrationClick(); }, [this](TObject*) { AdvancedSettingsClick(); }},
                {&SensorSettingsItem, &MeasurementSettingsItem, &SetToZeroItem, &SetToValueItem, &ResetCalibrationItem,
                 &AdvancedSettingsItem});
}

// Answers false, for no menu, during a run or without a box window. Otherwise it works out the
// position under the press and leaves it in PopupPosition, which the commands read later.
bool TSensorQuad::UpdatePopupMenu() {
  if (RunInProgress() || !TQuad::UpdatePopupMenu()) return false;
  TBoxWindow* box = BoxWindow();
  if (!box) return false;
  TSensorWindow* tile = nullptr;
  auto* sender = dynamic_cast<TControl*>(PopupSender);
  if (auto* t = dynamic_cast<TSensorWindow*>(sender)) {
    tile = t;
  } else if (dynamic_cast<TmyPanel*>(sender)) {
    tile = dynamic_cast<TSensorWindow*>(sender->Parent());
  }
  PopupPosition = 0;
  // PopupPos is relative to the pane; going through screen coordinates gives the height within the
  // tile, which is matched with the lines of its last paint.
  if (tile) PopupPosition = tile->PositionAt(tile->ScreenToClient(ClientToScreen(PopupPos)).Y);
  bool anyMatch = false;
  for (int32_t p = 1; p <= box->PositionCount(); ++p) anyMatch = anyMatch || box->DetectedMatchesAt(p);
  if (SensorSettingsItem) SensorSettingsItem->SetEnabled(anyMatch);
  tactuatorwindow* w = SensorWindowAt(PopupPosition);
  const bool settable = w && tile && !tile->NotAvailableShown;
  if (SetToZeroItem) SetToZeroItem->SetVisible(settable);
  if (SetToValueItem) SetToValueItem->SetVisible(settable);
  // The test of settable comes first and guards w, which may be nil.
  if (ResetCalibrationItem) ResetCalibrationItem->SetVisible(settable && w->ExtraShiftSet);
  TBoard* board = box->Board();
  if (AdvancedSettingsItem)
    AdvancedSettingsItem->SetVisible(settable && board && board->GetNumUserCalibrationPoints(PopupPosition) >= 1);
  return true;
}

void TSensorQuad::SensorSettingsClick() {
  if (TBoxWindow* box = BoxWindow()) ExecuteDialog(Create<TSensorSettingsDlg>(this, PopupPosition, box));
}

void TSensorQuad::AdvancedSettingsClick() {
  if (TBoxWindow* box = BoxWindow()) ExecuteDialog(Create<TAdvancedSettings>(this, PopupPosition, box));
}

void TSensorQuad::SetToZeroClick() {
  SetSensorToZero(BoxWindow(), PopupPosition);
  CheckAllSensors();
}

void TSensorQuad::SetToValueClick() {
  SetSensorToValue(BoxWindow(), PopupPosition);
  CheckAllSensors();
}

void TSensorQuad::ResetCalibrationClick() {
  // Looked up again instead of kept from the menu, since a detection may have freed the window
  // meanwhile.
  if (tactuatorwindow* w = SensorWindowAt(PopupPosition)) w->ClearZeroShift();
  CheckAllSensors();
}

namespace {

// The window at P with a fresh reading: the shift is taken against the value now, not the
// last idle tick's.
tactuatorwindow* ReadWindow(TBoxWindow* Box, int32_t P) {
  // Also establishes that Box is still live before it is used in the next step. The window is then
  // fetched afresh after the reading instead of reusing this pointer.
  if (!LiveSensorWindow(Box, P)) return nullptr;
  Box->CurrentValueAt(P);
  return LiveSensorWindow(Box, P);
}

}  // namespace

void SetSensorToZero(TBoxWindow* Box, int32_t P) {
  if (tactuatorwindow* w = ReadWindow(Box, P)) w->SetZeroShift(0.0);
}

void SetSensorToValue(TBoxWindow* Box, int32_t P) {
  tactuatorwindow* w = ReadWindow(Box, P);
  if (!w) return;
  // Value, unit and decimals are copied out now, as w may no longer be valid once the dialog has
  // run. The value is the dialog's starting value and also receives its result.
  double value = w->GetValue();
  const std::string unit = w->GetUnit();
  const int32_t decimals = w->GetDecimals();
  // Anything but OK leaves the shift alone. On OK the sensor is read again: if it showed 2.4 at
  // the start and 2.5 now, an entry of 5 is set against 2.5.
  if (ExecuteDialog(Create<TSetToValueDlg>(&value, unit, decimals)) != ModalResult::Ok) return;
  // The dialog's loop may have run a detection: the window is looked up again.
  if (tactuatorwindow* again = ReadWindow(Box, P)) again->SetZeroShift(value);
}
