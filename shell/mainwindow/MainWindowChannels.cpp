// The main window carrying channel changes into the open activity: a sensor's facts changed, a
// sensor moved to another position (alone or in a batch of moves), a named or row-number channel
// changed or went, the default elements following their channel, and the panes rebuilt after a
// change of the sensors at several positions.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/FAT.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "document/activity/Activity.h"
#include "document/activity/ElementTables.h"
#include "document/activity/ScreenDivision.h"
#include "document/elements/MeterValueElement.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/MainWindowServices.h"
#include "interface/boxwindow/BoxWindow.h"
#include "platform/win/Messages.h"
#include "shell/changes/model/ChannelMoves.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/panes/PaneServices.h"
#include "shell/panes/model/WorkingColumns.h"

namespace {

bool Shows(const TChanDescription* Source, uint8_t Kind, uint16_t Number) {
  return Source && Source->Kind == Kind && Source->Number == Number;
}

// A column without a source yields false here, because Shows tests the pointer before reading it.
// Callers may therefore read c->Source freely once this has returned true, as MoveChannel does.
bool ShowsSensor(const TColumnType& C, uint16_t Position) { return Shows(C.Source.get(), ChanKind::Sensor, Position); }

// Collects the value elements first, then the meter elements, passing over a null list and entries
// of another class. The vector holds borrowed pointers, so a caller can change an element while
// looping without indexing the live lists; the lists keep ownership.
std::vector<TMeterValueElement*> ValueAndMeterElements(TActivity& A) {
  std::vector<TMeterValueElement*> found;
  for (TFAT* fat : {static_cast<TFAT*>(A.ValueElements.get()), static_cast<TFAT*>(A.MeterElements.get())})
    for (int32_t i = 0; fat && i < fat->Count; ++i)
      if (auto* e = dynamic_cast<TMeterValueElement*>(static_cast<TObject*>(fat->Items[i]))) found.push_back(e);
  return found;
}

// A snapshot of borrowed pointers, empty when the activity has no table list. Loops that rename
// tables walk this copy, so their course does not depend on the order of the live list.
std::vector<TTable*> TablesOf(TActivity& A) {
  std::vector<TTable*> found;
  for (int32_t i = 0; A.Tables && i < A.Tables->Count; ++i) found.push_back(A.Tables->Table(i));
  return found;
}

// The table named after the sensor column at NameAsConnection, when that column shows Position.
bool NamedAfterPosition(TTable& T, uint16_t Position) {
  // NameAsConnection counts columns from 1 while Column counts from 0: a value of 2 looks at
  // Column(1). Zero, or a number beyond the last column, means no match.
  const uint8_t at = T.NameAsConnection;
  return at >= 1 && at <= T.Columns->Count && ShowsSensor(*T.Columns->Column(at - 1), Position);
}

// The table takes Name, made unique among the tables; answers whether its name changed.
bool RenameTable(TTable& T, std::string Name) {
  // The names to be unique against come from the current activity, not from the table, so without
  // a current activity nothing is renamed. An empty name, such as the one callers pass when there
  // is no box window, also leaves the table as it was.
  TTabDiagColl* tables = TActivity::Current() ? TActivity::Current()->Tables.get() : nullptr;
  if (!tables || Name.empty() || Name == T.Name()) return false;
  tables->MakeNameUnique(Name, &T, false);
  // Compared a second time because MakeNameUnique may have altered Name into the one the table
  // already carries. Callers use the answer to decide on sorting and on renaming quadrants, so it
  // must be true only for a real change.
  if (Name == T.Name()) return false;
  T.SetName(Name);
  return true;
}

}  // namespace

// ---- a sensor's facts changed -----------------------------------------------------------------------

platform::LRESULT TMainWindow::SensorChanged(platform::WPARAM WParam, platform::LPARAM LParam) {
  if (Opening) return 0;
  const auto position = static_cast<uint16_t>(WParam & 0xFFFF);
  const auto flags = static_cast<uint8_t>(LParam & 0xFF);
  const auto kind = static_cast<uint8_t>((LParam >> 16) & 0xFF);
  RefreshActivityTree();
  // Flag 64 drops the channel from the current measurement, before the columns and elements below
  // ask for their facts again.
  if ((flags & 64) != 0 && CurrentMeasurement()) CurrentMeasurement()->RemoveSensorChannel(position);
  TActivity* activity = TActivity::Current();
  TBoxWindow* box = BoxWindow();
  // A nonzero kind counts as present without asking the box window; for kind 0 the box must report
  // the position as connected.
  const bool present = kind != 0 || (box && box->IsConnected(position, false));
  if (activity && present) {
    const TChanDescription channel(kind, position, "", nullptr);
    // Old and new are the same channel here, which makes ReplaceDefaults connect the default
    // elements afresh instead of searching for a replacement.
    ReplaceDefaults(channel, channel);
    if (!BoxWindowBusy)
      for (TTable* table : TablesOf(*activity))
        if (!table->IsConnected() && UpdateColumnsOf(*table, kind, position, flags)) {
          // The table follows the sensor's name only if UpdateColumnsOf wrote something, the name
          // flag is set and its naming column shows this position. Position 0 is left out because
          // it is the time channel.
          if ((flags & 8) && kind == ChanKind::Sensor && position != 0 && NamedAfterPosition(*table, position))
            RenameTable(*table, box ? box->ChannelName(static_cast<int32_t>(position)) : std::string());
          table->Columns->UpdateScales();
          PostTableNotice(platform::WM_ITEM_CHANGED, table);
        }
  } else if (activity && kind == ChanKind::Sensor && (flags & 8)) {
    // The channel is absent, so its limits, decimals and unit stay as the columns have them; just
    // the names of tables called after the position are brought up to date.
    for (TTable* table : TablesOf(*activity)) {
      if (table->IsConnected() || !NamedAfterPosition(*table, position)) continue;
      RenameTable(*table, box ? box->ChannelName(static_cast<int32_t>(position)) : std::string());
      PostTableNotice(platform::WM_ITEM_CHANGED, table);
    }
  }
  // Sorting waits until the renaming loops are done, so the tables are put in order once, under
  // their final names.
  if (activity && activity->Tables) activity->Tables->SortByKey();
  if (kind == ChanKind::Sensor) AdjustEventSource(position, false);
  if (activity && !BoxWindowBusy)
    for (TMeterValueElement* element : ValueAndMeterElements(*activity)) {
      if (element->IsConnected() || !Shows(element->Source(), kind, position)) continue;
      element->RefreshFromSource(flags, true, true);
      PostTableNotice(platform::WM_ITEM_CHANGED, element);
    }
  return BroadcastToPanes(platform::WM_SENSOR_CHANGED, WParam, LParam);
}

// Writes the facts picked by Flags into the columns showing the channel: 1 minimum, 2 maximum, 4
// decimals, 8 name, 16 unit. The answer is true when a fact was written, even if the value equals
// the old one, and tells the caller to rescale and send a notice.
bool TMainWindow::UpdateColumnsOf(TTable& Table, uint8_t Kind, uint16_t Number, uint8_t Flags) {
  bool changed = false;
  TActivity* activity = TActivity::Current();
  const uint8_t activityUnit = ActivityTimeUnitInForce();
  const bool timeChannel = Kind == ChanKind::Sensor && Number == 0;
  for (int32_t i = 0; i < Table.Columns->Count; ++i) {
    TColumnType* c = Table.Columns->Column(i);
    // Interval columns have a kind of their own but are measured in time, so a change of the time
    // channel reaches them too. They take over just the limits; the loop leaves them before
    // decimals, name and unit.
    const bool interval = timeChannel && c->Kind() == ChanKind::TimeInterval;
    if (!Shows(c->Source.get(), Kind, Number) && !interval) continue;
    const TChannelInfo info = ChannelInfoOf(Number, Kind);
    double low = info.Minimum, high = info.Maximum;
    int32_t decimals = info.Decimals;
    // With flag 16 set the limits stay unscaled, since the column then takes over the activity's
    // unit further down. Otherwise they are converted for the column: a maximum of 120 with a
    // factor of 1/60 is stored as 2, and the decimals are worked out anew for that unit.
    if (timeChannel && (Flags & 16) == 0 && !interval && c->TimeUnit != 0) {
      // The time channel's facts are in the activity's unit; the column shows its own.
      const double factor = TimeUnitCoef(c->TimeUnit, activityUnit);
      low *= factor;
      high *= factor;
      decimals = TActivity::TimeDecimalsOf(activity, c->TimeUnit);
    } else if (interval) {
      const double factor = TimeUnitToColumnCoef(c->TimeUnit);
      low *= factor;
      high *= factor;
    }
    // A limit that is not finite stands for an unknown one and leaves the column's own value in
    // place. Scaling above does not turn such a value into a finite one, so the test may come
    // after it.
    if ((Flags & 1) && std::isfinite(low)) c->Minimum = low, changed = true;
    if ((Flags & 2) && std::isfinite(high)) c->Maximum = high, changed = true;
    if (interval) continue;
    // A negative count means there is nothing to take over. The cap matters because the field is
    // one byte: 300 becomes 255, where a bare cast would give 44.
    if ((Flags & 4) && decimals >= 0) c->Decimals = static_cast<uint8_t>(std::min(decimals, 255)), changed = true;
    if ((Flags & 8) && !info.Name.empty()) Table.Columns->RenameColumn(c, info.Name), changed = true;
    if ((Flags & 16) && !info.UnitText.empty()) {
      c->UnitText = info.UnitText;
      // Text and unit code must change together: later calls without flag 16 scale the limits by
      // TimeUnit, and would not fit the text shown if it kept the old unit.
      if (timeChannel) c->TimeUnit = ActivityToColumnTimeUnit(activityUnit);
      changed = true;
    }
  }
  return changed;
}

// ---- a sensor moved -------------------------------------------------------------------------------

platform::LRESULT TMainWindow::ChannelMoved(platform::WPARAM WParam, platform::LPARAM LParam) {
  const auto from = static_cast<uint16_t>(WParam & 0xFFFF);
  const auto to = static_cast<uint16_t>(LParam & 0xFFFF);
  const auto moveFlags = static_cast<uint16_t>((static_cast<uint32_t>(LParam) >> 16) & 0xFFFF);
  TActivity* activity = TActivity::Current();
  if (activity) MoveChannel(*activity, from, to, moveFlags);
  return BroadcastToPanes(platform::WM_CHANNEL_MOVED, WParam, LParam);
}

// Carries one move through defaults, quadrants, options, measurements, tables and elements. In a
// batch, flag 1 keeps a column from moving twice. Take a swap of 1 and 2: the first move turns
// column A from 1 to 2 and marks it; the second, from 2 to 1, passes over A because of the mark
// and takes just the column that stood at 2 from the start.
void TMainWindow::MoveChannel(TActivity& Activity, uint16_t From, uint16_t To, uint16_t MoveFlags) {
  const bool markColumns = (MoveFlags & 1) != 0, announce = (MoveFlags & 2) != 0;
  const TChanDescription before(ChanKind::Sensor, From, "", nullptr);
  const TChanDescription after(ChanKind::Sensor, To, "", nullptr);
  ReplaceDefaults(before, after);
  // The old name is read from the current box window, the new one from the pending box window if
  // there is one, so the two may differ even for the same position.
  TBoxWindow* names = PendingBoxWindow ? PendingBoxWindow : BoxWindow();
  const std::string oldName = BoxWindow() ? BoxWindow()->ChannelName(static_cast<int32_t>(From)) : std::string();
  const std::string newName = names ? names->ChannelName(static_cast<int32_t>(To)) : std::string();
  if (TScreenDivision* division = Activity.ScreenDivision.get())
    for (int32_t q = 1; q <= division->Count(); ++q) {
      TKwadrantIndeling* quadrant = division->GetQuadrant(q);
      // RenameMark does for quadrants what Mark does for columns: a quadrant renamed by an earlier
      // move is not caught again by a later one whose old name happens to equal its new name. The
      // mark stays until ChannelMovesDone ends the batch.
      if (!quadrant || quadrant->RenameMark || (quadrant->Kind != pkMETER && quadrant->Kind != pkVALUE)) continue;
      if (oldName.empty() || CompareNames(quadrant->Name(), oldName) != 0) continue;
      quadrant->SetName(newName);
      quadrant->RenameMark = true;
    }
  // This return must come after the steps above: defaults and quadrant names may need renewing
  // even when the position stays the same, while everything below depends on a changed number.
  if (From == To) return;
  toptionsrec& o = Activity.Options;
  // Zero and negative trigger positions do not name a sensor to follow, so they stay as they are.
  if (o.TriggerPosition == static_cast<int16_t>(From) && o.TriggerPosition > 0) o.TriggerPosition = static_cast<int16_t>(To);
  // StepPosition is treated as a sensor position just for kind 3; for other kinds it is left
  // alone.
  if (o.Kind == 3 && o.StepPosition == From) o.StepPosition = To;
  if (tMeasureColl* run = CurrentMeasurement()) channelMoves_->Move(*run, From, To);
  TOldMeasurements* runs = PreviousMeasurements();
  for (int32_t i = 0; runs && i < runs->Count; ++i) channelMoves_->Move(*runs->Measurement(i), From, To);

  bool renamed = false;
  for (TTable* table : TablesOf(Activity)) {
    // Connected tables follow their channel through ReplaceDefaults, called above.
    if (table->IsConnected()) continue;
    // Must be settled before the columns are renumbered: NamedAfterPosition looks for a column
    // still showing From and would answer false afterwards. A table that merely bears the sensor's
    // old name counts as well.
    const bool namedAfter = NamedAfterPosition(*table, From) ||
                            (!oldName.empty() && CompareNames(table->Name(), oldName) == 0);
    bool changed = false;
    for (int32_t i = 0; i < table->Columns->Count; ++i) {
      TColumnType* c = table->Columns->Column(i);
      if (!ShowsSensor(*c, From) || (markColumns && c->Mark != 0)) continue;
      c->Source->Number = To;
      if (markColumns) c->Mark = 1;
      changed = true;
    }
    if (!changed) continue;
    // The old name is kept because quadrants refer to their table by name; after the rename it is
    // the sole way to find them. They get table->Name() rather than newName, as the name may have
    // been altered to make it unique.
    const std::string was = table->Name();
    if (namedAfter && RenameTable(*table, newName)) {
      renamed = true;
      if (TScreenDivision* division = Activity.ScreenDivision.get())
        for (int32_t q = 1; q <= division->Count(); ++q)
          if (TKwadrantIndeling* quadrant = division->GetQuadrant(q);
              quadrant && (quadrant->Kind == pkGRAPH || quadrant->Kind == pkTABLE) && quadrant->Name() == was)
            quadrant->SetName(table->Name());
    }
    table->ResetProcesses();
    if (announce) PostTableNotice(platform::WM_ITEM_CHANGED, table);
  }
  if (Activity.Tables) {
    // Done after the loop, when both the measurements and the columns carry the new position.
    Activity.Tables->AttachMeasurement(CurrentMeasurement());
    if (renamed) Activity.Tables->SortByKey();
  }
  bool elements = false;
  for (TMeterValueElement* element : ValueAndMeterElements(Activity)) {
    if (element->IsConnected() || !Shows(element->Source(), ChanKind::Sensor, From)) continue;
    element->Source()->Number = To;
    if (element->IsAutoName) element->RenameFromSource(false);
    if (announce) PostTableNotice(platform::WM_ITEM_CHANGED, element);
    elements = true;
  }
  // Renumbering and automatic renaming happen in place, so both lists are put in order again once
  // the loop is through.
  if (elements)
    for (TFAT* fat : {static_cast<TFAT*>(Activity.ValueElements.get()), static_cast<TFAT*>(Activity.MeterElements.get())})
      if (fat) fat->Resort();
}

// WParam 1 opens a batch and 0 closes it; other values are just passed on to the panes.
platform::LRESULT TMainWindow::ChannelMovesDone(platform::WPARAM WParam, platform::LPARAM LParam) {
  TActivity* activity = TActivity::Current();
  if (WParam == 1) channelMoves_->BeginBatch();
  if (WParam == 0) {
    // What the batch set aside and no move took back is freed.
    channelMoves_->EndBatch();
    if (activity) {
      // Marks left standing would make the next batch pass over these columns and quadrants.
      for (TTable* table : TablesOf(*activity)) table->ClearColumnMarks();
      if (activity->ScreenDivision)
        for (int32_t i = 1; i <= activity->ScreenDivision->Count(); ++i)
          if (TKwadrantIndeling* quadrant = activity->ScreenDivision->GetQuadrant(i)) quadrant->RenameMark = false;
    }
  }
  return BroadcastToPanes(platform::WM_CHANNEL_MOVES_DONE, WParam, LParam);
}

// ---- default elements -------------------------------------------------------------------------------

void TMainWindow::ReplaceDefaults(const TChanDescription& Old, const TChanDescription& New) {
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  const bool same = Compare(&Old, &New) == 0;
  const struct {
    TFAT* fat;
    std::vector<uint8_t> kinds;
  } groups[] = {{activity->Tables.get(), {pkGRAPH, pkTABLE}},
                {activity->ValueElements.get(), {pkVALUE}},
                {activity->MeterElements.get(), {pkMETER}}};
  for (const auto& group : groups) {
    TFAT* fat = group.fat;
    if (!fat) continue;
    const auto defaultOf = [&](int32_t i) {
      return dynamic_cast<TFatElementWithDefaults*>(static_cast<TObject*>(fat->Items[i]));
    };
    TFatElementWithDefaults* forNew = nullptr;
    for (int32_t i = 0; i < fat->Count && !forNew; ++i)
      if (auto* e = defaultOf(i); e && e->IsConnected() && Compare(e->Connection(), &New) == 0) forNew = e;
    if (same || !forNew) {
      for (int32_t i = fat->Count - 1; i >= 0; --i) {
        TFatElementWithDefaults* e = defaultOf(i);
        if (!e || !e->IsConnected() || Compare(e->Connection(), &Old) != 0) continue;
        // Connect receives a pointer to a separate clone, since New is const. The clone is freed
        // at the end of this pass.
        const std::unique_ptr<TChanDescription> copy = Clone(&New);
        e->Connect(copy.get(), true);
        PostTableNotice(platform::WM_ITEM_CHANGED, e);
      }
      continue;
    }
    // The element of the new channel exists: the panes showing the old one show it instead.
    for (size_t s = 0; s < slots_.size(); ++s) {
      TPaneServices* pane = slots_[s];
      // A pane qualifies only if its page kind belongs to the group, so a meter pane is not handed
      // a table.
      if (!pane || std::find(group.kinds.begin(), group.kinds.end(), pane->PageKind) == group.kinds.end()) continue;
      auto* shown = dynamic_cast<TFatElementWithDefaults*>(pane->Item);
      if (!shown || !shown->IsConnected() || Compare(shown->Connection(), &Old) != 0) continue;
      // When MakePane gives nothing, the slot keeps its present pane.
      if (TPaneServices* made = MakePane(pane->PageKind, pane, forNew)) {
        slots_[s] = made;
        made->UpdateQuad();
      }
    }
  }
  for (TTable* table : TablesOf(*activity)) {
    // These tables are found by what their first column shows, not by their connection. A table
    // without columns is passed over, which keeps Column(0) valid.
    if (!table->IsConnected() || table->Columns->Count == 0) continue;
    const TChanDescription* first = table->Columns->Column(0)->Source.get();
    if (!first || (Compare(first, &Old) != 0 && Compare(first, &New) != 0)) continue;
    table->Connect(nullptr, true);
    PostTableNotice(platform::WM_ITEM_CHANGED, table);
  }
}

// ---- named and row-number channels ----------------------------------------------------------------

void TMainWindow::NamedChannelChanged(uint8_t Kind, const std::string& Name, uint16_t Number) {
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  const TChanDescription channel(Kind, Number, Name, nullptr);
  ReplaceDefaults(channel, channel);
  const auto matches = [&](const TColumnType& c) {
    return c.Kind() == Kind && (Kind == ChanKind::RowNumber || CompareNames(c.Source->Name, Name) == 0);
  };
  const auto update = [&](TColumnType& c) {
    TChannelInfo info = ChannelInfo(Kind, c.Source->Number, c.Source->Name);
    // For a channel that is itself a table column, the limits, decimals and unit come from that
    // linked column and replace those of ChannelInfo. The number found counts from 1, hence the
    // range test and the minus one. If no column is found, the values of ChannelInfo stand.
    if (Kind == ChanKind::TableFormula || Kind == ChanKind::TableValues) {
      int32_t number = 0;
      TObject* owner = nullptr;
      if (activity->Tables && activity->Tables->FindColumn(c.Source->Name, TTabDiagColl::LinkedColumnKind(Kind), number, owner))
        if (auto* linked = dynamic_cast<TTable*>(owner); linked && number >= 1 && number <= linked->Columns->Count) {
          const TColumnType& l = *linked->Columns->Column(number - 1);
          info.Minimum = l.Minimum, info.Maximum = l.Maximum, info.Decimals = l.Decimals, info.UnitText = l.UnitText;
        }
    }
    bool changed = false;
    if (std::isfinite(info.Minimum)) c.Minimum = info.Minimum, changed = true;
    if (std::isfinite(info.Maximum)) c.Maximum = info.Maximum, changed = true;
    if (info.Decimals >= 0) c.Decimals = static_cast<uint8_t>(std::min(info.Decimals, 255)), changed = true;
    if (!info.UnitText.empty()) c.UnitText = info.UnitText, changed = true;
    return changed;
  };
  for (TTable* table : TablesOf(*activity)) {
    if (table->IsConnected()) continue;
    bool changed = false;
    for (int32_t i = 0; i < table->Columns->Count; ++i)
      if (TColumnType* c = table->Columns->Column(i); matches(*c)) changed = update(*c) || changed;
    if (!changed) continue;
    table->Columns->UpdateScales();
    PostTableNotice(platform::WM_ITEM_CHANGED, table);
  }
  // The columns being edited are a separate collection, so they are updated as well, without
  // rescaling or a notice.
  if (TColumnCollection* edited = CurrentWorkingColumns())
    for (int32_t i = 0; i < edited->Count; ++i)
      if (TColumnType* c = edited->Column(i); matches(*c)) update(*c);
  bool elements = false;
  for (TMeterValueElement* element : ValueAndMeterElements(*activity)) {
    const TChanDescription* s = element->Source();
    if (element->IsConnected() || !s || s->Kind != Kind || (Kind != ChanKind::RowNumber && CompareNames(s->Name, Name) != 0))
      continue;
    element->RefreshFromSource(SourceFact::Minimum | SourceFact::Maximum | SourceFact::Decimals | SourceFact::Unit, true,
                               true);
    PostTableNotice(platform::WM_ITEM_CHANGED, element);
    elements = true;
  }
  if (elements)
    for (TFAT* fat : {static_cast<TFAT*>(activity->ValueElements.get()), static_cast<TFAT*>(activity->MeterElements.get())})
      if (fat) fat->Resort();
}

// ---- protected channels ----------------------------------------------------------------------------

void TMainWindow::BeginChannelChange(const std::set<int32_t>& Positions) {
  ProtectedChannels.Set(Positions);
  changingPanes_.clear();
  for (size_t s = 0; s < slots_.size(); ++s) {
    TPaneServices* pane = slots_[s];
    // The range test relies on the four page kinds lying between pkGRAPH and pkVALUE.
    if (!pane || pane->PageKind < pkGRAPH || pane->PageKind > pkVALUE) continue;
    auto* shown = dynamic_cast<TFatElementWithDefaults*>(pane->Item);
    const TChanDescription* source = shown && shown->IsConnected() ? shown->Connection() : nullptr;
    if (source && source->Kind == ChanKind::Sensor && Positions.count(source->Number))
      changingPanes_.push_back(TChangingPane{pane->PageKind, s, source->Number});
  }
}

void TMainWindow::EndChannelChange() {
  // The list is taken into a local, so the loop does not depend on the member while panes are
  // being made. The clear that follows is needed because a moved-from vector has no guaranteed
  // content.
  const std::vector<TChangingPane> panes = std::move(changingPanes_);
  changingPanes_.clear();
  TBoxWindow* box = BoxWindow();
  for (const TChangingPane& p : panes) {
    // The slot may have gone or been emptied since BeginChannelChange, in which case there is
    // nothing to rebuild.
    TPaneServices* pane = p.Slot < slots_.size() ? slots_[p.Slot] : nullptr;
    if (!pane) continue;
    // A plain element named after the position's channel: the pane makes its table of it.
    TFATElement plain("", box ? box->ChannelName(static_cast<int32_t>(p.Position)) : std::string());
    if (TPaneServices* made = MakePane(p.PageKind, pane, &plain)) {
      slots_[p.Slot] = made;
      // The plain element lives on the stack and dies with this pass, so a pane still pointing at
      // it must let go before that.
      if (made->Item == &plain) made->Item = nullptr;
      made->UpdateQuad();
    }
  }
  // The protection is lifted last, so it still holds while the panes are rebuilt.
  ProtectedChannels.Clear();
}
