/*
 * Checks how modal forms close and how the dialog controls (pages, memo, list box, combo box,
 * grid) keep their own state in step with the Qt widgets beneath them. Input goes partly through
 * the screen harness and partly straight to a control's inner Qt widget, whose coordinates and row
 * numbers can differ from the control's. Modal cases script the loop first and then call
 * ShowModal, which runs the script. Cases that replace the process-wide services keep the previous
 * ones and install them again at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "platform/lcl/ComCtrls.h"
#include "platform/lcl/Forms.h"
#include "platform/lcl/Grids.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/ExceptionRouting.h"
#include "platform/win/WinServices.h"
#include "platform/win/qt/ModalLoop.h"
#include "platform/lcl/tests/ShownFormTest.h"
#include "testing/ScreenHarness.h"

namespace {

// A modal form that refuses to close while `allow` is false, counting its closes.
class Refusing : public TForm {
public:
  using TForm::TForm;
  // Starts out refusing, so a test has to set it before the form can close.
  bool allow = false;
  std::vector<TModalResult> asked;
  int closes = 0;
  bool CloseQuery() override {
    // The result being tried is already in ModalResult() when the question comes, so the log shows
    // which results were asked about, refused ones included.
    asked.push_back(ModalResult());
    return allow;
  }

protected:
  void DoClose(TCloseAction& action) override {
    // Counts the closes that got past CloseQuery; the base call then still lets OnClose choose the
    // action.
    ++closes;
    TForm::DoClose(action);
  }
};

TEST(ModalForms, AResultAsksTheFormAndARefusalKeepsTheLoopRunning) {
  auto* form = Create<Refusing>(nullptr);
  form->SetBounds(10, 10, 200, 120);
  form->SetCaptionOkButton(true);
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->ModalResult = mrOk;
  platform::ScriptNextModalLoop([&](platform::HWND) {
    // Click sets mrOk as the form's result, which asks CloseQuery at once. The refusal puts the
    // result back to mrNone before Click returns, so the next line can check it.
    ok->Click();
    EXPECT_EQ(form->ModalResult(), mrNone) << "refused: the loop goes on";
    EXPECT_EQ(form->closes, 0);
    form->allow = true;
    harness::Tap(form->Frame()->mapTo(harness::ScreenWidget(), form->Frame()->CloseBoxRect().center()));
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // Both attempts were asked about, but one was carried out: the refused mrOk never reached
  // DoClose.
  EXPECT_EQ(form->asked, (std::vector<TModalResult>{mrOk, mrCancel}));
  EXPECT_EQ(form->closes, 1);

  // A close action of caNone refuses as well.
  form->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
  platform::ScriptNextModalLoop([&](platform::HWND) {
    form->SetModalResult(mrOk);
    EXPECT_EQ(form->ModalResult(), mrNone);
    // With the handler gone the action is no longer caNone, and mrYes can end the loop.
    form->OnClose = nullptr;
    form->SetModalResult(mrYes);
  });
  EXPECT_EQ(form->ShowModal(), mrYes);
  // Created without an owner, so the test has to free it.
  form->Free();
}

TEST(ModalForms, AFaultOfTheClosingIsReportedAndTheFormStaysOpen) {
  auto* form = Create<TForm>(nullptr);
  std::vector<std::string> reported;
  const auto previous = platform::WinServices();
  platform::ChangeWinServices([&](platform::TWinServices& services) {
    // The handler holds a reference to the local vector, so it must not stay installed after the
    // test; the services saved above are put back at the end.
    services.Exceptions = [&](std::exception_ptr e) { reported.push_back(platform::ExceptionText(e)); };
  });
  bool fail = true;
  // Leaves its bool argument alone, so once fail is cleared the close goes ahead. While fail is
  // set, the exception counts as a refusal: the result returns to mrNone and the loop runs on.
  form->OnCloseQuery = [&](TObject*, bool&) {
    if (fail) throw std::runtime_error("cannot close");
  };
  platform::ScriptNextModalLoop([&](platform::HWND) {
    form->SetModalResult(mrOk);
    EXPECT_EQ(form->ModalResult(), mrNone);
    fail = false;
    form->SetModalResult(mrOk);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(reported, (std::vector<std::string>{"cannot close"}));
  platform::InstallWinServices(*previous);
  form->Free();
}

using DialogControlsTest = ShownFormTest;

TEST_F(DialogControlsTest, APageControlShowsItsActiveSheetAndTabsOnlyForTabVisibleSheets) {
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(0, 0, 300, 200);
  std::vector<TTabSheet*> sheets;
  for (const char* caption : {"One", "Two", "Three"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
    sheets.push_back(sheet);
  }
  // No sheet was made active; the first one added became so by itself, and the later ones stayed
  // hidden.
  EXPECT_EQ(pages->ActivePage(), sheets[0]) << "the first sheet at first";
  EXPECT_TRUE(sheets[0]->Visible());
  EXPECT_FALSE(sheets[1]->Visible());
  EXPECT_EQ(sheets[0]->Height(), 200 - pages->TabBar()->height()) << "the sheet fills the page area";

  // The bar now holds "One" at 0 and "Three" at 1, so from here on its positions no longer match
  // the indexes in sheets.
  sheets[1]->SetTabVisible(false);
  ASSERT_EQ(pages->TabBar()->count(), 2);
  EXPECT_EQ(pages->TabBar()->tabText(1), "Three");
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  // Stands in for the user's tap, because it changes the bar itself. Position 1 has to lead to
  // sheets[2], not sheets[1].
  pages->TabBar()->setCurrentIndex(1);
  EXPECT_EQ(pages->ActivePage(), sheets[2]) << "the tab names its sheet, hidden tabs left out";
  EXPECT_EQ(changes, 1);
  // Changing the page from the program leaves changes at 1, so OnChange handlers do not run for
  // the program's own switches.
  pages->SetActivePage(sheets[1]);
  EXPECT_TRUE(sheets[1]->Visible()) << "a sheet without a tab can still be shown";
  EXPECT_FALSE(sheets[2]->Visible());
  EXPECT_EQ(changes, 1) << "only the user's choice is announced";

  // Freeing a sheet has to take it out of the page control, or ActivePage would point at a dead
  // object. "Two" is the active one here.
  sheets[1]->Free();
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), sheets[0]) << "the freed active sheet gives way to the first";
}

TEST_F(DialogControlsTest, MemoLinesAreItsTextAndListBoxesSelectOneOrSeveral) {
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->Lines().Add("first");
  memo->Lines().Add("");
  memo->Lines().Add("third");
  // CR LF stands between the lines and not after the last, so the empty second line shows as two
  // pairs in a row. The Qt widget holds the same lines parted by a bare line feed.
  EXPECT_EQ(memo->Text(), "first\r\n\r\nthird");
  EXPECT_EQ(memo->TextEdit()->toPlainText(), "first\n\nthird");
  memo->SetText("a\r\nb");
  ASSERT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines()[1], "b");
  // No lines is a state of its own: the count is 0, not 1 for a single empty line.
  memo->Lines().Clear();
  EXPECT_EQ(memo->Lines().Count(), 0);
  EXPECT_TRUE(memo->Text().empty());

  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(0, 100, 200, 100);
  for (const char* item : {"a", "b", "c"}) list->Items().Add(item);
  list->SetItemIndex(1);
  EXPECT_TRUE(list->Selected(1));
  list->SetItemIndex(2);
  EXPECT_EQ(list->SelCount(), 1) << "one at a time";
  list->SetMultiSelect(true);
  list->SetSelected(0, true);
  EXPECT_EQ(list->SelCount(), 2);
  // -1 clears the current line and the whole selection, even with several lines selected.
  list->SetItemIndex(-1);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(list->SelCount(), 0);
}

TEST(DialogFonts, AFaceTheSystemLacksIsTheDefaultFace) {
  TFont font;
  font.SetName("Malgun Gothic");
  font.SetSize(-10);
  // The missing face is replaced, but the requested pixel size still holds. The second half needs
  // DejaVu Serif installed where the test runs.
  EXPECT_EQ(font.QtFont().family(), QApplication::font().family());
  EXPECT_EQ(font.QtFont().pixelSize(), 10);
  font.SetName("DejaVu Serif");
  EXPECT_EQ(font.QtFont().family(), "DejaVu Serif");
}

TEST_F(DialogControlsTest, LabelsHideTheirAcceleratorMark) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption("&Title && more");
  // The single "&" goes and leaves its "T", and the pair becomes one "&". Caption itself keeps the
  // marks, as the next check shows once ShowAccelChar is off.
  EXPECT_EQ(label->ShownCaption(), "Title & more");
  label->ShowAccelChar = false;
  EXPECT_EQ(label->ShownCaption(), "&Title && more");
}

}  // namespace

TEST_F(DialogControlsTest, AnOwnerDrawnComboDrawsItsItemsAndItsFaceThroughItsOwner) {
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(10, 10, 80, 21);
  combo->SetStyle(csOwnerDrawFixed);
  combo->ItemHeight = 13;
  const TColor colours[] = {clRed, clGreen, clBlue};
  struct Call {
    int32_t Index;
    TRect Rect;
    TOwnerDrawState State;
  };
  std::vector<Call> calls;
  combo->OnDrawItem = [&](TWinControl* control, int32_t index, const TRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(control, combo);
    calls.push_back({index, rect, state});
    // A different colour for each index lets a single pixel tell which item was drawn. The canvas
    // can be used here because it is attached while the handler runs.
    combo->Canvas()->Brush()->Color = colours[index];
    combo->Canvas()->FillRect(rect);
  };
  for (const char* item : {"r", "g", "b"}) combo->Items().Add(item);
  combo->SetItemIndex(2);
  // Grabbing paints the closed box at once, and with it calls the handler for the face.
  const QImage face = combo->Widget()->grab().toImage();
  ASSERT_FALSE(calls.empty());
  // The last call is the one checked, so the test does not depend on how many times the face was
  // painted.
  EXPECT_EQ(calls.back().Index, 2);
  EXPECT_TRUE(calls.back().State & odComboBoxEdit);
  EXPECT_EQ(face.pixelColor(face.width() / 4, face.height() / 2), QColor(0, 0, 255)) << "the chosen item on the face";
  EXPECT_TRUE(combo->Combo()->currentText() == "b") << "the items keep their texts";

  calls.clear();
  QAbstractItemView* view = combo->Combo()->view();
  // The row height of the open list comes from ItemHeight, although that was set after the style.
  EXPECT_EQ(view->sizeHintForRow(0), 13);
  QImage list(80, 13, QImage::Format_RGB32);
  {
    // Calls the list's item delegate directly on an image, so the drop-down need not be opened.
    // The block ends the painter before the image's pixels are read.
    QPainter painter(&list);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 13);
    option.state = QStyle::State_Selected;
    view->itemDelegate()->paint(&painter, option, combo->Combo()->model()->index(1, 0));
  }
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Index, 1);
  EXPECT_EQ(calls[0].Rect, (TRect{0, 0, 80, 13}));
  // Qt's selected state becomes both bits, 1 | 2 = 3. odComboBoxEdit is absent, which is how a
  // handler tells a list row from the face.
  EXPECT_EQ(calls[0].State, odSelected | odFocus) << "the current item of the open list";
  EXPECT_EQ(list.pixelColor(20, 6), QColor(0, 128, 0));

  combo->OnDrawItem = [](TWinControl*, int32_t, const TRect&, TOwnerDrawState) { throw std::runtime_error("x"); };
  std::vector<std::string> reported;
  const auto previous = platform::WinServices();
  platform::ChangeWinServices([&](platform::TWinServices& services) {
    services.Exceptions = [&](std::exception_ptr e) { reported.push_back(platform::ExceptionText(e)); };
  });
  // Paints the face again, now with the throwing handler. The exception has to be caught inside
  // the painting, since it must not pass through Qt's event handling.
  combo->Widget()->grab();
  EXPECT_EQ(reported, std::vector<std::string>{"x"}) << "a fault of the drawing is reported, not thrown on";
  platform::InstallWinServices(*previous);
}

TEST_F(DialogControlsTest, ADroppedDownComboListsItsItemsBelowTheBoxAndATapChoosesOne) {
  // Near the top the count decides; near the bottom of the screen the room below the box does.
  struct Case {
    int32_t top, dropDownCount, shown;
  } const cases[] = {{10, 5, 5}, {10, 30, 12}, {190, 8, 2}};
  for (const Case& c : cases) {
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, c.top, 120, 21);
    combo->SetStyle(csDropDownList);
    for (int i = 0; i < 12; ++i) combo->Items().Add("item " + std::to_string(i));
    combo->SetItemIndex(0);
    combo->DropDownCount = c.dropDownCount;
    int selects = 0;
    combo->OnSelect = [&](TObject*) { ++selects; };
    harness::Settle();
    EXPECT_FALSE(combo->DroppedDown());

    combo->SetDroppedDown(true);
    harness::Settle();
    ASSERT_TRUE(combo->DroppedDown()) << c.top;
    QAbstractItemView* view = combo->Combo()->view();
    const int row = view->sizeHintForRow(0);
    // The list is a window of its own, so its corner and the box's bottom are both taken in global
    // coordinates to be compared.
    const QRect list(view->window()->mapToGlobal(QPoint()), view->window()->size());
    const QPoint boxBottom = combo->Widget()->mapToGlobal(QPoint(0, combo->Height()));
    EXPECT_NEAR(list.top(), boxBottom.y(), 1) << c.top;
    EXPECT_EQ(list.left(), boxBottom.x()) << c.top;
    // Whole-number division drops what is left over beyond full rows.
    EXPECT_EQ(view->height() / row, c.shown) << c.top;
    EXPECT_EQ(view->verticalScrollBar()->maximum() > 0, c.shown < 12) << "the list scrolls " << c.top;

    // Row 1 is tapped while item 0 is current, so the choice is a real change. It has to close the
    // list, move ItemIndex and run OnSelect once.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    harness::Settle();
    EXPECT_FALSE(combo->DroppedDown()) << c.top;
    EXPECT_EQ(combo->ItemIndex(), 1) << c.top;
    EXPECT_EQ(selects, 1) << c.top;
    // Its handler refers to this round's selects, and the next round needs the space, so the combo
    // goes now rather than with the form.
    delete combo;
  }
}

TEST_F(DialogControlsTest, AStringGridKeepsItsFixedRowAsTheHeaderAndSelectsWholeRows) {
  auto* grid = new TStringGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 300, 200);
  grid->SetColCount(3);
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  grid->SetOptions(goVertLine | goHorzLine | goRowSelect);
  EXPECT_EQ(grid->RowCount(), 2);
  grid->SetColWidths(1, 81);
  EXPECT_EQ(grid->ColWidths(1), 81);
  grid->SetCells(0, 0, "Symbol");
  // Growing from 2 rows to 4 must keep the cells already set; "Symbol" is read again below.
  grid->SetRowCount(4);
  // Cells take the column first and then the row, so column 1 gets 10, 20 and 30 in rows 1 to 3.
  for (int32_t r = 1; r < 4; ++r) grid->SetCells(1, r, std::to_string(r * 10));
  EXPECT_EQ(grid->Cells(0, 0), "Symbol");
  EXPECT_EQ(grid->Table()->horizontalHeaderItem(0)->text(), "Symbol") << "the fixed row is the header";
  EXPECT_EQ(grid->Cells(1, 3), "30");
  EXPECT_EQ(grid->Cells(2, 3), "") << "a cell never set";
  // Rows run from 0 to 3, so row 4 does not exist; reading it gives an empty text instead of
  // failing.
  EXPECT_EQ(grid->Cells(1, 4), "") << "outside the grid";
  EXPECT_EQ(grid->Row(), -1);
  // Ignored: with one fixed row, the first row that can be current is 1.
  grid->SetRow(0);
  EXPECT_EQ(grid->Row(), -1) << "the fixed row cannot be current";
  grid->SetRow(2);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Selection().Top, 2);
  EXPECT_EQ(grid->Selection().Left, 0);
  EXPECT_EQ(grid->Selection().Right, 2) << "the whole row";

  int taps = 0;
  grid->OnDblClick = [&](TObject*) { ++taps; };
  harness::Settle();
  QWidget* viewport = grid->Table()->viewport();
  // The fixed row is the table's header and not one of its rows, so table row 2 is grid row 3, the
  // value expected of Row() below. The item exists because the loop above set that cell.
  const QRect cell = grid->Table()->visualItemRect(grid->Table()->item(2, 1));
  // A double tap as the window system delivers it: press, release, double-click, release.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
  QMouseEvent twice(QEvent::MouseButtonDblClick, cell.center(), viewport->mapToGlobal(cell.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &twice);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(grid->Row(), 3);
}

TEST_F(DialogControlsTest, AListBoxReportsEveryPressOnceTheListHasTakenIt) {
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(0, 0, 100, 120);
  for (const char* item : {"a", "b"}) list->Items().Add(item);
  std::vector<int32_t> seen;  // the current line at each press
  // Reads the current line while the handler runs. It gives 1 for the first press only if the list
  // has selected the line before reporting.
  list->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { seen.push_back(list->ItemIndex()); };
  harness::Settle();
  QWidget* viewport = list->List()->viewport();
  const QRect second = list->List()->visualItemRect(list->List()->item(1));
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, second.center());
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, second.center());
  // Starts the second press with no current line, so the -1 it records shows that the empty area
  // selected nothing and was still reported.
  list->SetItemIndex(-1);
  // 20 pixels under the last of the two lines, still within the list's height of 120.
  const QPoint below(second.center().x(), second.bottom() + 20);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, below);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, below);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, -1})) << "the tapped line, then none below the last";
}
