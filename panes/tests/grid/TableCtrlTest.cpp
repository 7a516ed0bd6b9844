// The grid control on the device screen: geometry, what a change redraws, keys, clipboard and
// undo of texts.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include <map>

#include "platform/ce/Clock.h"
#include "platform/ce/Utf8.h"
#include "platform/lcl/Forms.h"
#include "platform/rtl/RtlServices.h"
#include "platform/win/Messages.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/qt/Clipboard.h"
#include "panes/grid/TableCtrl.h"
#include "panes/grid/EditCtrl.h"
#include "shell/input/InputPanels.h"
#include "shell/tests/dialogs/DialogFixture.h"

namespace {

// A grid over a map of texts.
class TextGrid : public TTableCtrl {
public:
  using TTableCtrl::TTableCtrl;
  std::string GetCellText(int32_t Col, int32_t Row, int32_t, bool) override {
    if (Col == 0) return std::to_string(Row);
    auto it = Texts.find({Col, Row});
    return it == Texts.end() ? std::string() : it->second;
  }
  void SetCellText(int32_t Col, int32_t Row, const std::string& Text) override { Texts[{Col, Row}] = Text; }
  std::map<std::pair<int32_t, int32_t>, std::string> Texts;
};

class TableCtrlTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    form = Create<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 320, 240);
    form->Show();
    font.SetName("DejaVu Sans");
    font.SetSize(-11);
    beeps = 0;
    platform::InstallRtlServices({.Beep = [this](unsigned) { ++beeps; }});
  }
  void TearDown() override {
    platform::InstallRtlServices({});
    FreeAndNil(form);
    DialogTest::TearDown();
  }
  TextGrid* Make(int32_t rows, int32_t cols, int32_t width = 300, int32_t height = 190, int32_t numbers = 30) {
    auto* g = new TextGrid(form, rows, cols, true, font, clBlack, 0, 0, width, height, numbers);
    g->Validator = std::make_unique<TValidator>();
    harness::Settle();
    return g;
  }
  int64_t DrawsOf(TextGrid* g, const std::function<void()>& change) {
    harness::Settle();
    g->DrawCellCalls = 0;
    change();
    harness::Settle();
    return g->DrawCellCalls;
  }
  static void Key(TEditCtrl* e, uint16_t key, TShiftState shift = 0) { e->KeyDown(key, shift); }
  static void Type(TTableCtrl* g, const std::string& ch) {
    std::string k = ch;
    if (g->Editing()) g->Editor()->KeyPress(k); else g->KeyPress(k);
  }
  static void Key(TextGrid* g, uint16_t key, TShiftState shift = 0) { g->KeyDown(key, shift); }
  static std::string& T(TextGrid* g, int32_t c, int32_t r) { return g->Texts[{c, r}]; }

  TForm* form = nullptr;
  TFont font;
  int beeps = 0;
};

TEST_F(TableCtrlTest, GeometryAndItsLimits) {
  TextGrid* none = Make(0, 0, 0, 0, 0);
  EXPECT_EQ(none->ColCount(), 1) << "a 0-column request still makes one column";
  EXPECT_GE(none->ColWidth(), 1) << "an unplaced grid still divides by its column width";
  EXPECT_EQ(none->CurCol(), 0);
  Key(none, 40);
  EXPECT_EQ(none->CurRow(), 0) << "arrow keys do nothing without rows";
  TextGrid* g = Make(20, 3);
  ASSERT_TRUE(g->ScrollBarShown()) << "20 rows do not fit into 190 pixels";
  EXPECT_EQ(g->ColWidth(), (300 - platform::GetSystemMetrics(platform::SM_CXVSCROLL) - 30) / 3);
  EXPECT_EQ(g->VisibleRows(), std::max(1, 190 / g->RowHeight()));
  EXPECT_EQ(g->CurCol(), 1);
  EXPECT_EQ(g->Selection().Count(), 1);
}

TEST_F(TableCtrlTest, ACursorMoveRedrawsTwoCellsAndPaintingOnlyTheUpdateArea) {
  TextGrid* g = Make(100, 3);
  EXPECT_EQ(DrawsOf(g, [&] { Key(g, 40); }), 2);
  EXPECT_EQ(g->CurRow(), 2);
  EXPECT_EQ(DrawsOf(g, [&] { Key(g, 40, ssShift); }), 2) << "one cell added, the cursor moved onto it";
  EXPECT_EQ(DrawsOf(g, [&] { g->GoToCell(3, 3, true, false); }), 5) << "four cells added, the cursor left one";
  EXPECT_EQ(g->Selection().Count(), 6);
}

TEST_F(TableCtrlTest, PixelFactsOfCellsSelectionAndLines) {
  TextGrid* g = Make(10, 3);
  const QImage shot = g->Widget()->grab().toImage();
  auto at = [&](int x, int y) { return shot.pixelColor(x, y); };
  const int h = g->RowHeight(), x1 = g->RowNumberWidth(), w = g->ColWidth();
  EXPECT_EQ(at(x1 + w / 2, h / 2), QColor(0, 0, 128)) << "the selected cell (1, 1)";
  EXPECT_EQ(at(x1 + w + w / 2, h + h / 2), QColor(231, 238, 246)) << "an unselected cell";
  EXPECT_EQ(at(x1 + w + 1, h - 1), QColor(192, 192, 192)) << "the line under row 1";
  g->SetFocus();
  harness::Settle();
  const QImage focused = g->Widget()->grab().toImage();
  EXPECT_EQ(focused.pixelColor(x1, h / 2), QColor(192, 192, 192)) << "the focus frame";
}

TEST_F(TableCtrlTest, GoldenRowNumbersSelectionFocusAndEditor) {
  TextGrid* g = Make(12, 3, 300, 120);
  for (int32_t r = 1; r <= 12; ++r) T(g, 2, r) = std::to_string(r * 11);
  g->SetFocus();
  g->GoToCell(2, 2, false, false);
  g->GoToCell(3, 3, true, false);
  harness::Settle();
  EXPECT_TRUE(harness::MatchesGolden(g->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "grid-selection"));
  g->GoToCell(2, 5, false, false);
  Key(g, 13);
  harness::Settle();
  EXPECT_TRUE(harness::MatchesGolden(g->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "grid-editor"));
  Key(g->Editor(), 27);
}

TEST_F(TableCtrlTest, NavigationKeys) {
  TextGrid* g = Make(10, 3);
  T(g, 1, 4) = "x";
  T(g, 1, 6) = "y";
  struct Case {
    int32_t FromCol, FromRow;
    uint16_t Key;
    TShiftState Shift;
    int32_t Col, Row;
  };
  const Case cases[] = {
      {3, 10, 9, 0, 3, 10},  {1, 1, 9, ssShift, 1, 1},  {3, 2, 9, 0, 1, 3},     {1, 3, 9, ssShift, 3, 2},
      {1, 1, 35, 0, 1, 6},   {1, 9, 36, 0, 1, 4},       {2, 1, 35, 0, 2, 1},    {2, 1, 36, 0, 2, 10},
      {1, 1, 35, ssCtrl, 1, 10}, {1, 8, 36, ssCtrl, 1, 1}, {1, 5, 34, ssCtrl, 1, 10}, {1, 1, 37, 0, 1, 1},
  };
  for (const Case& c : cases) {
    g->GoToCell(c.FromCol, c.FromRow, false, false);
    Key(g, c.Key, c.Shift);
    EXPECT_EQ(std::make_pair(g->CurCol(), g->CurRow()), std::make_pair(c.Col, c.Row))
        << "key " << c.Key << " from " << c.FromCol << "," << c.FromRow;
  }
}

TEST_F(TableCtrlTest, CopyPasteClearAndUndo) {
  TextGrid* g = Make(10, 3);
  g->Texts = {{{1, 1}, "a"}, {{2, 1}, "b"}, {{1, 2}, "c"}};
  g->GoToCell(1, 1, false, false);
  g->GoToCell(2, 2, true, false);
  ASSERT_TRUE(g->CopyCells(g->Selection()));
  ASSERT_TRUE(platform::OpenClipboard(0));
  EXPECT_EQ(platform::Utf8FromUtf16(platform::GetClipboardData(platform::CF_UNICODETEXT).value_or(u"")),
            std::string("a\tb\r\nc\t\r\n\0", 10));
  platform::CloseClipboard();
  g->GoToCell(3, 5, false, false);
  Key(g, 'V', ssCtrl);
  EXPECT_EQ(T(g, 3, 5), "a");
  EXPECT_EQ(T(g, 3, 6), "c");
  platform::SendMessage(g->Handle(), platform::WM_CUT, 0, 0);
  EXPECT_EQ(T(g, 3, 5), "") << "cut clears";
  Key(g, 'Z', ssCtrl);
  EXPECT_EQ(T(g, 3, 5), "a");
  Key(g, 'Z', ssCtrl);
  EXPECT_EQ(T(g, 3, 5), "") << "a second undo redoes";
}

TEST_F(TableCtrlTest, ARefusedClipboardCopiesAndClearsNothing) {
  TextGrid* g = Make(10, 3);
  T(g, 1, 1) = "keep";
  platform::SetClipboardOpensRefused(true);
  g->CutCells(g->Selection());
  Key(g, 'V', ssCtrl);
  platform::SetClipboardOpensRefused(false);
  EXPECT_EQ(T(g, 1, 1), "keep");
}

TEST_F(TableCtrlTest, ScrollBarAppearsWhenRowsNoLongerFitAndMovesTheView) {
  TextGrid* g = Make(2, 3);
  int changes = 0;
  g->OnScrollBarChange = [&](TObject*) { ++changes; };
  EXPECT_FALSE(g->ScrollBarShown());
  EXPECT_FALSE(g->ScrollBar()->isVisible());
  const int32_t wide = g->ColWidth();
  g->AppendRows(40);
  harness::Settle();
  EXPECT_TRUE(g->ScrollBarShown());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(g->ScrollBar()->isVisible());
  EXPECT_EQ(g->ScrollBar()->x(), 300 - platform::GetSystemMetrics(platform::SM_CXVSCROLL));
  EXPECT_LT(g->ColWidth(), wide) << "the columns share the narrower client area";
  EXPECT_EQ(g->ScrollBar()->maximum(), 42 * g->RowHeight() - 190);
  g->GoToCell(1, 42, false, false);
  EXPECT_EQ(g->ScrollBar()->value(), g->ScrollPos()) << "the bar follows the cursor";
  // Moving the bar stores an open edit first.
  g->GoToCell(2, 41, false, false);
  Key(g, 13);
  Type(g, "7");
  g->ScrollBar()->setValue(0);
  EXPECT_FALSE(g->Editing());
  EXPECT_EQ(T(g, 2, 41), "7");
  EXPECT_EQ(g->ScrollPos(), 0);
  g->DeleteRows(3, 40);
  EXPECT_FALSE(g->ScrollBarShown());
  EXPECT_EQ(changes, 2);
}

TEST_F(TableCtrlTest, TheWheelScrollsOneRowPerNotch) {
  TextGrid* g = Make(40, 3);
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(g->Widget(), &e);
  };
  wheel(-240);
  EXPECT_EQ(g->ScrollPos(), 2 * g->RowHeight()) << "two notches down";
  wheel(120);
  EXPECT_EQ(g->ScrollPos(), g->RowHeight());
  wheel(60);
  EXPECT_EQ(g->ScrollPos(), g->RowHeight()) << "half a notch waits for the other half";
  wheel(60);
  EXPECT_EQ(g->ScrollPos(), 0);
  wheel(120);
  EXPECT_EQ(g->ScrollPos(), 0) << "never above the first row";
}

TEST_F(TableCtrlTest, WindowMessagesOfTheGrid) {
  TextGrid* few = Make(2, 3);
  TextGrid* many = Make(40, 3);
  using platform::SendMessage;
  EXPECT_EQ(SendMessage(many->Handle(), platform::WM_GETDLGCODE, 0, 0), 7);
  EXPECT_EQ(SendMessage(many->Handle(), platform::WM_ERASEBKGND, 5, 6), 1) << "parameters differ under a bar";
  EXPECT_EQ(SendMessage(many->Handle(), platform::WM_ERASEBKGND, 5, -1), 1);
  EXPECT_EQ(SendMessage(many->Handle(), platform::WM_ERASEBKGND, 5, 5), 0);
  EXPECT_EQ(SendMessage(few->Handle(), platform::WM_ERASEBKGND, 5, 6), 0) << "no bar: the default";
}

TEST_F(TableCtrlTest, TypingOrEnterOpensTheEditorAndItsCodesEndIt) {
  TextGrid* g = Make(10, 3);
  T(g, 1, 1) = "12";
  Type(g, " ");
  EXPECT_FALSE(g->Editing()) << "a blank starts nothing";
  Type(g, "\xC4\xB1");
  ASSERT_TRUE(g->Editing());
  EXPECT_EQ(g->Editor()->GetText(), "\xC4\xB1") << "the character is taken whole";
  EXPECT_EQ(OpenDialogCount(), 1);
  Key(g->Editor(), 27);
  EXPECT_FALSE(g->Editing());
  EXPECT_EQ(T(g, 1, 1), "12") << "Escape stores nothing";
  Key(g, 13);
  ASSERT_TRUE(g->Editing());
  EXPECT_EQ(g->Editor()->SelStart(), 1) << "the cell's text, all selected";
  Type(g, "7");
  EXPECT_EQ(g->Editor()->GetText(), "7");
  Key(g->Editor(), 9);
  EXPECT_EQ(T(g, 1, 1), "7");
  EXPECT_EQ(g->CurCol(), 2) << "Tab stores and moves on";
  g->GoToCell(1, 2, false, false);
  g->GoToCell(2, 3, true, false);
  Key(g, 13);
  EXPECT_FALSE(g->Editing());
  EXPECT_EQ(beeps, 1) << "more than one cell selected";
}

TEST_F(TableCtrlTest, ANoticeOfAGoneEditorEndsNoLaterEdit) {
  TextGrid* g = Make(10, 3);
  Key(g, 13);
  TEditCtrl* first = g->Editor();
  ASSERT_TRUE(first);
  const platform::HWND grid = g->Handle();
  platform::SendMessage(grid, WM_GRID_END_EDIT, EndEditStore, 0);
  EXPECT_TRUE(g->Editing()) << "a notice for another edit";
  Key(first, 13);
  Key(g, 13);
  ASSERT_TRUE(g->Editing());
  harness::Settle();  // the first editor's posted focus loss arrives now
  EXPECT_TRUE(g->Editing());
  Key(g->Editor(), 27);
}

TEST_F(TableCtrlTest, AGridFreedWhileEditingLeavesPanelStackAndDialogCount) {
  const int32_t depth = PanelDepth();
  TextGrid* g = Make(10, 3);
  Key(g, 13);
  ASSERT_TRUE(g->Editing());
  EXPECT_EQ(PanelDepth(), depth + 1);
  delete g;
  harness::Settle();
  EXPECT_EQ(PanelDepth(), depth);
  EXPECT_EQ(OpenDialogCount(), 0);
}

TEST_F(TableCtrlTest, EditorCaretSelectionAndLimits) {
  TextGrid* g = Make(10, 3);
  T(g, 1, 1) = "a\xC3\xA9z";  // three characters, one of two bytes
  Key(g, 13);
  TEditCtrl* e = g->Editor();
  ASSERT_TRUE(e);
  Key(e, 35);
  Key(e, 37, ssShift);
  EXPECT_EQ(std::make_pair(e->SelStart(), e->SelEnd()), std::make_pair(3, 4));
  Key(e, 37, ssShift);
  EXPECT_EQ(std::make_pair(e->SelStart(), e->SelEnd()), std::make_pair(2, 4));
  Key(e, 39);  // the caret after the two-byte character
  Key(e, 8);  // removes the two-byte character whole
  EXPECT_EQ(e->GetText(), "az");
  Key(e, 36);
  Key(e, 8);
  EXPECT_EQ(e->GetText(), "az") << "Backspace at the start";
  Key(e, 35);
  Key(e, 46);
  EXPECT_EQ(e->GetText(), "az") << "Delete at the end";
  Key(e, 8, ssAlt);
  EXPECT_EQ(e->GetText(), "a\xC3\xA9z");
  EXPECT_EQ(e->Caret(), 1);
  ASSERT_TRUE(platform::OpenClipboard(0));
  platform::EmptyClipboard();
  platform::SetClipboardData(platform::CF_UNICODETEXT, u"12\r\n");
  platform::CloseClipboard();
  Key(e, 'V', ssCtrl);
  EXPECT_EQ(e->GetText(), "12a\xC3\xA9z");
  EXPECT_EQ(e->Caret(), 3);
  e->SetText(std::string(250, '1'));
  Key(e, 35, ssShift);
  Type(g, "5");
  EXPECT_EQ(e->GetText(), "5") << "a full selection replaced by one character";
  e->SetText(std::string(255, '1'));
  beeps = 0;
  Type(g, "5");
  EXPECT_EQ(beeps, 1) << "256 characters";
  Key(e, 27);
}

TEST_F(TableCtrlTest, DraggingInTheEditorSelectsOnlyAfterHalfASecond) {
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  TextGrid* g = Make(10, 3);
  T(g, 1, 1) = "123456";
  Key(g, 13);
  TEditCtrl* e = g->Editor();
  ASSERT_TRUE(e);
  const int32_t end = e->Width() - 2;
  e->MouseDown(mbLeft, ssLeft, 1, 3);
  e->MouseMove(ssLeft, end, 3);
  EXPECT_EQ(e->SelStart(), e->SelEnd()) << "too early: no selection";
  clock.Advance(500);
  e->MouseDown(mbLeft, ssLeft, 1, 3);
  e->MouseMove(ssLeft, end, 3);
  EXPECT_EQ(e->SelEnd() - e->SelStart(), e->CharIndexAt(end) - e->CharIndexAt(1));
  EXPECT_GT(e->SelEnd(), e->SelStart());
  Key(e, 27);
}

}  // namespace
