// The sensor pane on the example activity, measured by the built-in port driver on the simulated
// board: the tiles with their values, the selection by double tap, the states of a tile when the
// plugged sensor is not the defined one, the removal through the tile's button and the pop-up.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "foundation/services/RunFlags.h"
#include "foundation/text/LanguageFile.h"
#include "measure_ui/startup/MeasureUiStartup.h"
#include "measure_ui/tests/sensors/SensorPaneFixture.h"

namespace {

using SensorQuadTest = SensorPaneTest;

TEST_F(SensorQuadTest, FourTilesShowTheValuesOfTheFourSensorsAsTheyChange) {
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  TSensorQuad* pane = MakePane(box);
  ASSERT_TRUE(pane->Active);
  ASSERT_EQ(pane->TileCount, 4);
  EXPECT_TRUE(host_.Run->Enabled()) << "every tile in order";
  for (int32_t k = 0; k < 4; ++k) {
    TSensorWindow* tile = pane->Tiles[static_cast<size_t>(k)];
    EXPECT_EQ(tile->Index, k + 1);
    EXPECT_EQ(tile->Group, std::vector<int32_t>{k + 1});
    EXPECT_EQ(tile->LineCount, 1) << k;
    EXPECT_FALSE(tile->MessageLabel->Visible()) << k;
    EXPECT_TRUE(tile->TitleBar->Visible()) << k;
    EXPECT_EQ(tile->TitleBar->Caption(), box->ChannelShortName(k + 1, false));
    EXPECT_EQ(tile->Color(), TileBackground(TTileState::InOrder));
  }
  // Two columns, two rows, 2 pixels apart from the edges and 4 from each other.
  const QImage first = Painted(pane);
  EXPECT_EQ(pane->Tiles[0]->BoundsRect(), Bounds(2, 2, 154, 84));
  EXPECT_EQ(pane->Tiles[3]->BoundsRect(), Bounds(160, 90, 154, 84));
  // Each value line in its tile's colour; the golden without the live digits.
  QImage masked = first;
  QPainter painter(&masked);
  for (TSensorWindow* tile : pane->Tiles) {
    const QRect line(tile->Left() + 4, tile->Top() + tile->Lines.Tops[0], tile->Width() - 8,
                     tile->Lines.Tops[1] - tile->Lines.Tops[0]);
    int coloured = 0;
    const QColor colour(tile->ValueColor & 0xFF, (tile->ValueColor >> 8) & 0xFF, (tile->ValueColor >> 16) & 0xFF);
    for (int y = line.top(); y <= line.bottom(); ++y)
      for (int x = line.left(); x <= line.right(); ++x) coloured += first.pixelColor(x, y) == colour;
    EXPECT_GT(coloured, 100) << tile->Index;
    painter.fillRect(line, Qt::white);
  }
  painter.end();
  EXPECT_TRUE(harness::MatchesGolden(masked, Goldens(), "sensor-pane-four"));
  // The voltage follows its sine: another paint a moment later shows another value.
  const std::string before = box->FormatValueAt(1, 0.0, true, true, -1, false, "");
  platform::Sleep(300);
  (void)Painted(pane);
  EXPECT_NE(box->FormatValueAt(1, 0.0, true, true, -1, false, ""), before);
  EXPECT_EQ(pane->Tiles[0]->Lines.Count, 1);
  EXPECT_EQ(pane->Tiles[0]->PositionAt(0), 1) << "the title bar means the first line";

  // A double tap shows the tile alone over the pane, another all of them again.
  pane->Tiles[1]->DblClick();
  EXPECT_EQ(pane->SelectedTile, 2);
  EXPECT_EQ(host_.Combo->ItemIndex(), 2);
  EXPECT_FALSE(pane->Tiles[0]->Visible());
  EXPECT_TRUE(pane->Tiles[1]->Visible());
  EXPECT_EQ(pane->Tiles[1]->BoundsRect(), Bounds(2, 2, pane->ClientWidth() - 4, pane->ClientHeight() - 4));
  pane->Tiles[1]->TitleBar->DblClick();
  EXPECT_EQ(pane->SelectedTile, 0);
  for (TSensorWindow* tile : pane->Tiles) EXPECT_TRUE(tile->Visible());
  // A selection outside the tiles shows all of them.
  pane->SelectSensor(7);
  EXPECT_EQ(pane->SelectedTile, 0);
}

TEST_F(SensorQuadTest, WithoutAnInterfaceThePaneShowsItsMessageAndNoMenu) {
  TActivity::SetCurrent(NewActivity());
  TSensorQuad* pane = MakePane(nullptr);
  EXPECT_FALSE(pane->Active);
  EXPECT_EQ(pane->TileCount, 0);
  EXPECT_EQ(pane->Caption(), LstrByName("NoPanelMsg"));
  EXPECT_EQ(Popup(pane, pane, TPoint{10, 10}), std::vector<std::string>{"(no menu)"});
}

TEST_F(SensorQuadTest, AnotherSensorThanTheDefinedOneAsksToBeExchangedAndItsRemovalIsAsked) {
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  // The activity defines another sensor at position 2 than the force sensor plugged there.
  tactuatorwindow* defined = box->WindowAt(2);
  ASSERT_NE(defined, nullptr);
  defined->GetDescription()->FileName = "*OTHER";
  TSensorQuad* pane = MakePane(box);
  TSensorWindow* force = pane->Tiles[1];
  EXPECT_EQ(force->Color(), TileBackground(TTileState::Exchange));
  EXPECT_TRUE(force->MessageLabel->Visible());
  EXPECT_FALSE(force->MessageBelowTitle);
  EXPECT_NE(force->MessageLabel->Caption().find(LstrByName("ConnectDefinedExchangeMsg")), std::string::npos);
  EXPECT_TRUE(force->ActionButton->Visible());
  EXPECT_EQ(force->ActionButton->Caption(), LstrByName("ExchangeSensorBtn"));
  EXPECT_FALSE(force->TitleBar->Visible());
  EXPECT_EQ(force->LineCount, 0);
  EXPECT_FALSE(host_.Run->Enabled());
  (void)Painted(pane);
  EXPECT_TRUE(harness::MatchesGolden(force->Widget()->grab().toImage(), Goldens(), "sensor-tile-exchange"));

  // Declined: nothing changes.
  main_.Answer = 0;
  force->ActionButton->Click();
  EXPECT_EQ(main_.Asked, std::vector<int32_t>{2});
  EXPECT_NE(box->SensorDescriptionAt(2), nullptr);
  EXPECT_FALSE(host_.Run->Enabled());
  // Allowed: the definition goes and the tile turns grey; the plugged sensor is named until the
  // next detection connects it, and then the run may start.
  main_.Answer = 1;
  force->ActionButton->Click();
  EXPECT_EQ(box->SensorDescriptionAt(2), nullptr);
  EXPECT_EQ(force->Color(), TileBackground(TTileState::NothingDefined));
  EXPECT_TRUE(force->MessageBelowTitle);
  EXPECT_TRUE(force->TitleBar->Visible());
  EXPECT_EQ(force->MessageLabel->Caption().rfind(LstrByName("UnknownSensorMsg") + "\r\n", 0), 0u);
  EXPECT_FALSE(host_.Run->Enabled());
  ASSERT_TRUE(Detect(box, [&] { return box->DetectedMatchesAt(2); }));
  pane->CheckAllSensors();
  EXPECT_EQ(force->Color(), TileBackground(TTileState::InOrder));
  EXPECT_TRUE(host_.Run->Enabled());
}

TEST_F(SensorQuadTest, ThePopUpFollowsTheSensorUnderTheTouchAndIsRefusedDuringARun) {
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  TSensorQuad* pane = MakePane(box);
  (void)Painted(pane);
  TSensorWindow* tile = pane->Tiles[0];
  EXPECT_EQ(Popup(pane, tile->TitleBar, TPoint{5, 5}),
            (std::vector<std::string>{"SensorSettings1", "MeasurementSettings1", "SetToZero1", "SetToValue1"}));
  EXPECT_EQ(pane->PopupPosition, 1) << "the title bar stands for the first line";
  // Zeroed: Reset Calibration is offered, and the tile shows the shifted value.
  (void)Popup(pane, tile, TPoint{20, 50}, "SetToZero1");
  ASSERT_NE(pane->SensorWindowAt(1), nullptr);
  EXPECT_TRUE(pane->SensorWindowAt(1)->ExtraShiftSet);
  EXPECT_EQ(Popup(pane, tile, TPoint{20, 50}),
            (std::vector<std::string>{"SensorSettings1", "MeasurementSettings1", "SetToZero1", "SetToValue1",
                                      "ResetCalibration1"}));
  (void)Popup(pane, tile, TPoint{20, 50}, "ResetCalibration1");
  EXPECT_FALSE(pane->SensorWindowAt(1)->ExtraShiftSet);
  (void)Popup(pane, tile, TPoint{20, 50}, "MeasurementSettings1");
  EXPECT_EQ(host_.MeasurementSettings, 1);
  // The message label refers to no position.
  EXPECT_EQ(Popup(pane, tile->MessageLabel, TPoint{5, 5}),
            (std::vector<std::string>{"SensorSettings1", "MeasurementSettings1"}));
  // Within 50 ms of the last one, none.
  pane->ContextMenuHandled = true;
  pane->LastContextMenuTick = platform::GetTickCount();
  bool shown = false;
  TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu&) {
    shown = true;
    return std::string();
  });
  pane->TilePopup(*tile, tile->ClientToScreen(TPoint{5, 5}));
  TKestoGeneralPanel::ResetPopupScript();
  EXPECT_FALSE(shown);
  SetRunActive(true);
  EXPECT_EQ(Popup(pane, tile, TPoint{20, 50}), std::vector<std::string>{"(no menu)"});
  SetRunActive(false);
}

TEST_F(SensorQuadTest, ARightClickOrALongPressOnATileItsTitleOrItsMessageOpensTheMenuAndADoubleTapIsTheTiles) {
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  TSensorQuad* pane = MakePane(box);
  (void)Painted(pane);
  TSensorWindow* tile = pane->Tiles[1];
  std::vector<TControl*> opened;
  const auto press = [&](TControl* control, TMouseButton button, int holdMilliseconds) {
    pane->ContextMenuHandled = false;
    TKestoGeneralPanel::ScriptNextPopup([&, control](TPopupMenu&) {
      opened.push_back(control);
      return std::string();
    });
    control->MouseDown(button, 0, 5, 5);
    if (holdMilliseconds > 0) QTest::qWait(holdMilliseconds);
    control->MouseUp(button, 0, 5, 5);
    TKestoGeneralPanel::ResetPopupScript();
  };
  const std::vector<TControl*> controls{tile, tile->TitleBar, tile->MessageLabel};
  for (TControl* control : controls) press(control, mbRight, 0);
  EXPECT_EQ(opened, controls) << "a right click on each";
  opened.clear();
  press(tile->MessageLabel, mbLeft, 0);
  press(tile->TitleBar, mbLeft, TKestoGeneralPanel::LongPressMilliseconds + 200);
  EXPECT_EQ(opened, std::vector<TControl*>{tile->TitleBar}) << "only the press held long";
  tile->MessageLabel->DblClick();
  EXPECT_EQ(pane->SelectedTile, tile->Index) << "the label's double tap selects its tile";
}

TEST_F(SensorQuadTest, TheMainWindowMakesTheSensorPaneForItsSlot) {
  TMainWindowCreators creators;
  AddMeasureUiCreators(creators);
  ASSERT_TRUE(creators.Panes[pkSENSORS]);
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  auto* pane = dynamic_cast<TSensorQuad*>(creators.Panes[pkSENSORS](parent_, nullptr, box));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->PageKind, pkSENSORS);
  EXPECT_EQ(pane->Item, nullptr);
  EXPECT_EQ(pane->TileCount, 4);
  // In the old pane's place: the old one goes, the new one shows the same box window.
  auto* replacing = dynamic_cast<TSensorQuad*>(creators.Panes[pkSENSORS](parent_, pane, box));
  ASSERT_NE(replacing, nullptr);
  EXPECT_FALSE(pane->Active);
  EXPECT_EQ(replacing->TileCount, 4);
  harness::Settle();
}

// A box window without driver on an interface description of the image's Boxes folder (or one
// the test wrote), attached to a new open activity, its positions reported empty.
TBoxWindow* OpenWithoutDriver(const std::string& BoxName) {
  TActivity::SetCurrent(NewActivity());
  TActivity::Current()->AttachBoxWindow(
      CreateBoxWindow(nullptr, image_folder::BoxPath(BoxName), "", "", false, false, false));
  auto* box = dynamic_cast<TBoxWindow*>(TActivity::Current()->ActivityBoxWindow());
  if (box)
    for (ActuatorPosDesc& pos : box->box->Positions) pos.LastDetect.Status = -1;
  return box;
}

TEST_F(SensorQuadTest, ThreeGroupsFillTwoRowsAndMoreThanFourGetFourTiles) {
  std::string three = ReadShipped("Boxes/Bexil4.box");
  three = three.substr(0, three.find("[Position4]"));
  three.replace(three.find("Positions=4"), 11, "Positions=3");
  three.erase(three.find("[Interfaces]"), three.find("[Capability]") - three.find("[Interfaces]"));
  WriteBox("Three.box", three);
  TBoxWindow* box = OpenWithoutDriver("Three.box");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->PositionCount(), 3);
  TSensorQuad* pane = MakePane(box);
  ASSERT_EQ(pane->TileCount, 3);
  const QImage shot = Painted(pane);
  EXPECT_EQ(pane->Tiles[2]->BoundsRect(), Bounds(2, 90, 154, 84)) << "the third tile starts the second row";
  for (TSensorWindow* tile : {pane->Tiles[0], pane->Tiles[1], pane->Tiles[2]}) {
    // Nothing defined, nothing detected: grey, titled, an empty message, in order.
    EXPECT_EQ(tile->Color(), TileBackground(TTileState::NothingDefined));
    EXPECT_EQ(tile->TitleBar->Caption(), box->ChannelShortName(tile->Index, false));
    EXPECT_TRUE(tile->MessageLabel->Caption().empty());
  }
  EXPECT_TRUE(host_.Run->Enabled());
  EXPECT_TRUE(harness::MatchesGolden(shot, Goldens(), "sensor-pane-three"));

  // The demonstration box's six positions: tiles for the first four only.
  pane->Free();
  TBoxWindow* demo = OpenWithoutDriver("Demo.box");
  ASSERT_NE(demo, nullptr);
  ASSERT_GT(demo->GroupCount(), 4);
  EXPECT_EQ(MakePane(demo)->TileCount, 4);
}

TEST_F(SensorQuadTest, ASensorReadOnlyWhileMeasuringShowsItsMessageAndCannotBeSet) {
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  box->box->Positions[1].CanStandByHere = false;
  TSensorQuad* pane = MakePane(box);
  TSensorWindow* force = pane->Tiles[1];
  (void)Painted(pane);
  EXPECT_TRUE(force->NotAvailableShown);
  EXPECT_TRUE(harness::MatchesGolden(force->Widget()->grab().toImage(), Goldens(), "sensor-tile-no-standby"));
  EXPECT_EQ(Popup(pane, force, TPoint{20, 50}), (std::vector<std::string>{"SensorSettings1", "MeasurementSettings1"}));
  // The voltage beside it is read as ever.
  EXPECT_FALSE(pane->Tiles[0]->NotAvailableShown);
}

TEST_F(SensorQuadTest, TheLastShownPositionOfAGroupStaysShown) {
  TBoxWindow* box = OpenActivity();
  ASSERT_NE(box, nullptr);
  TSensorQuad* pane = MakePane(box);
  EXPECT_FALSE(pane->CanHidePosition(1));
  pane->SetPositionShown(1, false);
  EXPECT_TRUE(pane->PositionShown(1));
  EXPECT_EQ(pane->Tiles[0]->LineCount, 1);
  // Positions outside 1..32 are never shown and change nothing.
  pane->SetPositionShown(33, true);
  EXPECT_FALSE(pane->PositionShown(33));
  EXPECT_FALSE(pane->PositionShown(0));
}

}  // namespace
