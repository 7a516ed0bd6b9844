#include "foundation/services/ContextHelp.h"

#include <array>
#include <memory>

#include "platform/ce/DevicePaths.h"
#include "foundation/services/Paths.h"
#include "platform/ce/Process.h"

namespace {

constexpr chmHelpTableId StudentTopics[] = {
    {1, "1. Getting started\\Getting started with Kesto"},
    {3, "1. Getting started\\The main window"},
    {4, "1. Getting started\\Opening an activity"},
    {5, "1. Getting started\\Saving results"},
    {264, "1. Getting started\\Projects"},
    {157, "2. Panes\\Working with panes"},
    {20, "2. Panes\\Diagram"},
    {156, "2. Panes\\Diagram settings"},
    {21, "2. Panes\\Table"},
    {24, "2. Panes\\Table settings"},
    {154, "2. Panes\\Meters"},
    {22, "2. Panes\\Text pane"},
    {155, "2. Panes\\Picture pane"},
    {23, "2. Panes\\Web pane"},
    {6, "3. Tables\\Tables and columns"},
    {12, "3. Tables\\Formula columns"},
    {13, "3. Tables\\Formula editor"},
    {14, "3. Tables\\Derived columns"},
    {15, "3. Tables\\Entering values"},
    {16, "3. Tables\\Sorting rows"},
    {501, "4. Diagrams\\Axes"},
    {498, "4. Diagrams\\Zooming"},
    {499, "4. Diagrams\\Scanning values"},
    {500, "4. Diagrams\\Selecting points"},
    {36, "5. Data Processing and Analysis\\Data processing"},
    {33, "5. Data Processing and Analysis\\Smoothing"},
    {37, "5. Data Processing and Analysis\\Function fit"},
    {34, "5. Data Processing and Analysis\\Derivative"},
    {30, "5. Data Processing and Analysis\\Integral"},
    {38, "5. Data Processing and Analysis\\Tangent"},
    {2034, "5. Data Processing and Analysis\\Signal analysis"},
    {31, "5. Data Processing and Analysis\\Statistics"},
    {1001, "5. Data Processing and Analysis\\Spline"},
    {1002, "5. Data Processing and Analysis\\Histogram"},
    {9, "6. Video and pictures\\Video measurement"},
    {10, "6. Video and pictures\\Picture measurement"},
    {11, "6. Video and pictures\\Calibrating a picture"},
    {151, "6. Video and pictures\\Video playback"},
    {152, "6. Video and pictures\\Points on a picture"},
    {2006, "6. Video and pictures\\Synchronising video"},
    {153, "6. Video and pictures\\Picture settings"},
    {1003, "7. Measurement\\Time_based_Measurement"},
    {1016, "7. Measurement\\Event_based_Measurement"},
    {1017, "7. Measurement\\Manual_Measurement"},
    {1004, "7. Measurement\\Measurement_settings"},
    {1005, "7. Measurement\\Triggering"},
    {1006, "7. Measurement\\Earlier_runs"},
    {1007, "7. Measurement\\1. Using sensors\\Sensors"},
    {1008, "7. Measurement\\1. Using sensors\\Connecting_sensors"},
    {1009, "7. Measurement\\1. Using sensors\\Sensor_properties"},
    {1010, "7. Measurement\\1. Using sensors\\Calibration"},
    {1011, "7. Measurement\\1. Using sensors\\Zeroing"},
    {1012, "7. Measurement\\1. Using sensors\\Advanced_calibration"},
    {1013, "7. Measurement\\2. Using actuators\\Actuators"},
    {1014, "7. Measurement\\2. Using actuators\\Control"},
    {1015, "7. Measurement\\2. Using actuators\\Digital_outputs"},
    {1018, "8. Preferences\\Options"},
    {1019, "8. Preferences\\Language"},
    {1020, "8. Preferences\\Projects_and_files"},
};
static_assert(std::size(StudentTopics) == 59);

constexpr chmHelpTableId AuthorTopics[] = {
    {51, "Activity_options"},
    {52, "Activity_settings"},
    {53, "Screen_layout"},
    {54, "Panes_in_Author_mode"},
    {55, "Diagram_in_Author_mode"},
    {56, "Table_in_Author_mode"},
    {57, "Meters_in_Author_mode"},
    {58, "Preferences"},
    {59, "Projects_in_Author_mode"},
    {4, "Getting_started_with_Kesto_Author_mode"},
    {3, "Getting_started_with_Kesto_Author_mode"},
    {6, "Create_an_Activity"},
    {8, "Edit_an_Activity"},
    {5, "Save_an_Activity"},
    {40, "Measurement_settings"},
    {29, "Sensor_settings"},
    {28, "Interface_settings"},
    {26, "Text_pane"},
    {27, "Web_pane"},
    {60, "Author_mode"},
    {61, "Translating_activities"},
};
static_assert(std::size(AuthorTopics) == 21);

constexpr const char* TopicFolders[2] = {"::/Kesto_Student_Help\\", "::/Kesto_Author_Help\\"};

struct HelpState {
  std::array<std::string, 2> basePaths;
  std::string viewer;
  std::unique_ptr<platform::Process> process;
  // The unit's shutdown closes the viewer once more.
  ~HelpState() {
    if (process) process->Terminate();
  }
};

HelpState& State() {
  static HelpState s;
  return s;
}

// Ends only the viewer we started.
void CloseViewer() {
  HelpState& s = State();
  if (!s.process) return;
  s.process->Terminate();
  s.process.reset();
}

}  // namespace

std::span<const chmHelpTableId> HelpTopics(int Book) {
  if (Book == 0) return StudentTopics;
  if (Book == 1) return AuthorTopics;
  return {};
}

void SetHelpBookBasePath(int Book, const std::string& BasePath) {
  if (Book == 0 || Book == 1) State().basePaths[static_cast<size_t>(Book)] = BasePath;
}

void SetHelpViewer(const std::string& DevicePath) { State().viewer = DevicePath; }

bool ShowHelpContext(int32_t Context) {
  if (Context == 0) return ShowHelp(0, 0, helpShowBook, 0);
  if (Context < 10000) return ShowHelp(0, 0, helpShowTopic, Context);
  return ShowHelp(0, 1, helpShowTopic, Context - 10000);
}

bool ShowHelp(platform::HWND, int Book, uint8_t Command, int32_t Context) {
  if (Command == helpClose) {
    CloseViewer();
    return true;
  }
  if (Book != 0 && Book != 1) return false;
  HelpState& s = State();
  const std::string& base = s.basePaths[static_cast<size_t>(Book)];
  if (base.empty() || !FileFound(base + ".CHM")) return false;
  CloseViewer();

  std::string location = "mk:@MSITStore:" + base + ".CHM";
  if (Command == helpShowTopic) {
    for (const chmHelpTableId& entry : HelpTopics(Book)) {
      if (entry.Context != Context) continue;
      location += TopicFolders[Book];
      location += entry.Topic;
      location += ".htm";
      break;
    }
  }
  if (s.viewer.empty()) return false;
  std::filesystem::path program;
  try {
    program = platform::HostPath(s.viewer);
  } catch (const platform::PathError&) {
    return false;
  }
  s.process = platform::Process::Start(program, {location});
  return s.process != nullptr;
}

uint32_t HelpViewerProcessId() {
  HelpState& s = State();
  return s.process ? s.process->Id() : 0;
}
