#pragma once
// What the sensor pane decides without drawing: the tiles' colours and layout, whether the sensor
// plugged in at a position group is the one the activity defines there, which value lines a tile
// draws and how wide they are, the position under a touch and which positions may be hidden.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/services/Palette.h"

// At most four tiles, one per position group, and at most four value lines in a tile.
constexpr int32_t MaxTiles = 4;
constexpr int32_t MaxValueLines = 4;
// Box positions 1..32.
constexpr int32_t MaxTilePositions = 32;
// A width template is at most this long.
constexpr size_t MaxTemplateLength = 64;

// The colour of tile 1..4's values and title bar (white title text on all of them).
TColor TileColor(int32_t Index);
enum class TTileState { InOrder, NothingDefined, ConnectOrClean, Exchange };
TColor TileBackground(TTileState State);

// The text as wide as the widest value from Minimum to Maximum with Decimals: "-" when Minimum is
// negative, then "0" digits, the decimal separator and the decimals.
std::string ValueWidthTemplate(double Minimum, double Maximum, int32_t Decimals);

struct TTileRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = false;
  bool operator==(const TTileRect&) const = default;
};
// Tiles 1..Count in a pane of that client size; Selected 0 shows all of them, k only tile k.
std::vector<TTileRect> LayoutTiles(int32_t Count, int32_t Selected, int32_t ClientWidth, int32_t ClientHeight);
// The tile a selection asks for: one outside 0..Count selects all (0).
int32_t SelectedTileOf(int32_t Index, int32_t Count);
// A double tap on tile Tile with Selected shown.
inline int32_t AfterDoubleTap(int32_t Selected, int32_t Tile) { return Selected == 0 ? Tile : 0; }

// What the box window knows of one position of a group.
struct TPositionFacts {
  int32_t Position = 0;
  bool SensorDefined = false;
  bool EmptyCable = false;
  bool HasDetectedId = false;
  std::string DetectedId;
  bool NothingDetected = true;
  bool DetectedMatches = false;
  bool Shown = true;
  bool HasSensorWindow = false;
  // The sensor window's current calibration, for its width template.
  double Minimum = 0.0;
  double Maximum = 0.0;
  int32_t Decimals = 0;
  std::string Unit;
};

// The outcome of the detected-versus-defined check of a tile.
struct TTileCheck {
  bool InOrder = true;
  TTileState State = TTileState::InOrder;
  // The message label: shown with its text (below the title bar or at the top), the action button
  // with its caption key ("CleanSensorBtn", "ExchangeSensorBtn"; empty: hidden).
  bool MessageShown = false;
  bool MessageBelowTitle = false;
  std::string Message;
  std::string ButtonKey;
  // The title is the group's first position's channel name; false: no title.
  bool Titled = false;
  // The value lines: their positions and width templates, at most four.
  std::vector<int32_t> LinePositions;
  std::vector<std::string> LineTemplates;
};
// Names: the first position's long channel name and its name-only form, and the detected text.
struct TGroupTexts {
  std::string ChannelName;
  std::string ShortName;
  std::string DetectedText;
};
TTileCheck CheckTile(const std::vector<TPositionFacts>& Group, const TGroupTexts& Texts);

// The value lines as a paint placed them: LineTops[0] the first line's top, LineTops[k] the bottom
// of line k; LinePositions[k - 1] the position drawn on line k.
struct TDrawnLines {
  bool Drawn = false;
  int32_t Count = 0;
  std::array<int32_t, MaxValueLines + 1> Tops{};
  std::array<int32_t, MaxValueLines> Positions{};
};
// The position whose line is under the vertical position Y; 0 without drawn lines.
int32_t PositionAt(const TDrawnLines& Lines, int32_t Y);

// The value lines' font height: the space divided among the lines, made smaller while Widest
// (the widest template's width at a height) does not fit into Width.
int32_t FitValueFontHeight(int32_t ClientWidth, int32_t ClientHeight, int32_t TitleHeight, int32_t LineCount,
                           const std::function<int32_t(int32_t Height)>& Widest);
// The top of the first value line.
int32_t FirstLineTop(int32_t ClientHeight, int32_t TitleHeight, int32_t LineCount, int32_t FontHeight);
// The font height of the word-wrapped not-available message.
int32_t NotAvailableFontHeight(int32_t ScreenHeight, int32_t ClientHeight, int32_t TitleHeight);

// Whether the shown flag of position P may be cleared: when it is hidden already, or when
// another shown position of its group has something detected.
bool CanHidePosition(int32_t P, const std::vector<TPositionFacts>& Group, bool HasBoxWindow);

// A tile hands out no pop-up menu within 50 ms after it handled one; ticks wrap.
bool PopupSuppressed(uint32_t Now, uint32_t LastContextMenuTick);
