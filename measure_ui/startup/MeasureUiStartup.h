#pragma once
// What the measurement windows give the program: the manual entry behind the tables' services,
// the activity options, the measurement settings and the repeat wait that the main window runs,
// and the sensor pane it shows.
#include "data/services/DataServices.h"
#include "shell/mainwindow/Creators.h"

// Fills the members this library serves; the others stay as they are.
void AddMeasureUiCreators(TMainWindowCreators& Creators);
// Fills the manual entry (TDataServices::GetManualsDlg); the others stay as they are.
void AddMeasureUiServices(TDataServices& Services);
