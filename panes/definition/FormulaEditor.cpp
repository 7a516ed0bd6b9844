#include "panes/definition/FormulaEditor.h"

#include <utility>

#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "measure_ui/forms/FormParts.h"
#include "panes/definition/DatabaseDlg.h"
#include "panes/definition/model/FormulaText.h"
#include "shell/mainwindow/Glyphs.h"

TFormulaEditor::TFormulaEditor(TComponent* AOwner, std::string& AFormula, uint16_t AErrorStart, uint16_t AErrorEnd,
                               std::vector<std::string> AVariables, bool AMoreFunctions, bool AMoreOperators,
                               bool AQuoteNames)
    : TKestoDialog(AOwner),
      formula_(AFormula),
      errorStart_(AErrorStart),
      errorEnd_(AErrorEnd),
      variables_(std::move(AVariables)),
      moreFunctions_(AMoreFunctions),
      moreOperators_(AMoreOperators),
      quoteNames_(AQuoteNames) {
  SetName("FormulaEditor");
  SetCaption("Formula Editor");
  SetClientSize(320, 215);
  id_edit = MakeControl<TEdit>(this, this, "id_edit", 4, 6, 280, 25);
  btnPanel = MakeControl<TPanel>(this, this, "btnPanel", 288, 6, 25, 25);
  btnPanel->SetCaption("");
  SpeedButton1 = MakeControl<TSpeedButton>(this, btnPanel, "SpeedButton1", 0, 0, 25, 25, "");
  SpeedButton1->SetFlat(true);
  SpeedButton1->SetGlyph(MakeGlyph("backspace").get());
  SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
  auto list = [this](const char* name, int32_t x, int32_t w, int32_t h) {
    auto* l = MakeControl<TListBox>(this, this, name, x, 32, w, h);
    // Every press, below the last item too: an empty item deletes the formula's selection.
    l->OnMouseDown = [this, l](TObject*, TMouseButton, TShiftState, int, int) { liVarsMouseDown(l); };
    return l;
  };
  liVars = list("liVars", 4, 49, 148);
  liOps = list("liOps", 56, 32, 148);
  liFuns = list("liFuns", 90, 72, 177);
  liOpers = list("liOpers", 168, 145, 177);
  liVars->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) { key = 0; };
  DatabaseBtn = MakeControl<TButton>(this, this, "DatabaseBtn", 8, 184, 75, 25, "Constants");
  DatabaseBtn->OnClick = [this](TObject* s) { DatabaseBtnClick(s); };
}

void TFormulaEditor::AfterCreate() {
  TKestoDialog::AfterCreate();
  ReplaceWithValidEdit(id_edit, vtCustom, 0, 0, {}, {}, {}, false);
  id_edit->SetName("id_edit");
  // Seen before the edit drops its selection on losing the focus.
  id_edit->OnExit = [this, before = id_edit->OnExit](TObject* Sender) {
    leftSelection_ = {id_edit->SelStart(), id_edit->SelLength()};
    if (before) before(Sender);
  };
}

void TFormulaEditor::Setup() {
  TKestoDialog::Setup();
  for (const std::string& v : variables_) liVars->Items().Add(v);
  if (const lanTXTtype* t = CurrentKeywordTexts()) {
    for (const std::string& s : OperatorItems(*t, moreOperators_)) liOps->Items().Add(s);
    for (const std::string& s : MathFunctionItems(*t)) liFuns->Items().Add(s);
    for (const std::string& s : SpecialFunctionItems(*t, moreFunctions_)) liOpers->Items().Add(s);
  }
  id_edit->SetCaption(formula_);
  if (errorStart_ != 0) {
    const int32_t from = CharacterOfBytePosition(formula_, errorStart_);
    const int32_t to = CharacterOfBytePosition(formula_, errorEnd_);
    id_edit->SetSelStart(from - 1);
    id_edit->SetSelLength(std::max(0, to - from));
  }
}

bool TFormulaEditor::Apply() {
  if (!TKestoDialog::Apply()) return false;
  formula_ = id_edit->Caption();
  return true;
}

void TFormulaEditor::liVarsMouseDown(TListBox* List) {
  const int32_t index = List->ItemIndex();
  std::string item = index >= 0 ? List->Items()[index] : std::string();
  int32_t start = id_edit->SelStart();
  int32_t length = id_edit->SelLength();
  // The selection the edit had when the tap took the focus from it.
  const TSelection left = std::exchange(leftSelection_, {});
  if (!id_edit->Focused() && left.Length > 0 && length == 0 && start == left.Start + left.Length) {
    start = left.Start;
    length = left.Length;
  }
  id_edit->SetFocus();
  if (quoteNames_ && List == liVars && !item.empty()) item = QuoteColumnName(item);
  const bool inBrackets =
      List == liFuns || List == liOpers || (List == liOps && item.size() > 1 && item.find('(') != std::string::npos);
  const TInsertion r = InsertItem(id_edit->Caption(), start, length, item, inBrackets);
  id_edit->SetCaption(r.Text);
  id_edit->SetSelStart(r.Caret);
  id_edit->SetSelLength(0);
  List->SetItemIndex(-1);
}

void TFormulaEditor::SpeedButton1Click(TObject*) {
  int32_t start = id_edit->SelStart();
  int32_t length = id_edit->SelLength();
  if (length == 0) {
    if (start == 0) return;
    --start;
    length = 1;
  }
  const TInsertion r = InsertItem(id_edit->Caption(), start, length, "", false);
  id_edit->SetCaption(r.Text);
  id_edit->SetSelStart(r.Caret);
  id_edit->SetSelLength(0);
}

void TFormulaEditor::DatabaseBtnClick(TObject*) {
  std::string value, symbol, unit, quantity;
  if (ExecuteDialog(Create<TDatabaseDlg>(this, value, symbol, unit, quantity)) == mrOk)
    id_edit->SetCaption(id_edit->Caption() + value);
}
