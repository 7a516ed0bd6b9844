// The slope window on a table: the tangent at the start, its keys, the stylus, the grid toggle,
// invalid rows, the copied text and the picture.
#include <QClipboard>
#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

#include "analysis/slope/SlopeWindowU.h"
#include "analysis/tests/window/WindowFixture.h"
#include "platform/win/qt/DeviceScreen.h"

namespace {

class SlopeWindowTest : public WindowFixture {
protected:
  TSlopeWindow* Open(TTable& t) { return Create<TSlopeWindow>(nullptr, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1); }
};

TEST_F(SlopeWindowTest, TangentAtTheCentreTurnedByKeysAndCopied) {
  TTable& t = Make({0, 1, 2, 3, 4}, {{"v", {0, 1, 4, 9, 16}}});
  t.Column(0)->UnitText = "s";
  t.Column(1)->UnitText = "m";
  auto* w = Open(t);
  Run(w, [&] {
    tslopedrawwindow* g = w->SlopeGraph();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->TangentShown);
    EXPECT_EQ(g->ScanRow, 3) << "the point nearest the centre";
    EXPECT_EQ(g->Angle, 45);
    EXPECT_EQ(w->Label5->Caption(), "m/s");
    EXPECT_TRUE(w->id_cstatic->Visible());
    EXPECT_EQ(w->id_cstatic->Caption(), " " + w->id_cc->Text());
    const struct {
      uint16_t Key;
      double Angle;
      int32_t Row;
    } keys[] = {{0x26, 45.5, 3}, {0x28, 45, 3}, {0x28, 44.5, 3}, {0x27, 44.5, 4}, {0x25, 44.5, 3}};
    for (const auto& k : keys) {
      EXPECT_TRUE(g->processKey(k.Key));
      EXPECT_DOUBLE_EQ(g->Angle, k.Angle) << k.Key;
      EXPECT_EQ(g->ScanRow, k.Row) << k.Key;
    }
    g->processKey(0x11);
    g->processKey(0x26);
    EXPECT_DOUBLE_EQ(g->Angle, 54.5) << "10 degrees while Ctrl is held";
    uint16_t ctrl = 0x11;
    g->KeyUp(ctrl, 0);
    g->processKey(0x26);
    EXPECT_DOUBLE_EQ(g->Angle, 55);

    w->ch_gridvisible->SetChecked(!w->ch_gridvisible->Checked());
    w->ch_gridvisibleClick(w->ch_gridvisible);
    EXPECT_TRUE(g->TangentShown) << "a grid toggle keeps the tangent";
    EXPECT_DOUBLE_EQ(g->Angle, 55);
    EXPECT_EQ(g->ScanRow, 3);

    w->CopySlopeClick(nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "t = 2.00\r\nv = 4.00\r\nSlope = " + w->id_cc->Text() + "\r\n");

    g->processKey(0x20);
    EXPECT_FALSE(g->TangentShown);
    EXPECT_FALSE(w->id_cstatic->Visible());
    g->processKey(0x20);
    EXPECT_TRUE(g->TangentShown);
    EXPECT_EQ(g->Angle, 45) << "shown anew at 45 degrees";
  });
}

TEST_F(SlopeWindowTest, KeysPressedOnAnyControlOfTheWindowTurnTheTangent) {
  TTable& t = Make({0, 1, 2, 3, 4}, {{"v", {0, 1, 4, 9, 16}}});
  auto* w = Open(t);
  Run(w, [&] {
    tslopedrawwindow* g = w->SlopeGraph();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(w->id_columns->Visible());
    w->id_columns->SetFocus();
    harness::Settle(2);
    ASSERT_TRUE(w->id_columns->Focused());
    const int32_t column = w->id_columns->ItemIndex();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    harness::Settle(2);
    EXPECT_DOUBLE_EQ(g->Angle, 45.5);
    EXPECT_FALSE(g->TangentShown) << "space went to the graph";
    EXPECT_EQ(w->id_columns->ItemIndex(), column) << "not to the column list";
  });
}

TEST_F(SlopeWindowTest, DraggedUprightAndTappedElsewhere) {
  TTable& t = Make({0, 1, 2, 3, 4}, {{"v", {0, 1, 2, 3, 4}}});
  auto* w = Open(t);
  Run(w, [&] {
    tslopedrawwindow* g = w->SlopeGraph();
    ASSERT_TRUE(g->LineDrawn);
    const int px = g->XToPixel(g->ScanX), py = g->YToPixel(g->ScanY);
    g->MouseDown(mbLeft, 0, px, py);
    EXPECT_TRUE(g->Dragging) << "a tap on the line";
    g->MouseMove(0, px, py - 40);
    EXPECT_DOUBLE_EQ(g->Angle, 90);
    EXPECT_TRUE(g->LineDrawn) << "an upright line is drawn";
    EXPECT_EQ(w->id_cc->Text(), " - ");
    g->MouseMove(0, px - 40, py - 40);
    EXPECT_DOUBLE_EQ(g->Angle, -45) << "a line has no sense of direction";
    g->MouseUp(mbLeft, 0, px - 40, py - 40);
    EXPECT_DOUBLE_EQ(g->Angle, -45) << "the drag's angle stays";
    EXPECT_EQ(g->ScanRow, 3);
    // Far from the line: a scan, then the tangent anew at the point.
    const int fx = g->XToPixel(4), fy = g->YToPixel(0);
    g->MouseDown(mbLeft, 0, fx, fy);
    EXPECT_FALSE(g->TangentShown);
    g->MouseUp(mbLeft, 0, fx, fy);
    EXPECT_TRUE(g->TangentShown);
    EXPECT_EQ(g->ScanRow, 5);
    EXPECT_EQ(g->Angle, 45);
  });
}

TEST_F(SlopeWindowTest, InvalidRowIsNeverTheTangentsPoint) {
  TTable& t = Make({0, 1, 2, 3, 4}, {{"v", {0, 1, std::nan(""), 3, 4}}});
  auto* w = Open(t);
  Run(w, [&] {
    tslopedrawwindow* g = w->SlopeGraph();
    EXPECT_TRUE(g->TangentShown);
    EXPECT_NE(g->ScanRow, 3);
    const int32_t from = g->ScanRow;
    g->processKey(from < 3 ? 0x27 : 0x25);
    EXPECT_NE(g->ScanRow, 3);
    EXPECT_EQ(std::abs(g->ScanRow - from), 2);
  });
}

TEST_F(SlopeWindowTest, TangentPicture) {
  TTable& t = Make({0, 1, 2, 3, 4, 5, 6}, {{"v", {0, 1, 4, 9, 16, 25, 36}}});
  auto* w = Open(t);
  Run(w, [&] {
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(),
                                       std::filesystem::path(KESTO_TEST_DATA) / "golden", "slope-tangent"));
  });
}

}  // namespace
