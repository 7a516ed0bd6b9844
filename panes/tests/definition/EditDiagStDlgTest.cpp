// The diagram style dialog: only the shown y columns are listed, codes the lists cannot show
// survive OK, the grid flag changes on OK only, and a one-column table shows nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "measure_ui/tests/MeasureUiFixture.h"
#include "panes/definition/EditDiagStDlg.h"
#include "panes/definition/GraphStyleFrame.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/qt/ModalLoop.h"

namespace {

class EditDiagStDlgTest : public MeasureUiTest {
protected:
  void SetUp() override {
    MeasureUiTest::SetUp();
    TActivity::SetCurrent(NewActivity());
  }
  void TearDown() override {
    TActivity::SetCurrent(nullptr);
    MeasureUiTest::TearDown();
  }
  static std::unique_ptr<TColumnType> Col(const std::string& name, uint8_t kind, uint8_t role, bool hidden = false) {
    auto c = std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(kind, 0, "", nullptr), 2, 0.0,
                                           10.0, 1, 1, 1, 3, 0, 0, hidden, false, false, role, 1, 0);
    return c;
  }
  // A diagram: x, two shown y columns, a hidden one.
  TTable* Diagram() {
    auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
    cols->InsertColumn(Col("n", ChanKind::RowNumber, AxisX));
    cols->InsertColumn(Col("a", ChanKind::ValueList, AxisY1));
    cols->InsertColumn(Col("b", ChanKind::ValueList, AxisY2));
    cols->InsertColumn(Col("h", ChanKind::ValueList, AxisY1, true));
    auto t = std::make_unique<TTable>("D", std::move(cols), false, false, true, false, 0, nullptr);
    TTable* raw = t.get();
    TActivity::Current()->TablesAndDiagrams()->InsertObject(std::move(t));
    return raw;
  }
  int32_t Run(TTable* table, const std::function<void(TEditDiagStDlg&)>& script) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      TEditDiagStDlg* d = nullptr;
      for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* f = dynamic_cast<TEditDiagStDlg*>(Screen->Forms(i)); f && f->Handle() == hwnd) d = f;
      ASSERT_NE(d, nullptr);
      script(*d);
      if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
    });
    TTable* var = table;
    return ExecuteDialog(Create<TEditDiagStDlg>(nullptr, var, table, table->Grid));
  }
};

TEST_F(EditDiagStDlgTest, UnshownCodesSurviveOk) {
  TTable* t = Diagram();
  t->Column(1)->LineWidth = 6;
  t->Column(1)->Colour = 11;
  EXPECT_EQ(Run(t,
                [](TEditDiagStDlg& d) {
                  EXPECT_EQ(d.id_Nummer->Items().Count(), 2) << "the shown y columns only";
                  EXPECT_TRUE(d.StyleFrame->Visible());
                  EXPECT_FALSE(d.id_MeterOmsY->Visible());
                  Tap(d.capOKBtn);
                }),
            mrOk);
  EXPECT_EQ(t->Column(1)->LineWidth, 6);
  EXPECT_EQ(t->Column(1)->Colour, 11);
  EXPECT_EQ(t->Columns->Count, 4);
  EXPECT_EQ(t->Name(), "D");
}

// The item of a list drawn as the open list or the face would draw it.
QImage DrawnItem(TComboBox* list, int32_t index, TOwnerDrawState state) {
  QImage image(60, 13, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  list->PaintItem(painter, image.rect(), index, state);
  return image;
}

TEST_F(EditDiagStDlgTest, ColoursShowAsSwatchesAndWidthsAsSamplesWithTheirFrames) {
  TTable* t = Diagram();
  t->Column(1)->Colour = 3;
  Run(t, [](TEditDiagStDlg& d) {
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), Goldens(), "diagram-style"));
    TGraphStyleFrame& f = *d.StyleFrame;
    EXPECT_EQ(f.cb_ColorY->Items().Count(), DialogHighestColour + 1);
    const QColor window = platform::ColorOf(ColorToRGB(clWindow));
    const QImage swatch = DrawnItem(f.cb_ColorY, 3, odSelected | odFocus);
    EXPECT_EQ(swatch.pixelColor(30, 6), platform::ColorOf(ColourOfCode(3)));
    EXPECT_EQ(swatch.pixelColor(3, 3), platform::ColorOf(ColourOfCode(3))) << "inset by 3";
    EXPECT_EQ(swatch.pixelColor(2, 6), window);
    EXPECT_EQ(swatch.pixelColor(1, 1), QColor(Qt::black)) << "the selection frame";
    EXPECT_EQ(swatch.pixelColor(58, 11), QColor(Qt::black));
    EXPECT_EQ(swatch.pixelColor(0, 0), platform::ColorOf(PaletteColor(15))) << "the focus frame's checker";
    EXPECT_EQ(swatch.pixelColor(1, 0), platform::ColorOf(PaletteColor(0)));
    const QImage plain = DrawnItem(f.cb_ColorY, 3, 0);
    EXPECT_EQ(plain.pixelColor(1, 1), window);
    EXPECT_EQ(plain.pixelColor(0, 0), window);
    for (int32_t i = 0; i < LineWidthItemCount; ++i) {
      const QImage sample = DrawnItem(f.cb_LineWidth, i, 0);
      int32_t ink = 0;
      for (int32_t y = 0; y < 13; ++y) ink += sample.pixelColor(30, y) != window;
      EXPECT_EQ(ink, LineWidthOfIndex(i)) << "item " << i;
      EXPECT_EQ(sample.pixelColor(2, 6), window) << "from left + 3";
    }
  });
}

TEST_F(EditDiagStDlgTest, TheGridFlagChangesOnOkOnly) {
  TTable* t = Diagram();
  Run(t, [](TEditDiagStDlg& d) {
    d.ch_GridVisible->SetChecked(false);
    d.ch_GridVisible->OnClick(d.ch_GridVisible);
    d.id_Nummer->SetItemIndex(1);
    d.id_NummerClick(nullptr);
    Tap(d.capCancelBtn);
  });
  EXPECT_TRUE(t->Grid) << "Cancel after picking another column";
  Run(t, [](TEditDiagStDlg& d) {
    d.ch_GridVisible->SetChecked(false);
    d.ch_GridVisible->OnClick(d.ch_GridVisible);
    Tap(d.capOKBtn);
  });
  EXPECT_FALSE(t->Grid);
}

TEST_F(EditDiagStDlgTest, AOneColumnTableShowsNothing) {
  auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
  cols->InsertColumn(Col("n", ChanKind::RowNumber, AxisX));
  TTable table("One", std::move(cols), false, false, true, false, 0, nullptr);
  TTable* var = &table;
  EXPECT_THROW(Create<TEditDiagStDlg>(nullptr, var, &table, table.Grid), EAbort);
}

}  // namespace
