// The diagram's prediction sketch: sketch mode, the points the stylus adds with the rubber line
// that follows it, the drawing on top of the diagram, and turning the sketch into a new table or
// into an existing two-column table of typed-in values.
#include <algorithm>
#include <cmath>

#include "data/activity/ActivityServices.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "diagram/graph/Graph.h"
#include "diagram/sketch/model/SketchTable.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/DisplayNumbers.h"
#include "foundation/text/LanguageFile.h"
#include "platform/gdi/Canvas.h"
#include "platform/lcl/Menus.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/dialogs/MessageBoxes.h"

namespace {

constexpr uint32_t MbYesNo = 4, MbQuestion = 0x20;
constexpr int IdYes = 6;

}  // namespace

void TGraph::PredictClick(TObject*) {
  if (Sketching) {
    StopSketching();
    return;
  }
  ReadOut->ChangeState(ReadOutColumns, 0);
  ScanCrossShown = false;
  Sketching = true;
  Sketch.Clear();
  platform::SetCursor(PredictCursor);
  Invalidate();
}

void TGraph::StopSketching() {
  if (!Sketching) return;
  Sketching = false;
  Sketch.Pending = false;
  platform::SetCursor(ZoomCursor);
  Invalidate();
  ReadOut->ChangeState(0, ReadOutColumns);
}

void TGraph::ErasePredictionClick(TObject*) {
  Sketch.Clear();
  Invalidate();
}

void TGraph::InvalidateSketch(const std::vector<TSketchSegment>& Segments) {
  const TDiagramMapping& m = Picture.Mapping;
  const int pen = SketchPenWidth();
  for (TSketchSegment s : Segments) {
    if (!ClipLineToRect(s.A.X, s.A.Y, s.B.X, s.B.Y, Picture.View.XMin, Picture.View.XMax, Picture.View.YMin,
                        Picture.View.YMax))
      continue;
    const int x1 = m.XToPixel(s.A.X), y1 = m.YToPixel(s.A.Y), x2 = m.XToPixel(s.B.X), y2 = m.YToPixel(s.B.Y);
    InvalidateRect(TRect{std::min(x1, x2) - pen - 1, std::min(y1, y2) - pen - 1, std::max(x1, x2) + pen + 2,
                         std::max(y1, y2) + pen + 2});
  }
}

int TGraph::SketchPenWidth() const { return std::max(1, static_cast<int>(std::lround(Picture.Mapping.LineScale))); }

void TGraph::AddSketchPoint(double X, double Y) { InvalidateSketch(Sketch.Add(X, Y)); }

void TGraph::SketchMove(bool ButtonDown, double X, double Y) {
  if (ButtonDown) {
    AddSketchPoint(X, Y);
    ReadOut->ShowValuesAt({false, 0, X, Y});
    return;
  }
  if (Sketch.Points.PointCount() == 0) {
    ReadOut->ShowValuesAt({false, 0, X, Y});
    return;
  }
  InvalidateSketch(Sketch.Hover(X, Y));
  ReadOut->ShowValuesAt({false, 0, Sketch.PendingPoint.X, Sketch.PendingPoint.Y});
}

void TGraph::PaintSketch(platform::Canvas& C) {
  const int32_t n = Sketch.Points.PointCount();
  const auto rubber = Sketch.RubberLine();
  if (n < 2 && !rubber) return;
  const TDiagramMapping& m = Picture.Mapping;
  C.SetPen(platform::LogPen{platform::PS_SOLID, SketchPenWidth(), platform::RGB(0, 0, 0)});
  auto segment = [&](TSketchSegment s) {
    if (!ClipLineToRect(s.A.X, s.A.Y, s.B.X, s.B.Y, Picture.View.XMin, Picture.View.XMax, Picture.View.YMin,
                        Picture.View.YMax))
      return;
    C.MoveTo(m.XToPixel(s.A.X), m.YToPixel(s.A.Y));
    C.LineTo(m.XToPixel(s.B.X), m.YToPixel(s.B.Y));
  };
  for (int32_t i = 1; i < n; ++i) segment({Sketch.Points.GetPoint(i - 1), Sketch.Points.GetPoint(i)});
  if (rubber) segment(*rubber);
}

void TGraph::FillExportItem() {
  if (!ExportItem || !ExportItem->Visible()) return;
  ExportItem->Clear();
  ExportItem->OnClick = {};
  TActivityServices* activity = CurrentActivity();
  TTabDiagColl* tables = activity ? activity->TablesAndDiagrams() : nullptr;
  const std::vector<TTable*> targets = tables ? SketchOverwriteTargets(*tables) : std::vector<TTable*>{};
  if (targets.empty()) {
    ExportItem->OnClick = [this](TObject* s) { ExportPredictionClick(s); };
    return;
  }
  for (TTable* t : targets) {
    // The item names the table; it is looked up again when chosen, in case it has gone.
    TMenuItem* child = ExportItem->Add(t->Name());
    child->OnClick = [this, name = t->Name()](TObject*) {
      TActivityServices* a = CurrentActivity();
      TTabDiagColl* all = a ? a->TablesAndDiagrams() : nullptr;
      if (TTable* target = all ? all->FindTable(name) : nullptr) OverwriteTableClick(target);
    };
  }
  ExportItem->Add("-");
  ExportItem->Add(NewTableLabel->Caption())->OnClick = [this](TObject* s) { ExportPredictionClick(s); };
}

void TGraph::ExportPredictionClick(TObject*) {
  TActivityServices* activity = CurrentActivity();
  TTabDiagColl* tables = activity ? activity->TablesAndDiagrams() : nullptr;
  if (!tables || !Table) return;
  const std::string name =
      NewSketchTableName(Lstr(800), [&](const std::string& N) { return tables->FindByName(N) != nullptr; });
  if (TTable* made = SketchToTable(nullptr, name)) PostWaitRec(std::make_unique<TWaitRec>(wkTable, made, 0));
}

void TGraph::OverwriteTableClick(TTable* Target) {
  if (!Target || !Table) return;
  if (::MessageBox(Handle(), ControlTextFmt(*OverwriteLabel, Target->Name()), Lstr(291), MbYesNo | MbQuestion) !=
      IdYes)
    return;
  if (!SketchToTable(Target, "")) return;
  SendTableNotice(platform::WM_TABLE_COLUMNS_CHANGED, Target);
  platform::SendMessage(MainWindowHandle(), platform::WM_ITEM_CHANGED, 0,
                        std::make_unique<TTableNotice>(TableIdentity(Target)));
}

TTable* TGraph::SketchToTable(TTable* Target, const std::string& Name) {
  TActivityServices* activity = CurrentActivity();
  TTabDiagColl* tables = activity ? activity->TablesAndDiagrams() : nullptr;
  if (!tables || !Table) return nullptr;
  // Read before any column set is emptied: the target may be this diagram's own table.
  const TSketchTemplates templates = SketchTemplates(*Table->Columns);
  auto free = [activity](const std::string& N, TColumnCollection& Set) {
    return activity->IsColumnNameFree(N, &Set, nullptr, nullptr, ChanKind::ValueList);
  };
  if (Target) {
    FillSketchColumns(*Target->Columns, templates, Sketch.Points, free);
    Target->NameAsConnection = 0;
    Target->Columns->UpdateScales();
    Target->Setup();
    Target->SetModified(true);
  } else {
    auto columns = std::make_unique<TColumnCollection>(2, 2, -1);
    FillSketchColumns(*columns, templates, Sketch.Points, free);
    auto table = std::make_unique<TTable>(Name, std::move(columns), true, false, Table->Grid, false, 0, nullptr);
    table->Columns->UpdateScales();
    table->Setup();
    Target = table.get();
    if (tables->InsertObject(std::move(table))) return nullptr;  // the name was taken after all
  }
  tables->ResolveColumnLinks();
  return Target;
}
