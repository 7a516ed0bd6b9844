// The analysis windows on 50,000 rows:
// - opening the integral window: data range, loading and sorting the points, the first picture of
//   the column (goal: within 3x of a plain loop that reads the same cells through
//   TColumnCollection::Value and sorts them with std::sort);
// - rebuilding the picture of 50,000 points (goal: within 2x of a plain loop that draws the same
//   segments, worked out beforehand, with QPainter on a QImage of the graph's size).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/fit/model/FitFormulas.h"
#include "analysis/fit/model/FitModel.h"
#include "analysis/fit/model/Refine.h"
#include "analysis/graphs/Painting.h"
#include "analysis/graphs/model/Scales.h"
#include "analysis/area/model/AreaModel.h"
#include "analysis/derivative/model/DerivMethods.h"
#include "analysis/histogram/model/HistogramModel.h"
#include "analysis/smoothing/model/SmoothMethods.h"
#include "analysis/selection/model/Selection.h"
#include "analysis/smoothing/model/SmoothWriteBack.h"
#include "analysis/window/model/ColumnView.h"
#include "data/measurement/MeasureColl.h"
#include "data/processes/FilterProcess.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/DerivedColumns.h"
#include "data/tables/Table.h"
#include "foundation/text/DisplayNumbers.h"

namespace {

constexpr int32_t Rows = 50000;
constexpr int32_t Width = 320, Height = 184;

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
double Uniform(uint64_t& state) { return static_cast<double>(SplitMix(state) >> 11) * (1.0 / 9007199254740992.0); }

struct TBenchTable {
  TBenchTable() {
    SetCurrentMeasurement(std::make_unique<tMeasureColl>());
    auto cols = std::make_unique<TColumnCollection>(10, 5, Rows);
    uint64_t state = 1;
    for (const auto& [name, role] : {std::pair{"t", AxisX}, std::pair{"v", AxisY1}}) {
      auto c = std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
                                             2, 0.0, 1.0, 1, 1, 1, 0, 0, 0, false, false, false, role, 1, 0);
      for (int32_t r = 1; r <= Rows; ++r) c->Values->SetValue(r, ValueStatus::Valid, Uniform(state));
      cols->InsertColumn(std::move(c));
    }
    table = std::make_unique<TTable>("T", std::move(cols), true, false, false, false, 0, nullptr);
  }
  std::unique_ptr<TTable> table;
};

TBenchTable& Bench() {
  static TBenchTable t;
  return t;
}

std::vector<TPixel> CurvePixels(const TColumnView& View, const TScales& S) {
  std::vector<TPixel> px;
  px.reserve(Rows);
  for (int32_t p = 1; p <= View.RowCount(); ++p) {
    double x = 0, y = 0;
    if (View.RowXY(p, x, y)) px.push_back({S.XToPixel(x), S.YToPixel(y)});
  }
  return px;
}

void BM_OpenIntegralWindow(benchmark::State& state) {
  TTable& table = *Bench().table;
  QImage image(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    TColumnView view(table, 2, {}, {}, {});
    const TDataRange range = view.ComputeDataRange();
    tintegral process;
    view.LoadProcess(process, 1.0, 0, -1);
    view.Sorted = true;
    view.Order = &process.PointRow;
    const TScales s = ComputeScales(range.XMin, range.XMax, range.YMin, range.YMax, Width, Height);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintShapes(painter, CurveShapes(1, CurvePixels(view, s), 0), Qt::black);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_OpenIntegralWindow)->Unit(benchmark::kMillisecond);

void BM_PlainReadAndSort(benchmark::State& state) {
  TColumnCollection& cols = *Bench().table->Columns;
  for (auto _ : state) {
    std::vector<std::pair<double, double>> points;
    points.reserve(Rows);
    for (int32_t r = 1; r <= Rows; ++r) {
      uint8_t sx = 0, sy = 0;
      const double x = cols.Value(1, r, sx, CurrentMeasurement(), -1, CurrentTimeBase);
      const double y = cols.Value(2, r, sy, CurrentMeasurement(), -1, CurrentTimeBase);
      if (sx == 0 && sy == 0) points.emplace_back(x, y);
    }
    std::sort(points.begin(), points.end());
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_PlainReadAndSort)->Unit(benchmark::kMillisecond);

void BM_PictureRebuild(benchmark::State& state) {
  TColumnView view(*Bench().table, 2, {}, {}, {});
  const TDataRange range = view.ComputeDataRange();
  const TScales s = ComputeScales(range.XMin, range.XMax, range.YMin, range.YMax, Width, Height);
  QImage image(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintShapes(painter, CurveShapes(1, CurvePixels(view, s), 0), Qt::black);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PictureRebuild)->Unit(benchmark::kMillisecond);

void BM_PlainPolyline(benchmark::State& state) {
  TColumnView view(*Bench().table, 2, {}, {}, {});
  const TDataRange range = view.ComputeDataRange();
  const TScales s = ComputeScales(range.XMin, range.XMax, range.YMin, range.YMax, Width, Height);
  QPolygon line;
  for (const TPixel& p : CurvePixels(view, s)) line << QPoint(p.X, p.Y);
  QImage image(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawPolyline(line);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PlainPolyline)->Unit(benchmark::kMillisecond);

}  // namespace

// The fit window on 50,000 noisy points of a logistic curve:
// - a whole Refine with the window's work per step (quality, coefficients, the curve painted)
//   (goal: within 1.5x of the engine alone from the same guess); the quality per step is the
//   window's, from the fit's own sums where they are over the same points;
// - one reshape step of a drag: DragPoint, coefficients, quality and the curve painted (goal:
//   within 2x of a plain loop that reads the same cells through TColumnCollection::Value and
//   sums the squared residuals).
namespace {

struct TFitBenchTable {
  TFitBenchTable() {
    SetCurrentMeasurement(std::make_unique<tMeasureColl>());
    auto cols = std::make_unique<TColumnCollection>(10, 5, Rows);
    uint64_t state = 7;
    auto t = std::make_unique<TColumnType>("t", "", std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
                                           2, 0.0, 1.0, 1, 1, 1, 0, 0, 0, false, false, false, AxisX, 1, 0);
    auto v = std::make_unique<TColumnType>("v", "", std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
                                           2, 0.0, 1.0, 1, 1, 1, 0, 0, 0, false, false, false, AxisY1, 1, 0);
    for (int32_t r = 1; r <= Rows; ++r) {
      const double x = 10.0 * (r - 1) / Rows;
      t->Values->SetValue(r, ValueStatus::Valid, x);
      v->Values->SetValue(r, ValueStatus::Valid, 5 / (1 + std::exp(-1.3 * (x - 4))) + 0.1 * (Uniform(state) - 0.5));
    }
    cols->InsertColumn(std::move(t));
    cols->InsertColumn(std::move(v));
    table = std::make_unique<TTable>("F", std::move(cols), true, false, false, false, 0, nullptr);
  }
  std::unique_ptr<TTable> table;
};

TFitBenchTable& FitBench() {
  static TFitBenchTable t;
  return t;
}

std::unique_ptr<TFunctionFit> GuessedLogistic(const TColumnView& View) {
  auto model = CreateFitModel(9, 0, 10, 0, 5);
  View.LoadProcess(*model, 1.0, 0, -1);
  GuessFitModel(*model);
  return model;
}

// What the window does per step or pointer change besides the model: quality, the coefficient
// texts and the curve painted over the graph.
template <class Quality>
void WindowWork(TFunctionFit& Model, Quality&& Quality_, const TScales& S, QImage& Image) {
  benchmark::DoNotOptimize(Quality_());
  for (int32_t i = 1; i <= Model.NPar; ++i) benchmark::DoNotOptimize(CoefficientText(Model.Params[static_cast<size_t>(i)]));
  QPainter painter(&Image);
  QPolygon curve;
  for (int32_t px = 0; px <= Width; px += 2) curve << QPoint(px, S.YToPixel(Model.ValueAt(S.PixelToX(px))));
  painter.drawPolyline(curve);
}

void BM_FitWindowRefine(benchmark::State& state) {
  TColumnView view(*FitBench().table, 2, {}, {}, {});
  const TScales s = ComputeScales(0, 10, 0, 5, Width, Height);
  QImage image(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = GuessedLogistic(view);
    state.ResumeTiming();
    // The window reads the points once for the Refine.
    const std::vector<TRowPoint> points = view.Points();
    TStepQuality quality(*model, points);
    const TRefineResult r = RefineFit(*model, TFitFlags{}, [&] { WindowWork(*model, quality, s, image); });
    WindowWork(*model, [&] { return FitQuality(*model, view); }, s, image);
    state.counters["steps"] = r.Steps;
  }
}
BENCHMARK(BM_FitWindowRefine)->Unit(benchmark::kMillisecond);

void BM_FitEngineAlone(benchmark::State& state) {
  TColumnView view(*FitBench().table, 2, {}, {}, {});
  for (auto _ : state) {
    state.PauseTiming();
    auto model = GuessedLogistic(view);
    state.ResumeTiming();
    int32_t steps = 0;
    if (model->StartFit(TFitFlags{}) == TFitStatus::Ok) {
      TFitStatus status = TFitStatus::Ok;
      while (++steps, !model->FitStep(status) && status == TFitStatus::Ok) {
      }
      model->EndFit();
    }
    state.counters["steps"] = steps;
    benchmark::DoNotOptimize(model->Params.data());
  }
}
BENCHMARK(BM_FitEngineAlone)->Unit(benchmark::kMillisecond);

void BM_FitReshapeStep(benchmark::State& state) {
  TColumnView view(*FitBench().table, 2, {}, {}, {});
  const TScales s = ComputeScales(0, 10, 0, 5, Width, Height);
  QImage image(Width, Height, QImage::Format_RGB32);
  auto model = GuessedLogistic(view);
  model->SaveParams();
  const double y1 = model->ValueAt(6), y0 = model->ValueAt(2);
  int32_t step = 0;
  // Read once when the gesture starts.
  const std::vector<TRowPoint> points = view.Points();
  for (auto _ : state) {
    model->DragPoint(6, y1, 6, y1 + 0.01 * (++step % 50), 2, y0);
    WindowWork(*model, [&] { return FitQuality(*model, points); }, s, image);
  }
}
BENCHMARK(BM_FitReshapeStep)->Unit(benchmark::kMillisecond);

// One quality pass over points read before.
void BM_FitQualityPass(benchmark::State& state) {
  TColumnView view(*FitBench().table, 2, {}, {}, {});
  auto model = GuessedLogistic(view);
  const std::vector<TRowPoint> points = view.Points();
  for (auto _ : state) benchmark::DoNotOptimize(FitQuality(*model, points));
}
BENCHMARK(BM_FitQualityPass)->Unit(benchmark::kMillisecond);

void BM_PlainResiduals(benchmark::State& state) {
  TColumnCollection& cols = *FitBench().table->Columns;
  auto model = CreateFitModel(9, 0, 10, 0, 5);
  GuessFitModel(*model);
  for (auto _ : state) {
    double sum = 0;
    for (int32_t r = 1; r <= Rows; ++r) {
      uint8_t sx = 0, sy = 0;
      const double x = cols.Value(1, r, sx, CurrentMeasurement(), -1, CurrentTimeBase);
      const double y = cols.Value(2, r, sy, CurrentMeasurement(), -1, CurrentTimeBase);
      if (sx == 0 && sy == 0) {
        const double d = y - model->ValueAt(x);
        sum += d * d;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainResiduals)->Unit(benchmark::kMillisecond);

}  // namespace

// The smoothing, derivative and histogram windows on 50,000 rows:
// - each window's Start without the picture (the column view's loading and the window's run)
//   (goal: within 1.2x of LoadProcessInput, SortInputByX and the calculation alone);
// - Replace data on a table of x and three columns at 5,000 points (goal: within 1.3x of the
//   three spline calculations and their ValueAt's alone);
// - Replace column (goal: within 1.3x of a loop of TTable::SetValue without notice writing the
//   same values).
namespace {

constexpr int32_t SmoothStart = 0, DerivStart = 1, HistogramStart = 2;

std::unique_ptr<TProcess> StartProcess(int32_t Kind) {
  if (Kind == SmoothStart) return NewSmoothProcess(SmoothAutoSpline);
  if (Kind == DerivStart) return NewDerivProcess(1);
  return std::make_unique<thistogram>();
}

void BM_WindowStart(benchmark::State& state) {
  TTable& table = *Bench().table;
  const auto kind = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    auto p = StartProcess(kind);
    const TColumnView view(table, 2, {}, {}, {});
    std::string failure;
    if (kind == HistogramStart) {
      const THistogramCheck check = CheckHistogramInput("0", "1", "20");
      RunHistogram(view, static_cast<thistogram&>(*p), check.Low, check.High, check.Bins, failure);
      benchmark::DoNotOptimize(HistogramGraphRange(static_cast<thistogram&>(*p), 0, 1, 20, false));
    } else {
      view.LoadProcess(*p, 1.0, 0, -1);
      if (kind == SmoothStart)
        RunSmoothing(*p, SmoothAutoSpline, SmoothParameter(*p, ""), 512, failure);
      else
        p->Calculate(512, SmoothParameter(*p, ""), 0);
    }
    benchmark::DoNotOptimize(p->Valid);
  }
}
BENCHMARK(BM_WindowStart)->Arg(SmoothStart)->Arg(DerivStart)->Arg(HistogramStart)->Unit(benchmark::kMillisecond);

void BM_ProcessAlone(benchmark::State& state) {
  TTable& table = *Bench().table;
  const auto kind = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    auto p = StartProcess(kind);
    // The histogram counts every row: its x factor is 0.
    LoadProcessInput(*table.Columns, *p, 2, kind == HistogramStart ? 0.0 : 1.0, CurrentMeasurement(), -1, 0, -1, 0, -1);
    p->SortInputByX();
    if (kind == HistogramStart)
      p->Calculate(20, 0, 1);
    else
      p->Calculate(512, -1, 0);
    benchmark::DoNotOptimize(p->Valid);
  }
}
BENCHMARK(BM_ProcessAlone)->Arg(SmoothStart)->Arg(DerivStart)->Arg(HistogramStart)->Unit(benchmark::kMillisecond);

constexpr int32_t ReplacePoints = 5000;

// x and three value lists of 50,000 rows of their own.
std::unique_ptr<TTable> ReplaceTable() {
  SetCurrentMeasurement(std::make_unique<tMeasureColl>());
  auto cols = std::make_unique<TColumnCollection>(10, 5, Rows);
  uint64_t state = 11;
  for (const auto& [name, role] : {std::pair{"t", AxisX}, std::pair{"a", AxisY1}, std::pair{"b", AxisY1},
                                   std::pair{"c", AxisY1}}) {
    auto c = std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
                                           2, 0.0, 1.0, 1, 1, 1, 0, 0, 0, false, false, false, role, 1, 0);
    for (int32_t r = 1; r <= Rows; ++r) c->Values->SetValue(r, ValueStatus::Valid, Uniform(state));
    cols->InsertColumn(std::move(c));
  }
  return std::make_unique<TTable>("R", std::move(cols), true, false, false, false, 0, nullptr);
}

void BM_ReplaceData(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = ReplaceTable();
    state.ResumeTiming();
    std::string failure;
    benchmark::DoNotOptimize(ReplaceTableData(*table, 2, SmoothAutoSpline, -1, ReplacePoints, failure));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReplaceData)->Unit(benchmark::kMillisecond);

void BM_ThreeSplinesAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = ReplaceTable();
    state.ResumeTiming();
    double sum = 0;
    for (int32_t position = 2; position <= 4; ++position) {
      auto p = NewSmoothProcess(SmoothAutoSpline);
      LoadProcessInput(*table->Columns, *p, position, 1.0, CurrentMeasurement(), -1, 0, -1, 0, -1);
      p->SortInputByX();
      p->Calculate(ReplacePoints, -1, 0);
      const double low = p->InputX.Value(1), high = p->InputX.Value(p->InputCount());
      for (int32_t k = 0; k < ReplacePoints; ++k) sum += p->ValueAt(low + (high - low) * k / (ReplacePoints - 1));
    }
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThreeSplinesAlone)->Unit(benchmark::kMillisecond);

struct TReplaceColumnBench {
  TReplaceColumnBench() : table(ReplaceTable()), process(NewSmoothProcess(SmoothAutoSpline)) {
    const TColumnView view(*table, 2, {}, {}, {});
    view.LoadProcess(*process, 1.0, 0, -1);
    std::string failure;
    RunSmoothing(*process, SmoothAutoSpline, -1, 512, failure);
  }
  std::unique_ptr<TTable> table;
  std::unique_ptr<TProcess> process;
};

void BM_ReplaceColumn(benchmark::State& state) {
  TReplaceColumnBench b;
  for (auto _ : state) WriteSmoothedColumn(*b.table, 2, *b.process, SmoothAutoSpline);
}
BENCHMARK(BM_ReplaceColumn)->Unit(benchmark::kMillisecond);

void BM_SetValueLoop(benchmark::State& state) {
  TReplaceColumnBench b;
  TProcess& p = *b.process;
  for (auto _ : state) {
    for (int32_t r = 1; r <= Rows; ++r) {
      if (!p.HasPointForRow(r)) continue;
      const double v = p.ValueAt(p.InputX.Value(p.RowPoint[static_cast<size_t>(r)]));
      b.table->SetValue(2, r, 0, v, false);
    }
  }
}
BENCHMARK(BM_SetValueLoop)->Unit(benchmark::kMillisecond);

}  // namespace

// The area, selection and statistics tools on 50,000 rows:
// - the area after an edge move (goal: within 1.5x of a plain loop that reads the same cells
//   through TColumnCollection::Value and sums the trapezoids);
// - one edge drag step: the edge moved, its edit, the area and the paint (goal: within 3x of
//   that loop);
// - Keep Odd on a table of its own rows (goal: within 2x of one TTable::DeleteRows of a block of
//   25,000 rows);
// - the statistics of 8 columns, uncached (goal: within 1.5x of eight plain two-pass loops).
namespace {

constexpr double AreaLow = 2.5, AreaHigh = 7.5;

void BM_AreaAfterEdgeMove(benchmark::State& state) {
  TColumnView view(*FitBench().table, 2, {}, {}, {});
  for (auto _ : state) {
    const double area = TrapezoidArea(view.Points(), AreaLow, AreaHigh);
    benchmark::DoNotOptimize(FloatToDecimalsText(area, 6));
  }
}
BENCHMARK(BM_AreaAfterEdgeMove)->Unit(benchmark::kMillisecond);

void BM_PlainTrapezoids(benchmark::State& state) {
  TColumnCollection& cols = *FitBench().table->Columns;
  for (auto _ : state) {
    double area = 0, x0 = 0, y0 = 0;
    bool started = false;
    for (int32_t r = 1; r <= Rows; ++r) {
      uint8_t sx = 0, sy = 0;
      const double x = cols.Value(1, r, sx, CurrentMeasurement(), -1, CurrentTimeBase);
      const double y = cols.Value(2, r, sy, CurrentMeasurement(), -1, CurrentTimeBase);
      if (sx != 0 || sy != 0 || x < AreaLow || x > AreaHigh) continue;
      if (started) area += std::fabs(x - x0) * (y + y0) / 2;
      x0 = x;
      y0 = y;
      started = true;
    }
    benchmark::DoNotOptimize(area);
  }
}
BENCHMARK(BM_PlainTrapezoids)->Unit(benchmark::kMillisecond);

void BM_EdgeDragStep(benchmark::State& state) {
  TColumnView view(*FitBench().table, 2, {}, {}, {});
  const TScales s = ComputeScales(0, 10, 0, 5, Width, Height);
  QImage image(Width, Height, QImage::Format_RGB32), picture(Width, Height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  TSelectionEdges edges;
  SetSelectionX(view.Points(), AreaLow, AreaHigh, edges);
  int32_t step = 0;
  for (auto _ : state) {
    // The graph moves the edge and the window then sums the area, each over the view's points.
    MoveEdge(view.Points(), AreaHigh - 0.01 * (++step % 50), edges.Begin, edges);
    benchmark::DoNotOptimize(FloatToDecimalsText(edges.End.X, 2));
    const double area = TrapezoidArea(view.Points(), edges.Begin.X, edges.End.X);
    benchmark::DoNotOptimize(FloatToDecimalsText(area, 6));
    // While the stylus is down the shading is not drawn: the cached picture and the two edges.
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    painter.setPen(Qt::red);
    for (const TEdge& e : {edges.Begin, edges.End}) painter.drawLine(s.XToPixel(e.X), 0, s.XToPixel(e.X), Height);
  }
}
BENCHMARK(BM_EdgeDragStep)->Unit(benchmark::kMillisecond);

void BM_KeepOdd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = ReplaceTable();
    state.ResumeTiming();
    const TPointSet picked = BulkPoints(TBulk::Odd, Rows);
    table->DeleteRowRanges(DeletionRanges(std::vector<int32_t>(picked.begin(), picked.end()), Rows, true));
    benchmark::DoNotOptimize(table->Columns->RowCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeepOdd)->Unit(benchmark::kMillisecond);

void BM_DeleteBlock(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = ReplaceTable();
    state.ResumeTiming();
    table->DeleteRows(1, Rows / 2, 1, true);
    benchmark::DoNotOptimize(table->Columns->RowCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteBlock)->Unit(benchmark::kMillisecond);

// Eight value lists of 50,000 rows.
TTable& StatisticsTable() {
  static std::unique_ptr<TTable> table = [] {
    auto cols = std::make_unique<TColumnCollection>(10, 5, Rows);
    uint64_t state = 13;
    for (int32_t i = 1; i <= 8; ++i) {
      auto c = std::make_unique<TColumnType>("c" + std::to_string(i), "",
                                             std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr), 3,
                                             0.0, 1.0, 1, 1, 1, 0, 0, 0, false, false, false, i == 1 ? AxisX : AxisY1, 1, 0);
      for (int32_t r = 1; r <= Rows; ++r) c->Values->SetValue(r, ValueStatus::Valid, 100 * Uniform(state) - 20);
      cols->InsertColumn(std::move(c));
    }
    return std::make_unique<TTable>("S", std::move(cols), true, false, false, false, 0, nullptr);
  }();
  return *table;
}

// The figures the statistics grid shows, without its texts.
void BM_StatisticsOfEightColumns(benchmark::State& state) {
  TTable& table = StatisticsTable();
  for (auto _ : state) {
    for (int32_t i = 1; i <= 8; ++i) {
      table.Columns->Column(i - 1)->StatisticsValid = false;
      TColumnStatistics s;
      table.Columns->ColumnStatistics(i, CurrentMeasurement(), -1, nullptr, s);
      benchmark::DoNotOptimize(s.StdDevSample);
    }
  }
}
BENCHMARK(BM_StatisticsOfEightColumns)->Unit(benchmark::kMillisecond);

void BM_PlainTwoPassStatistics(benchmark::State& state) {
  TColumnCollection& cols = *StatisticsTable().Columns;
  for (auto _ : state) {
    for (int32_t c = 1; c <= 8; ++c) {
      double sum = 0, minimum = INFINITY, maximum = -INFINITY;
      int32_t n = 0;
      for (int32_t r = 1; r <= Rows; ++r) {
        uint8_t status = 0;
        const double v = cols.Value(c, r, status, CurrentMeasurement(), -1, CurrentTimeBase);
        if (status != 0) continue;
        sum += v;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        ++n;
      }
      const double mean = sum / n;
      double squares = 0;
      for (int32_t r = 1; r <= Rows; ++r) {
        uint8_t status = 0;
        const double v = cols.Value(c, r, status, CurrentMeasurement(), -1, CurrentTimeBase);
        if (status == 0) squares += (v - mean) * (v - mean);
      }
      benchmark::DoNotOptimize(std::sqrt(squares / n) + std::sqrt(squares / (n - 1)) + minimum + maximum);
    }
  }
}
BENCHMARK(BM_PlainTwoPassStatistics)->Unit(benchmark::kMillisecond);

}  // namespace
