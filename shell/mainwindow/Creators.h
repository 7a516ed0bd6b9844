#pragma once
// How the main window makes what later subsystems build: the panes of each page kind, the
// measurement settings, the activity options, the repeat wait, the definition dialogs of new
// diagrams and tables and the analysis windows. The composition root fills the record from each
// subsystem's Add...Creators and installs it whole, tests install their own. An empty member is
// a creator that is not there; the main window then does what the member's comment says.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/services/MainWindowServices.h"
#include "platform/win/Handles.h"

class TActivity;
class TActivityBoxWindow;
class TComponent;
class TPaneServices;
class TTable;
class tOWLcollection;
class TWinControl;
struct toptionsrec;

// A pane for a page kind showing Item (nil: none). With Old it replaces that pane: it takes
// Old's parent and bounds and frees Old; otherwise it lies in Parent. Nil when it cannot make one.
using TPaneCreator = std::function<TPaneServices*(TWinControl* Parent, TPaneServices* Old, TObject* Item)>;

struct TMainWindowCreators {
  // By page kind (pkEMPTY .. pkSENSORS). Empty: the main window's stand-in pane, which draws its
  // frame and kind.
  std::array<TPaneCreator, 14> Panes;
  // The diagram pane in Old's place with the view X1..X2 by Y1..Y2 (a request that carries a
  // view range). Empty: the pane of page kind GRAPH without the range.
  std::function<TPaneServices*(TPaneServices* Old, TObject* Item, double X1, double X2, double Y1, double Y2)>
      DiagramWithRange;

  // The measurement settings dialog on the activity's box window and options; HasValues: the
  // measurement holds values. Empty: no settings dialog (nothing changes).
  std::function<std::unique_ptr<TModalDialog>(platform::HWND Owner, TActivityBoxWindow* Box, toptionsrec& Options,
                                              bool HasValues)>
      MeasurementSettings;
  // The activity options dialog (kind 2 the main window's); edits Options in place and answers
  // the modal result. Empty: ModalResult::Cancel.
  std::function<int32_t(platform::HWND Owner, uint8_t Kind, TActivityBoxWindow* Box, toptionsrec& Options,
                        bool StoreHasData, bool NamedChannelColumns, bool CustomStyles, TActivity* Activity,
                        std::string& InterfaceName, bool NewActivity)>
      ActivityOptions;
  // The wait between repeated runs ("Repeating..."); OK when the wait has passed, Cancel when
  // the user cancelled. Empty: the wait is not shown and counts as passed.
  std::function<std::unique_ptr<TModalDialog>(platform::HWND Owner, uint32_t WaitMilliseconds)> RepeatWait;
  // The definition dialogs of a new diagram and a new table: the new item after OK, nil after
  // Cancel. Empty: nothing is made.
  std::function<TObject*(platform::HWND Owner)> NewDiagram;
  std::function<TObject*(platform::HWND Owner)> NewTable;
  // The definition dialog of an existing table, owned by Owner and opened on the 0-based
  // ColumnIndex of its columns: the modal result, ResultFlag as the dialog filled it. Empty:
  // ModalResult::Cancel, the table as it was.
  std::function<int32_t(TComponent* Owner, TTable*& Table, int32_t ColumnIndex, uint8_t& ResultFlag)> EditTable;
  // The definition dialog of an existing diagram ("Create/Edit a Diagram") and its style dialog
  // (Grid: the table's grid setting, written on OK): the modal result. Empty: ModalResult::Cancel.
  std::function<int32_t(TComponent* Owner, TTable*& Table, uint8_t& ResultFlag)> EditDiagram;
  std::function<int32_t(TComponent* Owner, TTable*& Table, bool& Grid)> DiagramStyle;
  // The analysis windows of the table and diagram panes, one per kind, on the 1-based Column of
  // Table with the pane's line styles and its view windows (a minimum above its maximum: none);
  // nil when the window marks itself unusable. Empty: the launcher's item is hidden.
  using TAnalysisCreator = std::function<std::unique_ptr<TModalDialog>(
      platform::HWND Owner, TTable* Table, int32_t Column, tOWLcollection* LineStyles, double XMin, double XMax,
      double YMin, double YMax, double Y2Min, double Y2Max)>;
  TAnalysisCreator SelectData, Smooth, Derivative, Integral, Slope, Area, FunctionFit, Signal, Histogram;
  // The statistics dialog on a table and the table pane's cell selection (nil: none). Empty: the
  // item is hidden.
  std::function<std::unique_ptr<TModalDialog>(platform::HWND Owner, TTable* Table, TObject* Selection)> Statistics;
  // The analysis tools' texts from the language file, once at start. Empty: nothing.
  std::function<void()> LoadAnalysisTexts;
};

// Replaces the installed creators whole; an empty record removes them all.
void InstallMainWindowCreators(TMainWindowCreators Creators);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TMainWindowCreators> MainWindowCreators();
