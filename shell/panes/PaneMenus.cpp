#include "shell/panes/PaneMenus.h"

#include <array>
#include <memory>

#include "platform/lcl/Menus.h"
#include "shell/panes/model/ActivityItems.h"

namespace {

const std::vector<TMenuLine> kEmptyQuadMenu = {
    {"NewDiagram1", "New Diagram...", {}},
    {"NewTable1", "New Table...", {}},
    {"N1", "-", {}},
    {"Help1", "Help", {}},
};

const std::vector<TMenuLine> kTableMenu = {
    {"Edit1",
     "&Edit",
     {{"Undo1", "&Undo", {}},
      {"N21", "-", {}},
      {"Cut1", "Cu&t", {}},
      {"Copy1", "&Copy", {}},
      {"Paste1", "&Paste", {}},
      {"Selectall1", "Select &All", {}},
      {"N22", "-", {}},
      {"Copycolumn2", "Copy C&olumn", {}}}},
    {"Rows1",
     "&Rows",
     {{"Insert1", "&Insert...", {}},
      {"Delete1",
       "&Delete",
       {{"Oddrows1", "&Odd Rows", {}}, {"Evenrows1", "&Even Rows", {}}, {"Userdefined1", "&User Defined...", {}}}},
      {"Sort1", "&Sort...", {}}}},
    {"Sortrows1", "Sort Rows", {}},
    {"Eraseallvalues2", "Erase All &Values", {}},
    {"CreateEdittable1", "Edit &Table...", {}},
    {"DisplayasaDiagram1", "Display as a &Diagram", {}},
    {"Changefont1", "Change &Font...", {}},
    {"Importdata1", "&Import Data...", {}},
    {"Exportdata1", "E&xport Data...", {}},
    {"N23", "-", {}},
    {"DataAnalysis2",
     "Process/Analyze",
     {{"SelectRemoveData2", "Select/Remove Data...", {}},
      {"SmoothGraph2", "Smooth...", {}},
      {"Derivative2", "Derivative...", {}},
      {"Integral2", "Integral...", {}},
      {"N24", "-", {}},
      {"Slope2", "Slope...", {}},
      {"Area2", "Area...", {}},
      {"Functionfit2", "Function Fit...", {}},
      {"Signalanalysis2", "Signal Analysis...", {}},
      {"N25", "-", {}},
      {"Summary2", "Statistics...", {}},
      {"Histogram2", "Histogram...", {}}}},
    {"PlayColumnAsWav2", "Playback as Sound", {}},
    {"N26", "-", {}},
    {"NewTable2", "New Table...", {}},
    {"DeleteTable1", "Delete Table", {}},
    {"N27", "-", {}},
    {"Help2", "Help", {}},
};

// The activity file commands; the three new commands in a sub-menu, so that it fits the screen.
const std::vector<TMenuLine> kActivityMenu = {
    {"New1", "New", {{"NewAct", "Activity", {}}, {"NewSoundAct", "Sound activity", {}},
                     {"NewEventDriven", "Photogate timing", {}}}},
    {"OpenAct", "Open...", {}},
    {"OpenQXA1", "Open Project...", {}},
    {"Close1", "Close", {}},
    {"N1", "-", {}},
    {"ActivityOptions1", "Activity Options...", {}},
    {"SaveAct", "Save", {}},
    {"SaveAs1", "Save As...", {}},
    {"DeleteAct", "Delete", {}},
    {"N2", "-", {}},
    {"NewItem1", "New Item", {}},
    {"DeleteItem1", "Delete Item", {}},
    {"SwitchLanguage1", "Language", {}},
    {"N3", "-", {}},
    {"Help1", "Help", {}},
    {"Quit", "Exit", {}},
};

// The text and notes panes' commands; the sizes carry their points as tags.
const std::vector<TMenuLine> kTextMenu = {
    {"NewText", "New Notes...", {}},
    {"RenameText", "Rename...", {}},
    {"N1", "-", {}},
    {"Cut", "Cut", {}},
    {"Copy2", "Copy", {}},
    {"Paste", "Paste", {}},
    {"Undo", "Undo", {}},
    {"Font1", "Text Size", {{"NFontA", "8", {}, 8}, {"NFontB", "9", {}, 9}, {"NFontC", "10", {}, 10},
                            {"NFontD", "12", {}, 12}, {"NFontE", "14", {}, 14}, {"NFontF", "18", {}, 18}}},
    {"OpenFile1", "Open File...", {}},
    {"N2", "-", {}},
    {"DeleteText1", "Delete", {}},
    {"Help1", "Help", {}},
};

const std::vector<TMenuLine> kGraphMenu = {
    {"DisplayasaTable1", "Display as a &Table", {}},
    {"Zoomin1", "Zoom &In", {}},
    {"Zoomout1", "Zoom &out", {}},
    {"Zoomtofit1", "Zoom to &Fit", {}},
    {"Stopscanning1", "&Stop Scanning", {}},
    {"Scan1", "&Scan", {}},
    {"Eraseallvalues1", "Erase All &Values", {}},
    {"N5", "-", {}},
    {"Stoppredicting1", "Stop Sketching", {}},
    {"Predict1", "Sketch", {}},
    {"ExportPrediction1", "Convert Sketch to Table", {}},
    {"Eraseprediction1", "&Erase Sketch", {}},
    {"N4", "-", {}},
    {"Diagram1", "Diagram",
     {{"NewDiagram", "New Diagram...", {}},
      {"DeleteDiagram1", "Delete Diagram", {}},
      {"CreateEditdiagram1", "Edit &Diagram...", {}},
      {"Diagramstyle1", "Diagram St&yle...", {}}}},
    {"Addacomment1", "Add an &Annotation", {}},
    {"N3", "-", {}},
    {"Importbackgroundgraph1", "&Import Background Graph...", {}},
    {"Shiftbackgroundgraph1", "&Shift Background Graph", {}},
    {"Stopshiftingbackgroundgraph1", "S&top Shifting Background Graph", {}},
    {"Deletebackgroundgraphs1", "D&elete Background Graphs",
     {{"Previousruns1", "Previous &Runs", {}}, {"Imported1", "&Imported", {}}}},
    {"N2", "-", {}},
    {"Dataanalysis1", "Process/Analyze",
     {{"SelectRemoveData1", "Select/Remove Data...", {}},
      {"SmoothGraph1", "Smooth...", {}},
      {"Derivative1", "Derivative...", {}},
      {"Integral1", "Integral...", {}},
      {"N7", "-", {}},
      {"Slope1", "Slope...", {}},
      {"Area1", "Area...", {}},
      {"Functionfit1", "Function Fit...", {}},
      {"Signalanalysis1", "Signal Analysis...", {}},
      {"N8", "-", {}},
      {"Summary1", "Statistics...", {}},
      {"Histogram1", "Histogram...", {}}}},
    {"Copycolumn1", "&Copy Column", {}},
    {"PlayColumnAsWav1", "Playback as Sound", {}},
    {"N1", "-", {}},
    {"Help3", "Help", {}},
};

// The picture pane's commands: adding, the zoom modes, renaming and deleting.
const std::vector<TMenuLine> kPictureMenu = {
    {"NewPicture", "Add Picture...", {}},
    {"N1", "-", {}},
    {"ZoomQuarter", "25%", {}},
    {"ZoomHalf", "50%", {}},
    {"ZoomThreeQuarters", "75%", {}},
    {"ZommFull", "100%", {}},
    {"ZoomFit", "Fit", {}},
    {"N2", "-", {}},
    {"RenamePic", "Rename...", {}},
    {"DeletePicture1", "Delete", {}},
    {"Help1", "Help", {}},
};

// The sensor pane's commands on the sensor under the touch.
const std::vector<TMenuLine> kSensorsMenu = {
    {"SensorSettings1", "Sensor Settings...", {}},
    {"MeasurementSettings1", "Measurement Settings...", {}},
    {"N1", "-", {}},
    {"SetToZero1", "Set to Zero", {}},
    {"SetToValue1", "Set to Value...", {}},
    {"ResetCalibration1", "Reset Calibration", {}},
    {"AdvancedSettings1", "User Calibration...", {}},
    {"N2", "-", {}},
    {"Help8", "Help", {}},
};

const std::vector<TMenuLine> kNone;

void AddLines(TMenuItem* Parent, const std::vector<TMenuLine>& Lines) {
  for (const TMenuLine& line : Lines) {
    auto item = std::make_unique<TMenuItem>(nullptr);
    item->SetName(line.Name);
    item->SetCaption(line.Caption);
    item->Tag = line.Tag;
    AddLines(item.get(), line.Children);
    Parent->Add(std::move(item));
  }
}

}  // namespace

std::string PaneMenuName(uint8_t Category) {
  static const std::array<const char*, PaneMenuCount> names = {"ActivityMenu", "SensorsMenu", "GraphMenu",
                                                               "Tablemenu",    "TextMenu",    "PictureMenu",
                                                               "EmptyQuadMenu"};
  return Category < names.size() ? names[Category] : std::string();
}

const std::vector<TMenuLine>& PaneMenuLines(uint8_t Category) {
  switch (Category) {
    case miEmpty:
      return kEmptyQuadMenu;
    case miTable:
      return kTableMenu;
    case miActivity:
      return kActivityMenu;
    case miText:
      return kTextMenu;
    case miGraph:
      return kGraphMenu;
    case miPicture:
      return kPictureMenu;
    case miSensors:
      return kSensorsMenu;
    default:
      return kNone;
  }
}

void FillPaneMenu(TPopupMenu* Menu, uint8_t Category) {
  if (!Menu) return;
  Menu->Items()->Clear();
  AddLines(Menu->Items(), PaneMenuLines(Category));
}
