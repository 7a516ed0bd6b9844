#include "data/tables/TableIdentifiers.h"

#include <array>
#include <string_view>

#include "data/tables/ColumnCollection.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/StringList.h"

namespace {
TTableIdentifierContext gIdentifierContext;
}  // namespace

TTableIdentifierContext& IdentifierContext() { return gIdentifierContext; }

void ResetIdentifierContext() { gIdentifierContext = TTableIdentifierContext(); }

void TTableIdentifierContext::ClearCollected() {
  CollectedDirect.reset();
  CollectedPreviousRow.reset();
  CollectedWindow.reset();
  CollectedWholeColumn.reset();
  CollectedPlainReads.fill(0);
  CollectedRowCount = CollectedRowNumber = CollectedCell = false;
  CollectedWholeFunctions.clear();
}

TColumnSet TTableIdentifierContext::CollectedOwnRow() const {
  TColumnSet own;
  for (size_t i = 0; i < CollectedPlainReads.size(); ++i)
    if (CollectedPlainReads[i] > 0) own.set(i);
  return own;
}

namespace {

struct TTableKeyword {
  int Text;
  uint8_t Code;
  int32_t Args;
  int32_t ColumnArgs;
  int32_t Optional;
};

// In the order in which a name is compared with them.
constexpr std::array<TTableKeyword, 15> TableKeywords{{
    {71, TableCode::Cell, 2, 0, -1},
    {87, TableCode::Sequence, 2, 0, -1},
    {101, TableCode::RowNumber, 0, 0, -1},
    {102, TableCode::Difference, 2, 1, 1},
    {108, TableCode::SmoothedDifference, 1, 1, -1},
    {103, TableCode::RunningSum, 1, 1, -1},
    {109, TableCode::Filter, 2, 1, -1},
    {104, TableCode::Derivative, 1, 1, -1},
    {113, TableCode::SecondDerivative, 1, 1, -1},
    {112, TableCode::SplineDerivative, 2, 1, -1},
    {114, TableCode::SplineSecondDerivative, 2, 1, -1},
    {105, TableCode::Integral, 2, 1, -1},
    {111, TableCode::Histogram, 4, 1, -1},
    {106, TableCode::Spline, 2, 1, -1},
    {107, TableCode::Bezier, 1, 1, -1},
}};

const lanTXTtype* OrCurrent(const lanTXTtype* texts) { return texts ? texts : CurrentKeywordTexts(); }

std::string Word(const lanTXTtype* texts, int n) { return texts ? texts->Text(n) : std::string(); }

const TTableKeyword* KeywordOf(const std::string& upper, const lanTXTtype* texts) {
  for (const TTableKeyword& k : TableKeywords) {
    const std::string word = UpperText(Word(texts, k.Text));
    if (!word.empty() && word == upper) return &k;
  }
  return nullptr;
}

bool WindowCode(uint8_t code) { return code == TableCode::SmoothedDifference || code == TableCode::Filter; }

// Records the dependencies of a column reference of the given form on column i.
void CollectForm(uint8_t form, int32_t i) {
  TTableIdentifierContext& c = IdentifierContext();
  const size_t bit = static_cast<size_t>(i);
  c.CollectedDirect.set(bit);
  if (form == TableCode::ColumnValue && bit < c.CollectedPlainReads.size()) ++c.CollectedPlainReads[bit];
  if (form == TableCode::SmoothedDifference) c.CollectedWindow.set(bit);
  if (form == TableCode::Difference) c.CollectedPreviousRow.set(bit);
  if (form == TableCode::RunningSum) {
    c.CollectedWholeColumn.set(bit);
    c.CollectedWholeFunctions.push_back(static_cast<uint8_t>(form + i));
  }
  if (c.ContextColumns && c.ContextColumns->Column(i)->Kind() == ChanKind::Sequence) {
    c.CollectedPreviousRow.set(bit);
    c.CollectedWholeColumn.set(bit);
    c.CollectedRowCount = true;
  }
}

// The forms a column is written in: plain, or after the prefix of keyword 108, 102 or 103.
constexpr std::array<std::pair<int, uint8_t>, 3> PrefixForms{{{108, TableCode::SmoothedDifference},
                                                              {102, TableCode::Difference},
                                                              {103, TableCode::RunningSum}}};

// A refused window form answers none and records nothing.
uint8_t Answer(uint8_t form, int32_t i) {
  if (WindowCode(form) && !IdentifierContext().WindowFunctionsAllowed) return TableCode::None;
  CollectForm(form, i);
  return static_cast<uint8_t>(form + i);
}

// The processes are built over the x column: they read the whole of it.
void CollectX(TTableIdentifierContext& c) {
  if (c.ContextXIndex < 0 || c.ContextXIndex >= 256) return;
  c.CollectedDirect.set(static_cast<size_t>(c.ContextXIndex));
  c.CollectedWholeColumn.set(static_cast<size_t>(c.ContextXIndex));
}

}  // namespace

uint8_t ColumnIdentifierCode(const std::string& AName, int32_t& AArgCount, int32_t& AColumnArgs, int32_t& AOptional,
                             const lanTXTtype* ATexts, uint8_t& ANameKind) {
  return ColumnIdentifierCodeOf(AName, FormulaNameQuoted(), AArgCount, AColumnArgs, AOptional, ATexts, ANameKind);
}

uint8_t ColumnIdentifierCodeOf(const std::string& AName, bool AQuoted, int32_t& AArgCount, int32_t& AColumnArgs,
                               int32_t& AOptional, const lanTXTtype* ATexts, uint8_t& ANameKind) {
  TTableIdentifierContext& context = IdentifierContext();
  ANameKind = fnkKeyword;
  AColumnArgs = 0;
  AOptional = -1;
  const lanTXTtype* texts = OrCurrent(ATexts);
  const std::string upper = UpperText(AName);
  const TTableKeyword* k = AQuoted ? nullptr : KeywordOf(upper, texts);
  if (k) {
    if (WindowCode(k->Code) && !context.WindowFunctionsAllowed) return TableCode::None;
    AArgCount = k->Args;
    AColumnArgs = k->ColumnArgs;
    AOptional = k->Optional;
    if (k->Code == TableCode::Cell) {
      const int32_t count = context.ContextColumns ? context.ContextColumns->Count : 0;
      for (int32_t i = 0; i < count && i < 256; ++i)
        if (i != context.ContextColumnNumber - 1) context.CollectedWholeColumn.set(static_cast<size_t>(i));
      context.CollectedCell = true;
    } else if (k->Code == TableCode::Sequence) {
      context.CollectedRowCount = true;
    } else if (k->Code == TableCode::RowNumber) {
      context.CollectedRowNumber = true;
    }
    return k->Code;
  }

  const int32_t count = context.ContextColumns ? std::min(context.ContextColumns->Count, 8) : 0;
  ANameKind = fnkColumnByName;
  auto nameOf = [&](int32_t i) -> const std::string& {
    const TStringList* alternative = context.AlternativeNames;
    return alternative && i < alternative->Count() ? (*alternative)[i] : context.ContextColumns->Column(i)->Name;
  };
  // A name in brackets is first of all the column that bears it, before any form of a column
  // found earlier.
  for (int32_t i = 0; AQuoted && i < count; ++i)
    if (AName == nameOf(i)) return Answer(TableCode::ColumnValue, i);
  for (int32_t i = 0; i < count; ++i) {
    const std::string& name = nameOf(i);
    if (AName == name) return Answer(TableCode::ColumnValue, i);
    for (const auto& [keyword, form] : PrefixForms) {
      const std::string prefix = Word(texts, keyword);
      if (prefix.empty() || AName.size() < prefix.size()) continue;
      if (UpperText(std::string_view(AName).substr(0, prefix.size())) == UpperText(prefix) &&
          AName.compare(prefix.size(), std::string::npos, name) == 0)
        return Answer(form, i);
    }
  }

  ANameKind = fnkColumnByNumber;
  const std::string label = Word(texts, 110);
  for (int32_t i = 0; i < count; ++i) {
    const std::string k = label + IntToText(i + 1);
    if (upper == UpperText(k)) return Answer(TableCode::ColumnValue, i);
    for (const auto& [keyword, form] : PrefixForms)
      if (upper == UpperText(Word(texts, keyword) + k)) return Answer(form, i);
  }
  return TableCode::None;
}

uint8_t ColumnTokenCode(uint8_t ACode, uint8_t AColumnCode) {
  const uint8_t combined = static_cast<uint8_t>((ACode & 0xF8) | (AColumnCode & 7));
  if (ACode < 0x80) return combined;
  TTableIdentifierContext& c = IdentifierContext();
  const size_t i = AColumnCode & 7;
  // The column argument was named plainly on its way here: the function does not read the row.
  if (c.CollectedPlainReads[i] > 0) --c.CollectedPlainReads[i];
  switch (ACode & 0xF8) {
    case TableCode::Difference:
      c.CollectedDirect.set(i);
      c.CollectedPreviousRow.set(i);
      break;
    case TableCode::RunningSum:
      c.CollectedDirect.set(i);
      c.CollectedWholeColumn.set(i);
      c.CollectedWholeFunctions.push_back(combined);
      break;
    case TableCode::SmoothedDifference:
      c.CollectedDirect.set(i);
      c.CollectedWindow.set(i);
      break;
    case TableCode::Filter:
      c.CollectedDirect.set(i);
      c.CollectedWholeColumn.set(i);
      c.CollectedWindow.set(i);
      c.CollectedWholeFunctions.push_back(combined);
      // The filter's points are the rows with a valid x, in the order of x.
      CollectX(c);
      break;
    case TableCode::SplineSecondDerivative:
    case TableCode::Bezier:
    case TableCode::Spline:
    case TableCode::Histogram:
    case TableCode::SecondDerivative:
    case TableCode::SplineDerivative:
    case TableCode::Derivative:
    case TableCode::Integral:
      c.CollectedDirect.set(i);
      c.CollectedWholeColumn.set(i);
      c.CollectedWholeFunctions.push_back(combined);
      CollectX(c);
      break;
  }
  return combined;
}
