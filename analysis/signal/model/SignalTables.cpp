/*
 * Turns a finished signal calculation into tables and columns. BuildSpectrumTable copies the
 * method's output points into a new table of two columns, which AddSpectrumTable then hands to the
 * current activity; SignalModelColumn instead stores the fitted model as a formula, so no values
 * are copied. Ownership travels in unique_ptrs until the activity has accepted the table.
 */
#include "analysis/signal/model/SignalTables.h"

#include "analysis/signal/model/SignalMethods.h"
#include "data/activity/ActivityServices.h"
#include "data/measurement/ChanDescription.h"
#include "data/processes/Process.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/text/LanguageFile.h"

namespace {

TTabDiagColl* ActivityTables() {
  TActivityServices* activity = CurrentActivity();
  return activity ? activity->TablesAndDiagrams() : nullptr;
}

std::unique_ptr<TChanDescription> ValueListSource() {
  return std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr);
}

}  // namespace

// Layout.Name is made unique on a local copy, and without an activity it is used as given. With no
// output points the table still gets its two columns, with no values set.
std::unique_ptr<TTable> BuildSpectrumTable(const TSpectrumTableLayout& Layout, TProcess& Method) {
  const int32_t rows = Method.OutputCount();
  auto columns = std::make_unique<TColumnCollection>(2, 2, rows);
  auto frequency = std::make_unique<TColumnType>(LstrPlain(1045), Layout.FrequencyUnit, ValueListSource(), 3,
                                                 Layout.XMin, Layout.XMax, 8, 1, 1, 0, 1, 1, false, false, false, AxisX,
                                                 8, 0);
  auto amplitude = std::make_unique<TColumnType>(LstrPlain(1029), Layout.AmplitudeUnit, ValueListSource(),
                                                 Layout.Decimals, Layout.YMin, Layout.YMax, 1, 1, 1, 0, 1, 2, false, false,
                                                 false, AxisY1, 1, 0);
  frequency->MakeNameUniqueInActivity();
  amplitude->MakeNameUniqueInActivity();
  // These raw pointers stay usable after the moves below, since ownership passes to the collection
  // while the columns stay where they are.
  TColumnType* f = frequency.get();
  TColumnType* a = amplitude.get();
  columns->InsertColumn(std::move(frequency));
  columns->InsertColumn(std::move(amplitude));
  for (int32_t i = 1; i <= rows; ++i) {
    f->Values->SetValue(i, ValueStatus::Valid, Method.OutputX.Value(i));
    a->Values->SetValue(i, ValueStatus::Valid, Method.OutputY.Value(i));
  }
  std::string name = Layout.Name;
  if (TTabDiagColl* tables = ActivityTables()) tables->MakeNameUnique(name, nullptr, true);
  return std::make_unique<TTable>(name, std::move(columns), true, false, Layout.Grid, false, 2, nullptr);
}

bool AddSpectrumTable(std::unique_ptr<TTable> Table) {
  TTabDiagColl* tables = ActivityTables();
  // Insert gets a bare pointer while Table still owns the object, so a refusal frees it on return.
  // The release must follow a successful Insert, or the table would be deleted while the activity
  // still holds it.
  if (!tables || !tables->Insert(static_cast<TObject*>(Table.get()))) return false;
  TTable* table = Table.release();
  tables->ResolveColumnLinks();
  PostWaitRec(std::make_unique<TWaitRec>(wkDiagram, table, 0));
  return true;
}

std::unique_ptr<TColumnType> SignalModelColumn(const TColumnType& Source, int32_t Type, TProcess& Method,
                                               const std::string& XName, double XFactor) {
  std::string name;
  if (IsEspritType(Type))
    name = LstrByNameFmt("EspritFitOf", Source.Name);
  else if (Type == SignalProny)
    name = LstrByNameFmt("PronyFitOf", Source.Name);
  else
    name = LstrFmt(1032, Source.Name);
  std::string formula;
  // XFactor goes into the formula, so the source's x values need no scaling of their own.
  Method.MakeFormula(formula, XName, XFactor, 1.0);
  const uint8_t colour = static_cast<uint8_t>(Source.Colour);
  return std::make_unique<TColumnType>(name, Source.UnitText,
                                       std::make_unique<TChanDescription>(ChanKind::Formula, 0, formula, nullptr),
                                       Source.Decimals, Source.Minimum, Source.Maximum, colour, 1, 1, 0, 1, 0, false,
                                       false, false, Source.AxisRole, colour, 0);
}
