#pragma once
// What the screen shows for an activity: the pane descriptions in order (the kind of page and the
// element each shows), the active pane, four floating window placements, and the layout lines of
// splitters and panes that the device keeps as read for other programs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "foundation/collections/KestoObject.h"
#include "platform/rtl/StringList.h"

// Pane kinds; the names are those the activity file uses.
enum : uint8_t {
  pkEMPTY = 0, pkEXPLANATION = 1, pkDRAWING = 2, pkANIMATION = 3, pkNOTES = 4, pkGRAPH = 5, pkTABLE = 6,
  pkMETER = 7, pkVALUE = 8, pkVIDEO = 9, pkWEB = 10, pkNEWANIMATION = 11, pkACTIVITY = 12, pkSENSORS = 13
};

// One pane: Name is the element it shows.
class TKwadrantIndeling : public TKestoObject {
public:
  // Takes AData and ASource (both may be nil).
  TKwadrantIndeling(uint8_t AKind, const std::string& AName, const std::string& ADescription,
                    std::unique_ptr<TStringList> AData, int32_t ANumber, std::unique_ptr<TChanDescription> ASource);

  uint8_t Kind;
  std::unique_ptr<TStringList> Data;  // the pane's extra lines, as the file holds them
  // The main window's mark while it renames panes after a source moved.
  bool RenameMark = false;
  std::string Description;
  int32_t Number;
  std::unique_ptr<TChanDescription> Source;  // the source a table or diagram pane shows
};

// Splitter and pane-cell lines, kept as read; only the number of Quadrants lines is used.
class tLayoutDesc : public TObject {
public:
  TStringList Splitters;
  TStringList Quadrants;
};

// Left, top, width and height as fractions of the screen.
struct TWindowPlacement {
  int32_t DockedTo = 0;  // 0 floating
  double Xcor = 0.0;
  double Ycor = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool Visible = false;
};

class TScreenDivision : public TObject {
public:
  std::unique_ptr<tLayoutDesc> LayoutDesc;  // nil for a new activity and a file without one
  int32_t ActivePane = 1;                   // 1-based
  bool IsMaximized = false;
  TWindowPlacement AWindow;  // the box window; its Visible is also "ShowBox"
  TWindowPlacement VWindow;
  TWindowPlacement PWindow;
  TWindowPlacement MWindow;

  int32_t Count() const { return static_cast<int32_t>(panes_.size()); }
  // The pane at 1-based AIndex; raises the list's index error outside 1 .. Count.
  TKwadrantIndeling* GetQuadrant(int32_t AIndex) const;
  // AIndex Count + 1 appends; 1 .. Count replaces (and frees) that pane; any other index raises.
  void PutQuadrant(int32_t AIndex, std::unique_ptr<TKwadrantIndeling> APane);
  // Frees the present layout description and keeps ALayout (nil: none).
  void SetLayoutDesc(std::unique_ptr<tLayoutDesc> ALayout) { LayoutDesc = std::move(ALayout); }

  // Four empty panes, the first active: the division of a new activity.
  static std::unique_ptr<TScreenDivision> CreateEmpty();

private:
  std::vector<std::unique_ptr<TKwadrantIndeling>> panes_;
};
