// The box window's messages as the sensor pane, the dialogs and the main window send them.
#include <gtest/gtest.h>

#include "foundation/text/LanguageFile.h"
#include "interface/driver/Board.h"
#include "interface/sensors/Actuator.h"
#include "interface/tests/boxwindow/BoxWindowFixture.h"

namespace {

class BoxMessages : public BoxWindowFixture {
protected:
  static platform::LRESULT Send(const TBoxWindow& W, platform::UINT Msg, platform::WPARAM WParam,
                                platform::LPARAM LParam = 0) {
    return platform::SendMessage(W.Handle(), Msg, WParam, LParam);
  }
  template <class T>
  static platform::LPARAM Address(T& Value) {
    return reinterpret_cast<platform::LPARAM>(&Value);
  }
};

TEST_F(BoxMessages, AnswersOfThePositions) {
  auto w = Open("Demo.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\n[Connect2]\nSensor=1\n"));
  ASSERT_TRUE(w);
  tActuator* volts = w->SlotDescription(1);
  // Demo has one position for the voltage sensor, and it is taken.
  EXPECT_EQ(Send(*w, BoxMessage::WindowsLeft, 0, Address(*volts)), 0);
  EXPECT_EQ(Send(*w, BoxMessage::ConnectedWindows, 0, Address(*volts)), 1);
  EXPECT_EQ(Send(*w, BoxMessage::CanSetThreshold, 2), 1);
  EXPECT_EQ(Send(*w, BoxMessage::CanSetThreshold, 3), 0);
  EXPECT_EQ(Send(*w, BoxMessage::FirstOfGroup, 2), 0);  // not in a group
  EXPECT_EQ(Send(*w, BoxMessage::FirstOfGroup, 0), 0);
  auto grouped = Open("Bexil16.box", "");
  EXPECT_EQ(Send(*grouped, BoxMessage::FirstOfGroup, 5), 1);
  EXPECT_EQ(Send(*grouped, BoxMessage::FirstOfGroup, 6), 0);
  EXPECT_EQ(Send(*w, BoxMessage::CanSetToZero, 0), 1);
  TSliderRange range{-1, -1};
  EXPECT_EQ(Send(*w, BoxMessage::SliderRange, 6, Address(range)), 1);
  EXPECT_DOUBLE_EQ(range.High, 255.0);
  EXPECT_EQ(Send(*w, BoxMessage::SliderRange, 2, Address(range)), 0);
  std::string text;
  Send(*w, BoxMessage::VoltRangeText, 0, Address(text));
  EXPECT_EQ(text, "(0 .. 5)");
  Send(*w, BoxMessage::VoltRangeText, 7, Address(text));
  EXPECT_EQ(text, "(0 .. 5)");
  tLastDetectRec rec{-2, "X", "Y"};
  Send(*w, BoxMessage::SetLastDetect, 3, Address(rec));
  const auto* kept = reinterpret_cast<const tLastDetectRec*>(Send(*w, BoxMessage::LastDetectOf, 3));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Ident, "X");
  EXPECT_EQ(Send(*w, BoxMessage::LastDetectOf, 9), 0);
}

TEST_F(BoxMessages, WindowsAreAddedOnlyAsFarAsPositionsAreLeft) {
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\n[Connect1]\nSensor=1\n"));
  ASSERT_TRUE(w);
  tActuator* volts = w->SlotDescription(1);
  EXPECT_EQ(Send(*w, BoxMessage::WindowsLeft, 0, Address(*volts)), 3);
  EXPECT_NE(Send(*w, BoxMessage::AddWindows, 5, Address(*volts)), 0);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(ShelfWindows(*w, volts), 3);
  EXPECT_EQ(Send(*w, BoxMessage::WindowsLeft, 0, Address(*volts)), 0);
  // No slot holds it: nothing.
  tActuator loose(true);
  EXPECT_EQ(Send(*w, BoxMessage::AddWindows, 1, Address(loose)), 0);
}

TEST_F(BoxMessages, RemovingADescriptionFreesItsWindowsAndItsSlot) {
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\nNumberS1=2\n[Connect1]\nSensor=1\n"));
  ASSERT_TRUE(w);
  Send(*w, BoxMessage::RemoveDescription, 0, Address(*w->SlotDescription(1)));
  EXPECT_EQ(w->WindowAt(1), nullptr);
  EXPECT_EQ(w->SlotDescription(1), nullptr);
  EXPECT_TRUE(Asked.empty());
}

TEST_F(BoxMessages, ADescriptionStoredOnlyInTheActivityGoesOnlyAfterYes) {
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\n[Connect1]\nSensor=1\n"));
  ASSERT_TRUE(w);
  tActuator* d = w->SlotDescription(1);
  d->FileName.clear();  // as an embedded description has none
  tactuatorwindow* shown = w->WindowAt(1);
  Replies = {IdNo};
  Send(*w, BoxMessage::RemoveDescription, 0, Address(*d));
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text, LstrFmt(525, d->Name));
  EXPECT_EQ(Asked[0].Caption, Lstr(526));
  EXPECT_EQ(w->WindowAt(1), shown) << "No changes nothing";
  EXPECT_EQ(w->SlotDescription(1), d);
  Replies = {IdYes};
  Send(*w, BoxMessage::RemoveDescription, 0, Address(*d));
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_EQ(w->WindowAt(1), nullptr);
  EXPECT_EQ(w->SlotDescription(1), nullptr);
}

TEST_F(BoxMessages, AFreePlaceholderUntilEverySlotIsTaken) {
  std::string ini = "[BoxWindow]\nSensors=16\n";
  for (int k = 1; k <= 16; ++k) ini += "Sensor" + std::to_string(k) + "=*LIGHT05V\n";
  auto w = Open("Bexil4.box", Activity(ini));
  ASSERT_TRUE(w);
  EXPECT_EQ(Send(*w, BoxMessage::FreePlaceholder, 1), 0);
  EXPECT_EQ(Send(*w, BoxMessage::FreePlaceholder, 0), 0);  // Bexil4 has no actuator slots
  auto empty = Open("Demo.box", "");
  EXPECT_EQ(Send(*empty, BoxMessage::FreePlaceholder, 1), 1);
  EXPECT_EQ(Send(*empty, BoxMessage::FreePlaceholder, 0), 1);
}

TEST_F(BoxMessages, ADroppedWindowTakesThePositionUnderIt) {
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\n"));
  ASSERT_TRUE(w);
  tactuatorwindow* s = nullptr;
  for (const auto& c : w->Children())
    if (!c->IsPlaceholder()) s = c.get();
  ASSERT_NE(s, nullptr);
  const ::ActuatorPosDesc& port3 = w->box->Positions[2];
  s->SetPlace(port3.x - 23 + 3, port3.y - 17 - 2);
  EXPECT_EQ(Send(*w, BoxMessage::Dropped, 1, static_cast<platform::LPARAM>(s->Handle())), 3);
  EXPECT_EQ(w->WindowAt(3), s);
  EXPECT_EQ(s->Position, 3);
  // Outside every position, the main window is asked; its refusal keeps it where it was.
  s->SetPlace(0, 0);
  EXPECT_EQ(Send(*w, BoxMessage::Dropped, 1, static_cast<platform::LPARAM>(s->Handle())), 3);
  EXPECT_EQ(MainWindowGot(BoxMessage::MayLeave).size(), 1u);
  EXPECT_EQ(w->WindowAt(3), s);
}

}  // namespace
