// The data-selection window: a stretch or single points kept or removed.
#include "analysis/selection/SelectDataWindowU.h"
#include "analysis/tests/window/WindowFixture.h"
#include "platform/win/qt/DeviceScreen.h"

namespace {

class SelectDataWindowTest : public WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    LoadSelectDataTexts();
  }
  // x 0..9, v = 10 x.
  TTable& Ten(bool rising = true) {
    std::vector<double> x, v;
    for (int i = 0; i < 10; ++i) {
      x.push_back(rising ? i : (i * 7) % 10);
      v.push_back(10 * x.back());
    }
    return Make(x, {{"v", v}});
  }
  TSelectDataWindow* Open(TTable& t, double begin = 0, double end = -1) {
    return Create<TSelectDataWindow>(nullptr, &t, 2, &Styles(t), begin, end, 0, -1, 0, -1);
  }
  // The x of the rows left (a table of its own rows keeps its row count; the rows after hold
  // no value).
  static std::vector<double> Xs(TTable& t) {
    std::vector<double> out;
    for (int32_t r = 1; r <= t.Columns->RowCount(); ++r)
      if (const TCell c = Cell(*t.Columns, 1, r); c.Status == ValueStatus::Valid) out.push_back(c.Value);
    return out;
  }
  static void PointMode(TSelectDataWindow* w) {
    w->li_typelist->SetItemIndex(1);
    w->TypeListSelect();
  }
};

TEST_F(SelectDataWindowTest, TypedStretchIsKeptOrRemoved) {
  for (const bool keep : {true, false}) {
    TTable& t = Ten();
    auto* w = Open(t);
    Run(w, [&] {
      EXPECT_EQ(w->Mode, 2);
      ASSERT_NE(w->RangeGraph(), nullptr);
      EXPECT_EQ(w->id_aa->Text(), "3.00") << "the middle third";
      w->id_bb->SetText("5");
      w->id_aa->SetText("3");
      EXPECT_EQ(w->RangeGraph()->Edges, (TSelectionEdges{{3, 4}, {5, 6}}));
      EXPECT_TRUE(w->OkBtn->Enabled());
      (keep ? w->id_addcolumn : w->id_replacecolumn)->SetChecked(true);
      Answers.push_back(mrYes);
      w->OkBtn->Click();
    });
    EXPECT_EQ(Xs(t), keep ? (std::vector<double>{3, 4, 5}) : (std::vector<double>{0, 1, 2, 6, 7, 8, 9}));
    Acts.Tables.FreeAll();
  }
}

TEST_F(SelectDataWindowTest, UnsortedStretchPicksRowsByTheirX) {
  TTable& t = Ten(false);  // x 0, 7, 4, 1, 8, 5, 2, 9, 6, 3
  auto* w = Open(t, 2, 4);
  Run(w, [&] {
    EXPECT_TRUE(w->ch_sort->Enabled());
    w->ch_sort->SetChecked(false);
    w->ch_sortClick(w->ch_sort);
    EXPECT_EQ(w->RangeGraph()->Edges.Begin.X, 2);
    EXPECT_EQ(w->RangeGraph()->Edges.End.X, 4);
    EXPECT_EQ(w->PickedRows(), (std::vector<int32_t>{3, 7, 10}));
    Answers.push_back(mrNo);
    EXPECT_FALSE(w->ApplySelection(true)) << "No deletes nothing";
    EXPECT_EQ(t.Columns->RowCount(), 10);
    Answers.push_back(mrYes);
    EXPECT_TRUE(w->ApplySelection(true));
  });
  EXPECT_EQ(Xs(t), (std::vector<double>{4, 2, 3}));
}

TEST_F(SelectDataWindowTest, PointsPickedAndKept) {
  TTable& t = Ten();
  auto* w = Open(t);
  Run(w, [&] {
    PointMode(w);
    auto* g = w->PointGraph();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(w->AllSpeed->Visible());
    EXPECT_FALSE(w->KeyboardBtn->Visible());
    EXPECT_FALSE(w->OkBtn->Enabled()) << "nothing picked";
    g->NonePoints();
    EXPECT_FALSE(w->OkBtn->Enabled());
    for (int32_t row : {2, 3, 7}) {
      g->ScanRow = row;
      EXPECT_TRUE(g->processKey(45));
    }
    g->ScanRow = 3;
    EXPECT_TRUE(g->processKey(45)) << "insert on a selected row changes nothing";
    g->ScanRow = 4;
    EXPECT_TRUE(g->processKey(46)) << "delete on an unselected row changes nothing";
    EXPECT_EQ(g->Selection, (TPointSet{2, 3, 7}));
    EXPECT_TRUE(w->OkBtn->Enabled());
    Window().Take();
    w->id_addcolumn->SetChecked(true);
    Answers.push_back(mrYes);
    w->OkBtn->Click();
  });
  EXPECT_EQ(Xs(t), (std::vector<double>{1, 2, 6}));
  EXPECT_EQ(t.Column(1)->LineKind, 0);
  EXPECT_EQ(t.Column(1)->MarkerKind, 3);
  const std::vector<platform::UINT> messages = TableMessages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2], platform::WM_TABLE_COLUMNS_CHANGED);
  EXPECT_EQ(messages.back(), platform::WM_ITEM_CHANGED);

  // The next window opens in point mode.
  auto* next = Open(t);
  Run(next, [&] { EXPECT_EQ(next->Mode, 1); });
}

TEST_F(SelectDataWindowTest, TypedEdgesAndSteps) {
  TTable& t = Ten();
  auto* w = Open(t);
  Run(w, [&] {
    w->id_bb->SetText("3");
    w->id_aa->SetText("5");
    EXPECT_EQ(w->RangeGraph()->Edges, (TSelectionEdges{{3, 4}, {3, 4}})) << "the single point nearest 3";
    EXPECT_FALSE(w->OkBtn->Enabled());
    w->id_aa->SetText("2");
    w->StepEdge(1);
    EXPECT_EQ(w->id_aa->Text(), "3.00");
    EXPECT_EQ(w->RangeGraph()->Edges, (TSelectionEdges{{3, 4}, {3, 4}})) << "3 and 3: one point";
    w->id_aa->SetText("abc");
    w->StepEdge(1);
    w->StepEdge(2);
    EXPECT_EQ(w->id_aa->Text(), "abc") << "a step on a text that is no number does nothing";
  });
}

// The stylus drags the end edge along the data; the edit follows, and OK keeps the stretch.
TEST_F(SelectDataWindowTest, AStrokeDragsTheEndEdge) {
  TTable& t = Ten();
  auto* w = Open(t, 2, 5);
  Run(w, [&] {
    harness::Settle();
    auto* g = w->RangeGraph();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Edges, (TSelectionEdges{{2, 3}, {5, 6}}));
    QWidget* screen = harness::ScreenWidget();
    auto onScreen = [&](QPoint p) { return screen->mapFromGlobal(g->Widget()->mapToGlobal(p)); };
    const QPoint grip = g->EndHit.center();
    const QPoint to(g->XToPixel(8), grip.y());
    harness::Stroke({onScreen(grip), onScreen((grip + to) / 2), onScreen(to)});
    EXPECT_EQ(g->Edges, (TSelectionEdges{{2, 3}, {8, 9}}));
    EXPECT_EQ(w->id_bb->Text(), "8.00");
    w->id_addcolumn->SetChecked(true);
    Answers.push_back(mrYes);
    w->OkBtn->Click();
  });
  EXPECT_EQ(Xs(t), (std::vector<double>{2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace

namespace {

TEST_F(SelectDataWindowTest, Pictures) {
  TTable& t = Ten();
  auto* w = Open(t);
  const auto golden = [](const std::string& name) {
    return harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(),
                                  std::filesystem::path(KESTO_TEST_DATA) / "golden", name);
  };
  Run(w, [&] {
    harness::Settle();
    EXPECT_TRUE(golden("select-range"));
    PointMode(w);
    w->PointGraph()->OddPoints();
    harness::Settle();
    EXPECT_TRUE(golden("select-points"));
  });
}

}  // namespace
