#pragma once
// The lines of the value read-out box: one per x, first-y and second-y column of the table and
// per y column of every earlier run, the values of one row (or two coordinates) in them, and the
// box's text with its colour marks. The table is read through a source, so that a line whose
// column has gone is hidden instead of read.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Status values as the table gives them.
constexpr uint8_t ReadOutValid = 0;
constexpr uint8_t ReadOutNoValue = 6;

// Captions are cut to this many bytes, never inside a character.
constexpr size_t ReadOutCaptionLimit = 21;

struct TShowRec {
  double Value = 0;
  uint8_t Status = ReadOutNoValue;
  bool Shown = false;
  std::string Caption;
  int32_t Decimals = 0;
  // The column's colour code; 10 the default text colour, 11 earlier runs.
  uint8_t Colour = 10;
  // The column the line belongs to (its number), and the earlier run (-1: the current one).
  int32_t Column = 0;
  int32_t Run = -1;
};

struct TReadOutColumn {
  int32_t Number = 0;
  std::string Name;
  uint8_t AxisRole = 0;  // 0 first y, 1 second y, 2 x
  bool Hidden = false;
  int32_t Decimals = 0;
  int32_t Colour = 0;
};

// What the lines need of the table.
class TReadOutSource {
public:
  virtual ~TReadOutSource() = default;
  // The columns in their order.
  virtual std::vector<TReadOutColumn> Columns() = 0;
  virtual int32_t EarlierRuns() = 0;
  // The value of the column of that number at a row of the current run (Run -1) or of earlier
  // run Run; a status other than ReadOutValid when it has none (a column that has gone, too).
  virtual double Value(int32_t Number, int32_t Row, int32_t Run, uint8_t& Status) = 0;
  // The caption of an earlier run's line: text 583 with the run number (1-based) and the name.
  virtual std::string EarlierRunCaption(int32_t RunNumber, const std::string& Name) = 0;
};

// The read-out position: the values of a row (RowMode), or the coordinates X and Y.
struct TReadOutPosition {
  bool RowMode = true;
  int32_t Row = 0;
  double X = 0;
  double Y = 0;
};

// At most ReadOutCaptionLimit bytes of Caption, cut before a character that would not fit.
std::string CutCaption(const std::string& Caption);

// The lines for the table's columns and its earlier runs, in display order, without values.
std::vector<TShowRec> MakeReadOutLines(TReadOutSource& Source);

// The values of a position in the lines; nothing without lines.
void ShowValuesAt(TReadOutSource& Source, std::vector<TShowRec>& Lines, const TReadOutPosition& Position);

// The box's text: the shown lines joined by CR LF, each the byte 1, the colour code + 1, the
// caption, ": " and the value (StatusText gives the text of statuses 1 to 4).
std::string ReadOutText(const std::vector<TShowRec>& Lines, const std::function<std::string(uint8_t)>& StatusText);
