/*
 * Works out which items of the diagram's pop-up menu show and which are enabled, from a snapshot
 * of the pane's state. Each listed name starts with a default state, and the rules then change it.
 * A sketch in progress leaves only its own commands; otherwise mode, data, run and zoom decide.
 * Entries that depend on others are worked out after them.
 */
#include "diagram/graph/model/GraphMenuRules.h"

const char* const GraphMenuItemNames[] = {
    "DisplayasaTable1", "Zoomin1", "Zoomout1", "Zoomtofit1", "Stopscanning1", "Scan1", "Eraseallvalues1",
    "Stoppredicting1", "Predict1", "ExportPrediction1", "Eraseprediction1", "NewDiagram", "DeleteDiagram1",
    "CreateEditdiagram1", "Diagramstyle1", "Addacomment1", "Importbackgroundgraph1", "Shiftbackgroundgraph1",
    "Stopshiftingbackgroundgraph1", "Deletebackgroundgraphs1", "Previousruns1", "Imported1", "Dataanalysis1",
    "Copycolumn1", "PlayColumnAsWav1", "Help3", nullptr};

TMenuStates GraphMenuRules(const TGraphMenuState& S) {
  TMenuStates m;
  for (const char* const* n = GraphMenuItemNames; *n; ++n) m[*n] = {};
  // Indexing the map adds an entry for an unknown name, so a misspelt one here leaves the real
  // item showing.
  auto hide = [&](const char* Name) { m[Name].Visible = false; };
  if (S.Sketching) {
    for (auto& [name, state] : m) state.Visible = false;
    m["Stoppredicting1"].Visible = true;
    m["Eraseprediction1"].Visible = S.SketchHasPoints;
  } else {
    const bool data = S.ValidData && S.HasYColumn;
    hide("Stoppredicting1");
    m["ExportPrediction1"].Visible = S.SketchHasPoints;
    // The column limit is strict: 7 columns still allow a copy, 8 do not.
    m["Copycolumn1"].Visible = !S.RunActive && data && S.ColumnCount < 8 && (S.FixedRows || S.MeasuredValues);
    if (!data) {
      hide("Predict1");
      hide("Eraseprediction1");
    }
    if (!S.Scanning) {
      hide("Zoomin1");
      hide("Stopscanning1");
    } else {
      hide("Scan1");
      hide("Predict1");
    }
    hide("Imported1");
    hide("Shiftbackgroundgraph1");
    hide("Stopshiftingbackgroundgraph1");
    hide("Importbackgroundgraph1");
    if (!S.EarlierRuns) hide("Previousruns1");
    if (S.RunActive) hide("CreateEditdiagram1");
    if (!S.Zoomed) hide("Zoomout1");
    if (!S.RowsDrawn) hide("Scan1");
    // A second reason to hide it: with data but no sketch there is nothing to erase.
    if (!S.SketchHasPoints) hide("Eraseprediction1");
    if (S.RunActive || !data || (!S.FixedRows && !S.MeasuredValues)) {
      hide("Eraseallvalues1");
      hide("Zoomtofit1");
    }
    if (!S.HasYColumn && !S.Background) hide("Diagramstyle1");
    // Must follow the rules for both entries it reads; Imported1 is hidden above, so the result
    // turns on Previousruns1 alone.
    m["Deletebackgroundgraphs1"].Visible = m["Previousruns1"].Visible || m["Imported1"].Visible;
    m["DeleteDiagram1"].Enabled = !S.Connected;
  }
  hide("DisplayasaTable1");
  hide("Addacomment1");
  // The sub-menu of the diagram commands shows when one of them does.
  m["Diagram1"].Visible = m["NewDiagram"].Visible || m["DeleteDiagram1"].Visible ||
                          m["CreateEditdiagram1"].Visible || m["Diagramstyle1"].Visible;
  return m;
}
