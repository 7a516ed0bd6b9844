#include "data/tables/TabDiagColl.h"

#include <set>
#include <tuple>
#include <vector>

#include "data/activity/ActivityServices.h"
#include "data/tables/ColumnCollection.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/MainWindowServices.h"
#include "platform/win/Messages.h"
#include "platform/rtl/StringList.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"

namespace {

bool IsLink(uint8_t kind) { return kind == ChanKind::TableFormula || kind == ChanKind::TableValues; }

std::unique_ptr<TFatElementWithDefaults> CreateTableFor(const TChanDescription* Source) {
  return TTable::CreateFor(Source);
}

}  // namespace

TTabDiagColl::TTabDiagColl() : TFatWithDefaults(5, 5, false), columnSets_(*this) { ElementClass = &CreateTableFor; }

TTabDiagColl::~TTabDiagColl() = default;

TTable* TTabDiagColl::Table(int32_t Index) { return AtAs<TTable>(Index); }

TTable* TTabDiagColl::FindTable(const std::string& AName) { return static_cast<TTable*>(FindByName(AName)); }

TColumnCollection* TTabDiagColl::TColumnSetsOf::TableColumns(int32_t Index) const {
  return tables_.Table(Index)->Columns.get();
}

void TTabDiagColl::SortByKey() {
  for (int32_t i = 0; i + 1 < Count; ++i) {
    int32_t smallest = i;
    for (int32_t j = i + 1; j < Count; ++j)
      if (Compare(KeyOf(At(j)), KeyOf(At(smallest))) < 0) smallest = j;
    if (smallest == i) continue;
    void* item = At(i);
    AtPut(i, At(smallest));
    AtPut(smallest, item);
  }
}

bool TTabDiagColl::UsesSensorChannel(uint16_t Position) {
  for (int32_t t = 0; t < Count; ++t) {
    TColumnCollection& columns = *Table(t)->Columns;
    for (int32_t i = 0; i < columns.Count; ++i) {
      const TColumnType& c = *columns.Column(i);
      if (c.Kind() == ChanKind::Sensor && c.Source->Number == Position) return true;
    }
  }
  return false;
}

void TTabDiagColl::AttachMeasurement(tMeasureColl* AMeasurement) {
  for (int32_t t = 0; t < Count; ++t) Table(t)->AttachMeasurement(AMeasurement);
}

bool TTabDiagColl::HasNamedChannelColumns() {
  for (int32_t t = 0; t < Count; ++t) {
    TColumnCollection& columns = *Table(t)->Columns;
    for (int32_t i = 0; i < columns.Count; ++i)
      if (columns.Column(i)->Kind() == ChanKind::NamedChannel) return true;
  }
  return false;
}

bool TTabDiagColl::FindColumn(const std::string& AName, uint8_t AKind, int32_t& ANumber, TObject*& ATable) {
  for (int32_t t = 0; t < Count; ++t) {
    TTable* table = Table(t);
    int32_t index = 0;
    if (table->FindColumnByName(AName, index, {AKind}) &&
        IsColumnNameFree(AName, nullptr, table->Column(index), nullptr, AKind)) {
      ANumber = index + 1;
      ATable = table;
      return true;
    }
  }
  ANumber = 0;
  ATable = nullptr;
  return false;
}

bool TTabDiagColl::IsColumnNameFree(const std::string& AName, TColumnCollection* AColumns, const TColumnType* AExcept,
                                    const TObject* ASkipTable, uint8_t AKind) {
  auto bears = [&](TColumnCollection& columns) {
    for (int32_t i = 0; i < columns.Count; ++i) {
      const TColumnType* d = columns.Column(i);
      if (d != AExcept && d->Kind() == AKind && d->Name == AName) return true;
    }
    return false;
  };
  for (int32_t t = 0; t < Count; ++t) {
    TTable* table = Table(t);
    if (table != ASkipTable && bears(*table->Columns)) return false;
  }
  return !(AColumns && bears(*AColumns));
}

uint8_t TTabDiagColl::LinkedColumnKind(uint8_t AKind) {
  if (AKind == ChanKind::TableFormula) return ChanKind::Formula;
  if (AKind == ChanKind::TableValues) return ChanKind::ValueList;
  return AKind;
}

void TTabDiagColl::BuildDependencies(TTable* AOldTable, TTable* ANewTable) {
  std::vector<TTable*> processed;
  for (int32_t t = 0; t < Count; ++t)
    if (Table(t) != AOldTable) processed.push_back(Table(t));
  if (ANewTable && IndexOfPointer(static_cast<TObject*>(ANewTable)) < 0) processed.push_back(ANewTable);
  for (TTable* table : processed)
    for (int32_t i = 0; i < table->Columns->Count; ++i) table->Column(i)->Dependencies.reset();

  TColumnCollection* newColumns = ANewTable ? ANewTable->Columns.get() : nullptr;
  // The table and index of the column a link leads to.
  auto target = [&](const TColumnType& link, TTable*& found, int32_t& index) {
    const uint8_t kind = LinkedColumnKind(link.Kind());
    auto leadsTo = [&](TTable* table) {
      if (!table->FindColumnByName(link.Source->Name, index, {kind})) return false;
      if (!IsColumnNameFree(link.Source->Name, newColumns, table->Column(index), AOldTable, kind)) return false;
      found = table;
      return true;
    };
    for (int32_t t = 0; t < Count; ++t)
      if (Table(t) != AOldTable && leadsTo(Table(t))) return;
    if (ANewTable && leadsTo(ANewTable)) return;
    found = nullptr;
  };
  for (TTable* table : processed) {
    for (int32_t i = 0; i < table->Columns->Count; ++i) {
      TColumnType& c = *table->Column(i);
      if (c.Kind() == ChanKind::Formula) {
        c.Dependencies = std::make_unique<tBigColumnSet>(c.ReadColumns(), table);
      } else if (IsLink(c.Kind())) {
        TTable* found = nullptr;
        int32_t index = 0;
        target(c, found, index);
        TColumnSet set;
        if (found) set.set(static_cast<size_t>(index));
        c.Dependencies = found ? std::make_unique<tBigColumnSet>(set, found) : std::make_unique<tBigColumnSet>();
      } else {
        c.Dependencies = std::make_unique<tBigColumnSet>();
      }
    }
  }

  // What a column depends on, it depends on through everything that depends on.
  for (bool grew = true; grew;) {
    grew = false;
    for (TTable* table : processed) {
      for (int32_t i = 0; i < table->Columns->Count; ++i) {
        TColumnType& c = *table->Column(i);
        if (c.Kind() != ChanKind::Formula && !IsLink(c.Kind())) continue;
        // The records as they are now: adding keeps the set sorted, which moves them.
        std::vector<std::pair<uint16_t, TColumnCollection*>> records;
        for (int32_t k = 0; k < c.Dependencies->Count; ++k)
          records.emplace_back(c.Dependencies->Rec(k)->ColumnIndex, ColumnsOfRecord(*c.Dependencies->Rec(k)));
        for (const auto& [index, columns] : records) {
          if (!columns || index >= columns->Count) continue;
          TColumnType& d = *columns->Column(index);
          if (&d != &c && d.Dependencies && c.Dependencies->AddAll(*d.Dependencies)) grew = true;
        }
      }
    }
  }
}

int32_t TTabDiagColl::FindCircularFormula(TTable* AOldTable, TTable* ANewTable, bool AShowMessage) {
  BuildDependencies(AOldTable, ANewTable);
  auto circular = [](TTable* table) {
    for (int32_t i = 0; i < table->Columns->Count; ++i) {
      TColumnType& c = *table->Column(i);
      if (c.Kind() == ChanKind::Formula && c.Dependencies && c.Dependencies->Contains(static_cast<uint16_t>(i), table))
        return i;
    }
    return -1;
  };
  int32_t found = -1;
  if (ANewTable) {
    found = circular(ANewTable);
  } else {
    for (int32_t t = 0; t < Count && found < 0; ++t) found = circular(Table(t));
  }
  if (found >= 0 && AShowMessage) MessageBox(0, Lstr(363), Lstr(362), MessageBoxFlags::Exclamation);
  return found;
}

void TTabDiagColl::ResolveColumnLinks() {
  // The columns the links read until now, each with the links (table identity, index) it lists.
  // Table and position alone do not tell a link that still reads the same column: a table can
  // have been given another column set, or a freed table's address another table.
  std::set<std::tuple<const TColumnType*, uint32_t, uint16_t>> read;
  for (int32_t t = 0; t < Count; ++t) {
    TColumnCollection& columns = *Table(t)->Columns;
    for (int32_t i = 0; i < columns.Count; ++i) {
      TColumnType& c = *columns.Column(i);
      if (c.Dependents) {
        for (int32_t k = 0; k < c.Dependents->Count; ++k)
          read.emplace(&c, c.Dependents->Rec(k)->TableId, c.Dependents->Rec(k)->ColumnIndex);
        c.Dependents->FreeAll();
      } else {
        c.Dependents = std::make_unique<tBigColumnSet>();
      }
    }
  }
  for (int32_t t = 0; t < Count; ++t) {
    TTable* table = Table(t);
    TColumnCollection& columns = *table->Columns;
    for (int32_t i = 0; i < columns.Count; ++i) {
      TColumnType& c = *columns.Column(i);
      if (!IsLink(c.Kind())) continue;
      int32_t number = 0;
      TObject* found = nullptr;
      const bool resolved = FindColumn(c.Source->Name, LinkedColumnKind(c.Kind()), number, found);
      c.Source->Number = static_cast<uint16_t>(number);
      c.Source->SourceObject = found;
      bool same = false;
      if (resolved) {
        TColumnType& target = *ColumnsOfTable(found)->Column(number - 1);
        TColumnSet linked;
        linked.set(static_cast<size_t>(i));
        target.Dependents->AddSet(linked, table);
        same = read.count({&target, TableIdentity(table), static_cast<uint16_t>(i)}) > 0;
      }
      // A link that leads nowhere, or to another column than before: what was computed from it
      // goes.
      if (!same) {
        columns.InvalidateFormulaColumn(i + 1);
        PostTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
      }
    }
  }
  ColumnLinksResolved(this);
}

bool TTabDiagColl::ConfirmLinksKept(platform::HWND AOwner, TTable* AOldTable, TTable* ANewTable) {
  for (int32_t t = 0; t < Count; ++t) {
    TTable* table = Table(t);
    if (table == AOldTable) continue;
    for (int32_t i = 0; i < table->Columns->Count; ++i) {
      const TColumnType& c = *table->Column(i);
      if (!IsLink(c.Kind()) || c.Source->SourceObject != AOldTable) continue;
      int32_t index = 0;
      if (ANewTable && ANewTable->FindColumnByName(c.Source->Name, index, {LinkedColumnKind(c.Kind())})) continue;
      if (MessageBox(AOwner, LstrFmt(937, c.Source->Name), Lstr(291),
                     MessageBoxFlags::OkCancel | MessageBoxFlags::Stop) != ModalResult::Ok)
        return false;
    }
  }
  return true;
}

bool TTabDiagColl::HasWindowDependencies() {
  for (int32_t t = 0; t < Count; ++t) {
    TColumnCollection& columns = *Table(t)->Columns;
    for (int32_t i = 0; i < columns.Count; ++i)
      if (columns.Column(i)->WindowDependencies.any()) return true;
  }
  return false;
}

void TTabDiagColl::ApplySensorNames() {
  const TActivityServices* activity = CurrentActivity();
  const TBoxPositions* box = activity ? activity->BoxWindow() : nullptr;
  // Renaming moves tables: each is visited once, in the order they had.
  std::vector<TTable*> tables;
  for (int32_t t = 0; t < Count; ++t) tables.push_back(Table(t));
  for (TTable* table : tables) {
    if (table->IsConnected()) continue;
    bool changed = false;
    TColumnCollection& columns = *table->Columns;
    for (int32_t i = 0; box && i < columns.Count; ++i) {
      TColumnType* c = columns.Column(i);
      if (c->Kind() != ChanKind::Sensor) continue;
      const TChannelInfo info = ChannelInfoOf(c->Source->Number, c->Source->Kind);
      // Without a name the main window knows nothing of the sensor: nothing to follow.
      if (info.Name.empty()) continue;
      if (c->NameFromSensor) {
        columns.RenameColumn(c, info.Name);
        changed = true;
      }
      if (c->UnitFromSensor) {
        c->UnitText = info.UnitText;
        changed = true;
      }
    }
    const uint8_t at = table->NameAsConnection;
    if (box && at >= 1 && at <= columns.Count) {
      const TColumnType& c = *columns.Column(at - 1);
      // Only a sensor column has a connector position.
      if (c.Kind() == ChanKind::Sensor && c.Source->Number <= 255) {
        std::string name = box->ChannelName(static_cast<uint8_t>(c.Source->Number));
        if (name != table->Name()) {
          changed = true;
          MakeNameUnique(name, table, false);
          table->SetName(name);
          Reposition(table);
        }
      }
    }
    if (changed) SendTableNotice(platform::WM_ITEM_CHANGED, table);
  }
}

bool TTabDiagColl::ValidateFormulas() {
  bool valid = true;
  for (int32_t t = 0; t < Count; ++t)
    if (Table(t)->Columns->CheckAllFormulas(FormulaCheckFlag()) > 0) valid = false;
  if (FindCircularFormula(nullptr, nullptr, true) == -1)
    ResolveColumnLinks();
  else
    valid = false;
  return valid;
}

std::unique_ptr<TStringList> TTabDiagColl::NamesUsingSource(const TChanDescription* Channel) {
  auto names = std::make_unique<TStringList>();
  for (int32_t t = 0; t < Count; ++t) {
    TTable* table = Table(t);
    if (table->IsConnected()) continue;
    TColumnCollection& columns = *table->Columns;
    for (int32_t i = 0; i < columns.Count; ++i) {
      const TColumnType& c = *columns.Column(i);
      if (!c.Hidden && ::Compare(c.Source.get(), Channel) == 0) {
        names->Add(table->Name());
        break;
      }
    }
  }
  if (names->Count() == 0) return nullptr;
  return names;
}
