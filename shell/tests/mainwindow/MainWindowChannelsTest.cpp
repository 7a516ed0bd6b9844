// Channel changes carried into the open activity: sensors moving to other positions alone and in
// a batch, a sensor's facts changing, named channels changing or going, and the panes rebuilt
// around a change of several sensors.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <deque>
#include <memory>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/ElementTables.h"
#include "document/elements/MeterValueElement.h"
#include "interface/boxwindow/ActuatorWindow.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "shell/boxwindow/BoxWindowFrame.h"
#include "shell/changes/model/ChannelMoves.h"
#include "document/tools/ExampleActivity.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"

namespace {

// Checks that whatever names a sensor by its position (run channels, table columns, trigger
// options, value elements) still belongs to the same sensor after the sensor moves. The first test
// works on a bare run and the move class alone; the others open an activity in the main window,
// send it window messages or call its methods, and read the document back. Positions count from 1,
// and PositionChannel maps position minus 1 to a channel index. The activity, the measurements and
// the harness's recorded boxes and answers are shared state, so tests clear what they queue.
// Posted messages need harness::Settle before their effect is checked; sent ones do not.
const std::string kFolder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";

// A run holding the sensors at Positions, each with one value: ten times its position.
std::unique_ptr<tMeasureColl> RunOf(std::initializer_list<uint16_t> Positions) {
  // All channels are added before any value, and each value is stored through Search, so the
  // result does not depend on the order or index the run gives its channels. The map comes last
  // because it can only describe channels that are already there.
  auto run = std::make_unique<tMeasureColl>();
  for (uint16_t p : Positions) run->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
  for (uint16_t p : Positions) {
    int32_t index = 0;
    TChanDescription key(ChanKind::Sensor, p, "", nullptr);
    if (run->Search(&key, index)) run->AddValue(index, 10.0 * p, 0);
  }
  run->UpdateChannelMap();
  return run;
}

// The value of the sensor channel at P; NaN when there is none.
double ValueAt(tMeasureColl& Run, uint16_t P) {
  // Looks the channel up by description and not through PositionChannel, so a stale map cannot
  // hide a wrong value or produce a right one. Row 1 is the first row, where RunOf put its single
  // value.
  int32_t index = 0;
  TChanDescription key(ChanKind::Sensor, P, "", nullptr);
  if (!Run.Search(&key, index)) return std::nan("");
  uint8_t status = 0;
  return Run.GetValue(index, 1, status);
}

// Each case starts from 2:20, 3:30, 4:40, so a value tells which sensor it came from. In a batch,
// 2 to 3 and 3 to 2 gives 2:30 and 3:20. Outside a batch the first move overwrites the 30 at 3 and
// the second carries the 20 back to 2, leaving 3 without a channel. The last case moves position
// 5, which has no channel, so 2 keeps its 20.
TEST(ChannelMoves, ABatchKeepsEveryValueWithItsSensorAndAloneAMoveFreesTheTarget) {
  const struct {
    bool batch;
    std::vector<std::pair<uint16_t, uint16_t>> moves;
    std::vector<std::pair<uint16_t, double>> after;  // NaN: no channel
  } cases[] = {
      {true, {{2, 3}, {3, 2}}, {{2, 30.0}, {3, 20.0}, {4, 40.0}}},
      {true, {{2, 3}, {3, 4}, {4, 2}}, {{2, 40.0}, {3, 20.0}, {4, 30.0}}},
      // A target left waiting without a move of its own goes at the end.
      {true, {{2, 3}}, {{2, std::nan("")}, {3, 20.0}, {4, 40.0}}},
      {false, {{2, 3}, {3, 2}}, {{2, 20.0}, {3, std::nan("")}, {4, 40.0}}},
      {false, {{5, 2}}, {{2, 20.0}, {3, 30.0}}},
  };
  for (const auto& c : cases) {
    auto run = RunOf({2, 3, 4});
    TMeasuredChannelMoves moves;
    if (c.batch) moves.BeginBatch();
    for (auto [from, to] : c.moves) moves.Move(*run, from, to);
    // Also runs for the cases that never began a batch, so ending without a beginning has to leave
    // the run as it is. In the third case the channel displaced from 3 is dropped only here.
    moves.EndBatch();
    for (auto [p, v] : c.after) {
      if (std::isnan(v)) {
        // NaN compares unequal even to itself, so a missing channel is tested through
        // HasSensorChannel and not through the value.
        EXPECT_FALSE(HasSensorChannel(run.get(), p)) << p;
      } else {
        EXPECT_EQ(ValueAt(*run, p), v) << p;
      }
    }
    // No case uses position 1, so its entry must stay -1, the mark for no channel.
    EXPECT_EQ(run->PositionChannel[0], -1);
    // Moves and removals can shift channel indexes, so the map has to agree with the run again
    // afterwards. The range check keeps Number - 1 inside the array.
    for (int32_t i = 0; i < run->Count; ++i) {
      const TChanDescription& d = *run->Channel(i)->Description;
      if (d.Kind == ChanKind::Sensor && d.Number >= 1 && d.Number <= MaxPositions) {
        EXPECT_EQ(run->PositionChannel[d.Number - 1], i);
      }
    }
  }
}

class MainWindowChannelsTest : public MainWindowTest {
protected:
  // The example's measuring activity: Bexil4.box with four sensors at 1..4, no driver.
  void OpenMeasuring() {
    ASSERT_TRUE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf"));
    Open();
    window_->OpenActivity(kFolder + "\\Four sensors.qxa", false);
    ASSERT_NE(TActivity::Current(), nullptr);
    harness::Settle();
  }
  // The window goes first and the texts it was opened with are released after it, the reverse of
  // OpenMeasuring.
  void TearDown() override {
    MainWindowTest::TearDown();
    ReleaseSensorLibraryTexts();
  }
  TActivity& A() { return *TActivity::Current(); }

  // A table of time and the sensors at Positions, named Name, not following a source.
  TTable* AddTable(const std::string& Name, std::initializer_list<int> Positions, uint8_t NameAsConnection = 0) {
    auto set = std::make_unique<TColumnCollection>(10, 5, -1);
    set->InsertColumn(example::Column("Time", "s", "0", 1, AxisX, 3));
    int32_t n = 2;
    for (int p : Positions) {
      set->InsertColumn(example::Column("S" + std::to_string(p), "", std::to_string(p), n, AxisY1));
      ++n;
    }
    auto* t = new TTable(Name, std::move(set), false, false, false, false, NameAsConnection, nullptr);
    A().Tables->Insert(t);
    return t;
  }
  // Returns positions in column order, so a test sees which column moved and not just which
  // positions occur. Columns without a source and those with number 0, such as time, are skipped.
  static std::vector<int> Positions(TTable& T) {
    std::vector<int> found;
    for (int32_t i = 0; i < T.Columns->Count; ++i)
      if (const TChanDescription* s = T.Columns->Column(i)->Source.get(); s && s->Kind == ChanKind::Sensor && s->Number != 0)
        found.push_back(s->Number);
    return found;
  }
  // The message is handled before SendMessage returns, so expectations can follow at once without
  // settling.
  void Send(platform::UINT Msg, platform::WPARAM W, platform::LPARAM L) {
    platform::SendMessage(window_->Handle(), Msg, W, L);
  }
};

// Sets up one user of position 2 of each sort: the trigger and step options, a named table, a
// value element, the current run and an earlier run. One message must then reach them all. The
// message is sent directly, so no sensor window is dragged.
TEST_F(MainWindowChannelsTest, AMovedSensorTakesEverythingThatShowedItsPositionAlong) {
  OpenMeasuring();
  ASSERT_NE(window_->BoxWindow(), nullptr);
  A().Options.TriggerPosition = 2;
  A().Options.Kind = 3;
  A().Options.StepPosition = 2;
  TTable* table = AddTable("Named after 2", {2, 4}, 2);
  auto value = TValueElement::Create("Reading");
  value->SetConnection(std::make_unique<TChanDescription>(ChanKind::Sensor, 2, "", nullptr));
  TValueElement* reading = value.get();
  A().ValueElements->Insert(value.release());
  CurrentMeasurement()->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 2, "", nullptr));
  CurrentMeasurement()->UpdateChannelMap();
  auto earlier = RunOf({2});
  // The collection takes the run over in the next line, which leaves earlier empty. This pointer
  // stays usable until the Clear at the end of the test.
  tMeasureColl* old = earlier.get();
  PreviousMeasurements()->Add(std::move(earlier));
  // Read before the move so that the expected table name does not depend on anything the message
  // does.
  const std::string newName = window_->BoxWindow()->ChannelName(3);

  Send(platform::WM_CHANNEL_MOVED, 2, 3);
  EXPECT_EQ(A().Options.TriggerPosition, 3);
  EXPECT_EQ(A().Options.StepPosition, 3);
  EXPECT_EQ(Positions(*table), (std::vector<int>{3, 4}));
  EXPECT_EQ(reading->Source()->Number, 3);
  EXPECT_TRUE(HasSensorChannel(CurrentMeasurement(), 3));
  EXPECT_FALSE(HasSensorChannel(CurrentMeasurement(), 2));
  EXPECT_EQ(ValueAt(*old, 3), 20.0);
  EXPECT_EQ(table->Name(), newName.empty() ? "Named after 2" : newName);
  // The trigger follows only the position it was set on.
  Send(platform::WM_CHANNEL_MOVED, 4, 1);
  EXPECT_EQ(A().Options.TriggerPosition, 3);
  EXPECT_EQ(Positions(*table), (std::vector<int>{3, 1}));
  // Earlier runs live outside the window, so they are emptied here and do not reach the next test.
  PreviousMeasurements()->Clear();
}

// If the moves were applied one after the other without remembering what had moved, columns {2, 3}
// would become {3, 3} and then {2, 2}. The expected {3, 2} shows that a column moved by the first
// message is left alone by the second.
TEST_F(MainWindowChannelsTest, ASwapInABatchMovesEachColumnOnceAndKeepsTheValues) {
  OpenMeasuring();
  TTable* table = AddTable("Swap", {2, 3});
  tMeasureColl& run = *CurrentMeasurement();
  for (uint16_t p : {2, 3}) run.AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
  run.UpdateChannelMap();
  // Channel 0 gets its value first, then both sensors, so all three belong to row 1.
  // PositionChannel[1] is the channel of position 2 and PositionChannel[2] that of position 3.
  run.AddValue(0, 0.0, 0);
  run.AddValue(run.PositionChannel[1], 20.0, 0);
  run.AddValue(run.PositionChannel[2], 30.0, 0);
  // WPARAM 1 opens the batch and 0 closes it. Between them, each move carries the target in the
  // low word of LPARAM and 1 in the high word to say it belongs to the batch.
  Send(platform::WM_CHANNEL_MOVES_DONE, 1, 0);
  Send(platform::WM_CHANNEL_MOVED, 2, 3 | (1 << 16));
  Send(platform::WM_CHANNEL_MOVED, 3, 2 | (1 << 16));
  Send(platform::WM_CHANNEL_MOVES_DONE, 0, 0);
  EXPECT_EQ(Positions(*table), (std::vector<int>{3, 2}));
  EXPECT_EQ(ValueAt(run, 3), 20.0);
  EXPECT_EQ(ValueAt(run, 2), 30.0);
  // A mark left over would make a later batch skip the column, so every one must be back at 0.
  for (int32_t i = 0; i < table->Columns->Count; ++i) EXPECT_EQ(table->Columns->Column(i)->Mark, 0);
  // The table reads each sensor's values in its moved column.
  uint8_t status = 0;
  // Value goes by column number, where time is 1, while Column(i) counts from 0. Column 2 now
  // reads position 3 and still gives the 20 of the sensor it showed before the swap.
  EXPECT_EQ(table->Columns->Value(2, 1, status, &run, -1, CurrentTimeBase), 20.0);
  EXPECT_EQ(table->Columns->Value(3, 1, status, &run, -1, CurrentTimeBase), 30.0);
}

TEST_F(MainWindowChannelsTest, ASensorsNewNameReachesItsTableAndAnEventThresholdOutsideItsRangeTakesTheMiddle) {
  OpenMeasuring();
  TBoxWindow* box = window_->BoxWindow();
  ASSERT_NE(box, nullptr);
  const std::string name = box->ChannelName(2);
  ASSERT_FALSE(name.empty());
  TTable* table = AddTable("Was 2", {2}, 2);
  // A second table already holds the sensor's name, so the renamed one has to take the suffix "
  // (2)" to stay unique.
  AddTable(name, {1});
  harness::Settle();
  Send(platform::WM_SENSOR_CHANGED, 2, 8);
  EXPECT_EQ(table->Name(), name + " (2)");
  EXPECT_EQ(table->Columns->Column(1)->Name, ChannelInfoOf(2, ChanKind::Sensor).Name);

  tactuatorwindow* window = box->WindowAt(2);
  ASSERT_NE(window, nullptr);
  A().Options.Kind = 3;
  A().Options.StepPosition = 2;
  const double low = window->GetMinValue(), high = window->GetMaxValue();
  // Adding 100 to the larger end puts the threshold outside the range whichever way round the
  // limits are. With limits 0 and 10 it would be 110 and come back as 5.
  A().Options.EventThreshold = std::max(low, high) + 100.0;
  A().Options.EventDirection = 1;
  // Whether the sensor can trigger on an event depends on the interface, so both outcomes are
  // covered: the threshold is moved into the range, or the step position is cleared to -1.
  if (box->CanBeSampleEventSource(2)) {
    Send(platform::WM_SENSOR_CHANGED, 2, 1 | 2);
    EXPECT_DOUBLE_EQ(A().Options.EventThreshold, (low + high) / 2.0);
    EXPECT_EQ(A().Options.EventDirection, 1);
    // The changed facts alone kept the direction at 1; the direct call with true is what turns it
    // to 2.
    window_->AdjustEventSource(2, true);
    EXPECT_EQ(A().Options.EventDirection, 2);
  } else {
    Send(platform::WM_SENSOR_CHANGED, 2, 1 | 2);
    EXPECT_EQ(A().Options.StepPosition, -1);
  }
}

TEST_F(MainWindowChannelsTest, ANamedChannelThatGoesTakesItsTablesAndProtectedSensorsKeepTheirs) {
  OpenMeasuring();
  auto set = std::make_unique<TColumnCollection>(10, 5, -1);
  set->InsertColumn(example::Column("Time", "s", "0", 1, AxisX, 3));
  auto named = example::Column("Flow", "l/s", "0", 2, AxisY1);
  // The column is built like a time column with number 0, then gets a named source. Only the name
  // "Flow" links it to the message sent below.
  named->Source = std::make_unique<TChanDescription>(ChanKind::NamedChannel, 0, "Flow", nullptr);
  set->InsertColumn(std::move(named));
  A().Tables->Insert(new TTable("Flows", std::move(set), false, false, false, false, 0, nullptr));
  auto connected = TTable::CreateFor(std::make_unique<TChanDescription>(ChanKind::Sensor, 2, "", nullptr).get());
  const std::string sensorTable = connected->Name();
  A().Tables->Insert(connected.release());
  ASSERT_NE(A().Tables->FindTable("Flows"), nullptr);
  // Posted, not sent: the name travels with the message and the table is gone only after Settle
  // has let it be handled.
  platform::PostMessageValue(window_->Handle(), platform::WM_NAMED_CHANNEL_REMOVED, 0, std::string("Flow"));
  harness::Settle();
  EXPECT_EQ(A().Tables->FindTable("Flows"), nullptr);
  // While the sensor at 2 changes, its default table stays.
  window_->BeginChannelChange({2});
  window_->RemoveChannelElements(ChanKind::Sensor, 2, "");
  EXPECT_NE(A().Tables->FindTable(sensorTable), nullptr);
  window_->EndChannelChange();
  EXPECT_TRUE(window_->ProtectedChannels.Empty());
  window_->RemoveChannelElements(ChanKind::Sensor, 2, "");
  EXPECT_EQ(A().Tables->FindTable(sensorTable), nullptr);
}

TEST_F(MainWindowChannelsTest, AnotherInterfaceTakesTheSensorsOverAndADeclinedTransferKeepsEverything) {
  OpenMeasuring();
  TBoxWindow* old = window_->BoxWindow();
  ASSERT_NE(old, nullptr);
  std::vector<std::string> sensors;
  for (int32_t p = 1; p <= 4; ++p) {
    ASSERT_NE(old->SensorDescriptionAt(p), nullptr) << p;
    sensors.push_back(old->SensorDescriptionAt(p)->Name);
  }
  const int32_t tables = A().Tables->Count;
  // Emptied so that the loop below sees only the boxes shown by this replacement, none of which
  // may be the transfer question.
  harness::Shell().Boxes.clear();
  window_->ReplaceInterface("\\AppFlash\\KestoCE\\Boxes\\Bexil16.box", false);
  harness::Settle();
  TBoxWindow* box = window_->BoxWindow();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->box, nullptr);
  EXPECT_NE(box->box->FileName.find("Bexil16"), std::string::npos);
  EXPECT_NE(A().BoxFileName.find("Bexil16"), std::string::npos);
  for (const auto& shown : harness::Shell().Boxes) EXPECT_NE(shown.Text, Lstr(870));
  // Each sensor on the first free position that takes it: the leaders of Bexil16's groups.
  std::vector<std::string> carried;
  // Walking positions upward and comparing names in order proves that the sensors kept their
  // sequence as well as arriving. Position 5 being taken shows that they were spread out and not
  // copied to 1 to 4.
  for (int32_t p = 1; p <= box->PositionCount(); ++p)
    if (box->IsConnected(p, false) && box->SensorDescriptionAt(p)) carried.push_back(box->SensorDescriptionAt(p)->Name);
  EXPECT_EQ(carried, sensors);
  EXPECT_TRUE(box->IsConnected(5, false));
  EXPECT_EQ(A().Tables->Count, tables);
  // The tables must follow to the new positions: one still naming an old, now empty position fails
  // here.
  for (int32_t t = 0; t < A().Tables->Count; ++t)
    for (int p : Positions(*A().Tables->Table(t))) EXPECT_TRUE(box->IsConnected(p, false)) << p;
  EXPECT_EQ(window_->PendingBoxWindow, nullptr);
  // The device screen's frame follows the new box window.
  ASSERT_NE(window_->BoxWindowFrame(), nullptr);
  EXPECT_EQ(window_->BoxWindowFrame()->Box(), box);

  // The sound interface takes none of them: declining the question keeps the interface; its
  // reconnection is retried until Ignore.
  harness::Shell().Boxes.clear();
  // Answers are used up in order and are the Windows button codes: 7 is No to the transfer, 4
  // Retry and 5 Ignore for the reconnection.
  harness::Shell().Answers = {7, 4, 5};
  window_->ReplaceInterface("\\AppFlash\\KestoCE\\Boxes\\Sound.box", false);
  harness::Settle();
  ASSERT_FALSE(harness::Shell().Boxes.empty());
  EXPECT_EQ(harness::Shell().Boxes[0].Text, Lstr(870));
  EXPECT_EQ(window_->BoxWindow(), box);
  EXPECT_TRUE(box->IsConnected(5, false));
  EXPECT_EQ(A().Tables->Count, tables);
  harness::Shell().Answers.clear();
}

TEST_F(MainWindowChannelsTest, ClearingTheInterfaceTakesTheMeasuredTablesAlongAndItsFrame) {
  OpenMeasuring();
  TBoxWindow* box = window_->BoxWindow();
  ASSERT_NE(box, nullptr);
  // The opened activity's box window has its frame on the device screen, shown with it.
  ASSERT_NE(window_->BoxWindowFrame(), nullptr);
  EXPECT_EQ(window_->BoxWindowFrame()->Box(), box);
  box->Show();
  harness::Settle();
  EXPECT_TRUE(window_->BoxWindowFrame()->isVisible());
  EXPECT_EQ(window_->BoxWindowFrame()->geometry(), QRect(box->Left(), box->Top(), box->Width(), box->Height()));
  // With no tables to start from, the check that none is measured afterwards would prove nothing.
  ASSERT_GT(A().Tables->Count, 0);
  // The callback receives the interface name by reference; emptying it asks for no interface, and
  // returning true accepts the change.
  ASSERT_TRUE(window_->ChangeActivitySettings(
      [](TActivity&, std::string& name, bool) {
        name.clear();
        return true;
      },
      false, false));
  harness::Settle();
  EXPECT_EQ(window_->BoxWindow(), nullptr);
  EXPECT_EQ(window_->BoxWindowFrame(), nullptr);
  EXPECT_TRUE(A().BoxFileName.empty());
  for (int32_t t = 0; t < A().Tables->Count; ++t) EXPECT_FALSE(A().Tables->Table(t)->IsMeasured());
  // A current measurement must still exist without an interface, but no longer with a sensor
  // channel at position 1.
  ASSERT_NE(CurrentMeasurement(), nullptr);
  EXPECT_FALSE(HasSensorChannel(CurrentMeasurement(), 1));
}

TEST_F(MainWindowChannelsTest, ASensorDroppedOnAnotherAnsweredNoGoesBackAndBothStay) {
  OpenMeasuring();
  TBoxWindow* box = window_->BoxWindow();
  ASSERT_NE(box, nullptr);
  box->Show();
  harness::Settle();
  TBoxWindowFrame* frame = window_->BoxWindowFrame();
  ASSERT_NE(frame, nullptr);
  tactuatorwindow* first = box->WindowAt(1);
  tactuatorwindow* second = box->WindowAt(2);
  ASSERT_TRUE(first && second);
  TActuatorWindowFrame* f = frame->FrameOf(first);
  ASSERT_NE(f, nullptr);
  const QPoint home = f->pos();
  // Mouse points are relative to the dragged frame. Pressing at (10, 10) and releasing at the
  // distance between both windows plus 10 moves the frame by exactly that distance, so it lands on
  // the second sensor.
  const QPoint onto(second->Left() - first->Left() + 10, second->Top() - first->Top() + 10);
  harness::Shell().Boxes.clear();
  harness::Shell().Answers = {7};
  QTest::mousePress(f, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(f, onto);
  QTest::mouseRelease(f, Qt::LeftButton, {}, onto);
  harness::Settle();
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(888));
  EXPECT_EQ(box->WindowAt(1), first);
  EXPECT_EQ(box->WindowAt(2), second);
  EXPECT_EQ(first->Position, 1);
  EXPECT_EQ(frame->FrameOf(first)->pos(), home);
  harness::Shell().Answers.clear();
}

TEST_F(MainWindowChannelsTest, AConvertedInputIsDisconnectedOnlyAfterItsQuestions) {
  OpenMeasuring();
  TBoxWindow* box = window_->BoxWindow();
  ASSERT_NE(box, nullptr);
  tactuatorwindow* w = box->WindowAt(2);
  ASSERT_NE(w, nullptr);
  // Sends the query for position 2 and returns its verdict: 1 lets the sensor go, 0 keeps it.
  // Boxes are cleared on each call, so their count is that of one query.
  const auto ask = [&](std::deque<int32_t> answers) {
    harness::Shell().Boxes.clear();
    harness::Shell().Answers = std::move(answers);
    return platform::SendMessage(window_->Handle(), platform::WM_QUERY_CONNECTION_CHANGE, 2,
                                 reinterpret_cast<platform::LPARAM>(w));
  };
  EXPECT_EQ(ask({}), 1);
  EXPECT_TRUE(harness::Shell().Boxes.empty());
  // Converting the input is what brings up the first question; before this the same query passed
  // without any box.
  w->SetUseAs(1);
  EXPECT_EQ(ask({7}), 0);
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Text, LstrByName("DisconnectConvertedCounter"));
  EXPECT_EQ(ask({6}), 1);
  // With values measured at the position the second question decides.
  tMeasureColl& run = *CurrentMeasurement();
  run.AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 2, "", nullptr));
  run.UpdateChannelMap();
  run.AddValue(0, 0.0, 0);
  run.AddValue(run.PositionChannel[1], 1.0, 0);
  // Yes (6) to the conversion and No (7) to the measured values gives 0: both questions must be
  // answered Yes before the sensor may go.
  EXPECT_EQ(ask({6, 7}), 0);
  ASSERT_EQ(harness::Shell().Boxes.size(), 2u);
  EXPECT_EQ(harness::Shell().Boxes[1].Text, Lstr(388));
  EXPECT_EQ(ask({6, 6}), 1);
  w->SetUseAs(0);
  harness::Shell().Answers.clear();
}

}  // namespace
