/*
 * Checks component ownership, class names, form creation, fonts, and the painting, input and
 * timing of controls. The plain cases build their objects by hand. The ControlsTest cases put
 * controls on the fixture's form, which owns them, and drive them with simulated taps and keys.
 * Handlers record what they see in local counters and vectors, which the expectations then
 * compare. The expected positions rest on a client area of 320 by 240 that starts at the screen's
 * origin.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lcl/Buttons.h"
#include "platform/lcl/Classes.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/Forms.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/lcl/tests/ReportedExceptions.h"
#include "platform/lcl/tests/ShownFormTest.h"
#include "testing/ScreenHarness.h"

namespace {

// Where the destructors of Named write their names; null turns the recording off. It points at a
// vector local to a test, so it has to be reset before that vector goes.
std::vector<std::string>* destroyed = nullptr;

class Named : public TComponent {
public:
  Named(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
  // The body runs before the TComponent part is destroyed, so the name can still be read here.
  // That is also why an owner is logged ahead of the components it frees.
  ~Named() override {
    if (destroyed) destroyed->push_back(Name());
  }
};

TEST(Components, OwnersKeepTheirsInCreationOrderAndFreeThemLastFirst) {
  std::vector<std::string> log;
  destroyed = &log;
  auto* owner = new Named(nullptr, "owner");
  new Named(owner, "First");
  auto* second = new Named(owner, "second");
  new Named(second, "inner");
  new Named(owner, "Third");
  ASSERT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(0)->Name(), "First");
  // The lookup ignores case, here and for "first" below, and does not descend: "inner" belongs to
  // second, not to owner.
  EXPECT_EQ(owner->FindComponent("SECOND"), second);
  EXPECT_EQ(owner->FindComponent("inner"), nullptr) << "only its own";
  // Deleting a component directly has to take it off its owner's list, or owner->Free() would free
  // it again. It also puts "First" at the head of the log.
  delete owner->FindComponent("first");
  EXPECT_EQ(owner->ComponentCount(), 2) << "a freed component leaves its owner";
  owner->Free();
  // The owner's own destructor first, then its components, the last created first.
  EXPECT_EQ(log, (std::vector<std::string>{"First", "owner", "Third", "second", "inner"}));
  destroyed = nullptr;
}

// Adds nothing to TLabel; it supplies one more level, with a name of its own, for the class chain.
class Sub : public TLabel {
public:
  using TLabel::TLabel;
};

TEST(Components, TheClassChainNamesEveryClassAndFollowsAConversion) {
  Sub label(nullptr);
  EXPECT_EQ(label.ClassName(), "Sub");
  EXPECT_EQ(label.ClassChain(),
            (std::vector<std::string>{"Sub", "TLabel", "TCustomLabel", "TGraphicControl", "TControl", "TComponent", "TObject"}));
  TSpeedButton button(nullptr);
  EXPECT_FALSE(button.InheritsFrom("Sub"));
  // The tag changes the class the object reports, not its C++ type. InheritsFrom follows the tag,
  // so the button now counts as a TLabel, an ancestor of Sub.
  button.SetClassTag(typeid(Sub));
  EXPECT_EQ(button.ClassName(), "Sub");
  EXPECT_TRUE(button.InheritsFrom("TLabel"));
}

// Tells when OnCreate runs: sawField stays -1 if it never ran, is 0 if it ran before the
// constructor body reached its last line, and is 42 if it ran after.
class TTwoPhaseForm : public TForm {
public:
  explicit TTwoPhaseForm(TComponent* owner) : TForm(owner) {
    OnCreate = [this](TObject*) { sawField = field; };
    field = 42;
  }
  int field = 0;
  int sawField = -1;
};

// Its constructor succeeds and the handler fails afterwards, so C++ does not clean the object up
// by itself; Create has to free it.
class TThrowingForm : public TForm {
public:
  explicit TThrowingForm(TComponent* owner) : TForm(owner) {
    OnCreate = [](TObject*) { throw std::runtime_error("OnCreate failed"); };
  }
};

TEST(Components, CreateRunsOnCreateAfterEveryConstructorAndFreesAFailure) {
  TTwoPhaseForm* form = Create<TTwoPhaseForm>(nullptr);
  EXPECT_EQ(form->sawField, 42);
  // No fixture form exists in this plain test, so the count is that of the forms made here: 1 now,
  // and 0 after both the normal free and the failed creation.
  EXPECT_EQ(Screen->FormCount(), 1);
  FreeAndNil(form);
  EXPECT_EQ(form, nullptr);
  EXPECT_THROW(Create<TThrowingForm>(nullptr), std::runtime_error);
  EXPECT_EQ(Screen->FormCount(), 0) << "nothing left behind";
}

TEST(Fonts, ANegativeSizeIsAPixelHeight) {
  TFont font;
  font.SetName("DejaVu Sans");
  font.SetSize(-10);
  EXPECT_EQ(font.Height(), -10);
  EXPECT_EQ(font.QtFont().pixelSize(), 10);
  font.SetSize(9);
  // 9 points are 9 * 96 / 72 = 12 pixels; the minus sign marks a height given in pixels of the
  // character itself. Size() converts back to 9.
  EXPECT_EQ(font.Height(), -12) << "9 points at 96 pixels per inch";
  EXPECT_EQ(font.Size(), 9);
  int changes = 0;
  // Attached after the name and sizes were set, so the count of 2 comes from the style and the
  // colour alone.
  font.OnChange = [&] { ++changes; };
  font.SetStyle(fsBold);
  font.SetColor(clRed);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(font.QtFont().bold());
}

using ControlsTest = ShownFormTest;

TEST_F(ControlsTest, AlignedChildrenShareTheClientAreaAndFollowTheParentsFont) {
  form->Font()->SetName("DejaVu Sans");
  form->Font()->SetSize(-10);
  auto* top = new TPanel(form);
  top->SetParent(form);
  top->SetHeight(30);
  top->SetAlign(alTop);
  auto* bottom = new TPanel(form);
  bottom->SetParent(form);
  bottom->SetHeight(20);
  bottom->SetAlign(alBottom);
  auto* rest = new TPanel(form);
  rest->SetParent(form);
  // alClient takes what the other two leave: the top panel covers rows 0 to 30 and the bottom one
  // 220 to 240, which leaves 30 to 220. The right and bottom edges of a TRect lie just outside.
  rest->SetAlign(alClient);
  auto* label = new TLabel(form);
  label->SetParent(rest);
  label->SetBounds(5, 6, 10, 10);
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 320, 30}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 220, 320, 240}));
  EXPECT_EQ(rest->BoundsRect(), (TRect{0, 30, 320, 220}));
  // The parents' offsets add up: x is 0 + 5 + 1 = 6, and y is 30 for the panel, 6 for the label
  // and 2 for the point, 38 in all.
  EXPECT_EQ(label->ClientToScreen(TPoint{1, 2}), (TPoint{6, 38}));
  EXPECT_EQ(label->Font()->Height(), -10) << "the parent's font";
  form->Font()->SetSize(-14);
  EXPECT_EQ(label->Font()->Height(), -14);
  // Setting a size on the label's own font ends its following of the parent, so the form's change
  // to -12 below must not reach it.
  label->Font()->SetSize(-8);
  form->Font()->SetSize(-12);
  EXPECT_EQ(label->Font()->Height(), -8) << "its own font from now on";
  label->SetCaption("Longer caption");
  EXPECT_GT(label->Width(), 10) << "auto-sized";
}

TEST_F(ControlsTest, TapsClickAndAThrowingHandlerIsReported) {
  ReportedExceptions reported;
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 100, 50);
  int clicks = 0;
  panel->OnClick = [&](TObject*) {
    // The counter goes up before the throw, so the failing second click is counted too. Both that
    // count and the reported text are checked.
    if (++clicks == 2) throw std::runtime_error("click failed");
  };
  harness::Tap({50, 30});
  harness::Tap({50, 30});
  // The press lands on the panel, which spans 10 to 110 across and 10 to 60 down, and the release
  // well outside it.
  harness::Press({50, 30});
  harness::Release({200, 200});  // released outside: no click
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(reported.Texts, std::vector<std::string>{"click failed"});
}

TEST_F(ControlsTest, PaintHandlersDrawInTheControlsFontAndAThrowingOneLeavesTheCanvasFree) {
  ReportedExceptions reported;
  auto* box = new TPaintBox(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 40, 30);
  // Set before the form's font changes, so the box keeps -17 while the form takes -13. Two
  // different heights show whose font a canvas carries.
  box->Font()->SetSize(-17);
  form->Font()->SetSize(-13);
  std::vector<std::string> seen;
  auto paint = [&](TCanvas* canvas, TFont* font, const std::string& fault) {
    seen.push_back(std::to_string(canvas->Font()->Height()) + (canvas->Attached() ? " on" : " off"));
    // Throws when the canvas carries the control's font, which is the expected case, so both
    // handlers fail. The checks below then show that a failure neither stops the next control's
    // painting nor leaves a canvas attached.
    if (font->Height() == canvas->Font()->Height()) throw std::runtime_error(fault);
  };
  box->OnPaint = [&](TObject*) { paint(box->Canvas(), box->Font(), "box failed"); };
  form->OnPaint = [&](TObject*) { paint(form->Canvas(), form->Font(), "form failed"); };
  form->Widget()->grab();  // the form first, then the box on it
  EXPECT_EQ(seen, (std::vector<std::string>{"-13 on", "-17 on"}));
  EXPECT_EQ(reported.Texts, (std::vector<std::string>{"form failed", "box failed"}));
  EXPECT_FALSE(box->Canvas()->Attached());
  EXPECT_FALSE(form->Canvas()->Attached());
}

TEST_F(ControlsTest, AnEditsKeyHandlersMaySwallowOrChangeWhatIsTyped) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 120, 20);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  // The handler gets the typed text by reference: emptying it drops the key, and replacing it
  // types something else.
  edit->OnKeyPress = [](TObject*, std::string& key) {
    if (key == "x") key.clear();
    if (key == ",") key = ".";
  };
  edit->SetFocus();
  harness::Type("1x2,5");
  EXPECT_EQ(edit->Text(), "12.5");
  // One change for each character that got through: "1", "2", "." and "5". The swallowed "x" makes
  // none, while setting the text from the program below makes the fifth.
  EXPECT_EQ(changes, 4);
  edit->SetText("7");
  EXPECT_EQ(changes, 5);
}

TEST_F(ControlsTest, TabMovesTheFocusOnlyFromAControlThatDoesNotWantIt) {
  // An edit that answers the form's question for Tab with 1 while Wants is set.
  struct TabEdit : TEdit {
    using TEdit::TEdit;
    bool Wants = true;
    platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
      // Answers the question itself instead of passing it to TEdit; wParam holds the key asked
      // about, and keys other than Tab get 0.
      if (msg == 0xB01E) return Wants && wParam == 0x09 ? 1 : 0;
      return TEdit::WndProc(msg, wParam, lParam);
    }
  };
  auto* first = new TabEdit(form);
  first->SetParent(form);
  first->SetBounds(10, 10, 120, 20);
  auto* second = new TEdit(form);
  second->SetParent(form);
  second->SetBounds(10, 40, 120, 20);
  int tabs = 0;
  // Counts Tab presses that reach the edit's handler, which shows that a wanted Tab is delivered
  // as a key as well as kept from moving the focus.
  first->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { tabs += key == 0x09; };
  first->SetFocus();
  harness::Settle(2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  harness::Settle(2);
  EXPECT_EQ(tabs, 1);
  EXPECT_TRUE(first->Focused()) << "wanted: no navigation";
  first->Wants = false;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  harness::Settle(2);
  EXPECT_TRUE(second->Focused()) << "not wanted: the focus moves on";
}

TEST_F(ControlsTest, TheFormSeesEachKeyBeforeTheFocusedControlAndMayKeepIt) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 120, 20);
  std::vector<uint16_t> formKeys, editKeys;
  form->OnShortCut = [&](TObject*, uint16_t key, TShiftState, bool& handled) {
    formKeys.push_back(key);
    // Setting handled keeps the key from the edit. The up arrow stops at the form, while the A key
    // (0x41) goes on to the edit and types "a".
    handled = key == 0x26;  // the up arrow
  };
  edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { editKeys.push_back(key); };
  edit->SetFocus();
  harness::Settle(2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
  harness::Settle(2);
  EXPECT_EQ(formKeys, (std::vector<uint16_t>{0x26, 0x41}));
  EXPECT_EQ(editKeys, (std::vector<uint16_t>{0x41})) << "the key the form took never reached the edit";
  EXPECT_EQ(edit->Text(), "a");
}

TEST_F(ControlsTest, ModalFormsEndByTheirButtonsAndCaptionBoxes) {
  auto* dialog = Create<TForm>(nullptr);
  dialog->SetBounds(0, 0, 200, 120);
  dialog->Position = poScreenCenter;
  dialog->SetCaptionOkButton(true);
  dialog->SetCaption("Question");
  auto* yes = new TButton(dialog);
  yes->SetParent(dialog);
  yes->SetBounds(10, 10, 60, 24);
  yes->ModalResult = mrYes;
  // ShowModal does not return until the dialog ends, so the tap that ends it has to be scripted
  // beforehand. The script serves one loop, hence a new one before each ShowModal.
  platform::ScriptNextModalLoop([&](platform::HWND) {
    // Centring leaves (320 - 200) / 2 = 60 at the left and (240 - 120) / 2 = 60 at the top, in
    // place of the 0, 0 set above.
    EXPECT_EQ(dialog->BoundsRect(), (TRect{60, 60, 260, 180})) << "centred on the screen";
    // Aims at the middle of the button, 10 + 60 / 2 = 40 across and 10 + 24 / 2 = 22 down in the
    // client area. The 1 and the caption height lead from the dialog's corner to that area.
    harness::Tap(QPoint(dialog->Left() + 1 + 40, dialog->Top() + platform::Frame::CaptionHeight + 22));
  });
  EXPECT_EQ(dialog->ShowModal(), mrYes);
  // Ending the loop hides the dialog without freeing it, so it can be shown again below.
  EXPECT_FALSE(dialog->Visible());

  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Tap(dialog->Frame()->mapTo(harness::ScreenWidget(), dialog->Frame()->OkBoxRect().center()));
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Tap(dialog->Frame()->mapTo(harness::ScreenWidget(), dialog->Frame()->CloseBoxRect().center()));
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);

  // A form that frees itself on closing goes once the handler has returned.
  dialog->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  dialog->Show();
  dialog->Close();
  // The other form counted is the fixture's. The dialog goes during Settle, and its pointer must
  // not be used after that.
  EXPECT_EQ(Screen->FormCount(), 2) << "still there inside the handler";
  harness::Settle();
  EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(ControlsTest, TimersTickInVirtualTime) {
  platform::VirtualClock clock;
  // Installed before the timer is made, and still in place when the timer is destroyed, since
  // locals go in reverse order.
  platform::ScopedClock installed(clock);
  TTimer timer(nullptr);
  timer.SetInterval(250);
  int ticks = 0;
  timer.SetOnTimer([&](TObject*) { ++ticks; });
  harness::PumpFor(clock, 1000);
  // 1000 ms at an interval of 250 ms give 4 ticks; once disabled, a further 1000 ms add none.
  EXPECT_EQ(ticks, 4);
  timer.SetEnabled(false);
  harness::PumpFor(clock, 1000);
  EXPECT_EQ(ticks, 4);
}

TEST_F(ControlsTest, GroupedSpeedButtonsHoldOneDownAndHoverOnlyWithStateLooks) {
  auto* a = new TSpeedButton(form);
  auto* b = new TSpeedButton(form);
  for (TSpeedButton* s : {a, b}) {
    s->SetParent(form);
    // The same parent and the same nonzero index tie the two together, so pressing b releases a.
    s->GroupIndex = 1;
  }
  a->SetBounds(0, 0, 30, 30);
  b->SetBounds(40, 0, 30, 30);
  harness::Tap({10, 10});
  EXPECT_TRUE(a->Down());
  harness::Tap({50, 10});
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  b->SetDown(false);
  EXPECT_TRUE(b->Down()) << "the group's last button down stays down";

  a->MouseEnter();
  EXPECT_EQ(a->State(), bsHot);
  a->MouseLeave();
  // Without state looks the same MouseEnter that gave bsHot has to leave the button reporting
  // bsUp.
  a->SetStateLooks(false);
  a->MouseEnter();
  EXPECT_EQ(a->State(), bsUp) << "a hot state falls back to up";
}

}  // namespace

TEST_F(ControlsTest, AnImageShowsItsPictureAtItsSizeAndTakesTheStylus) {
  auto* image = new TImage(form);
  image->SetParent(form);
  image->SetBounds(20, 40, 50, 50);
  QImage picture(13, 9, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 0));
  image->SetPicture(picture);
  // The 50 by 50 bounds give way to the picture's 13 by 9: the right edge is 20 + 13 = 33 and the
  // bottom 40 + 9 = 49.
  EXPECT_EQ(image->BoundsRect(), (TRect{20, 40, 33, 49}));
  harness::Settle();
  const QImage shown = harness::ScreenWidget()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(25, 44), QColor(255, 0, 0));
  std::vector<std::string> seen;
  image->OnClick = [&](TObject*) { seen.push_back("click"); };
  image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  image->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { seen.push_back("up"); };
  harness::Tap({25, 44});
  // Handlers get positions relative to the image: (25, 44) less its corner (20, 40) is 5,4. The
  // click comes last, after the release.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 5,4", "up", "click"}));
}
