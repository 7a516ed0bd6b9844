// The diagram pane's drawing:
// - a whole redraw of 100,000 points (two line columns of 50,000 rows) into the buffer (goal:
//   within 2x of a plain loop that draws the same pixel segments, worked out beforehand, with
//   QPainter on a QImage of the pane's size);
// - one new row during a run: at row 50,000 within 1.5x of its cost at row 100;
// - the picture's memory beyond its table's at 50,000 rows: under 1 MB;
// - picking the row under the stylus on 50,000 rows: within 1.5x of a loop that only reads the
//   same x and y cells through TColumnCollection::Value;
// - a scan step (Right) shown in two diagram panes and a table pane on 50,000 rows: within 1.5x
//   of repainting the three panes once;
// - a live-cross tick with a moved reading: within a fifth of a whole pane paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/Table.h"
#include "diagram/graph/DiagramPicture.h"
#include "diagram/graph/Graph.h"
#include "diagram/scan/model/TableScanRows.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/RunFlags.h"
#include "panes/table/Qtable.h"
#include "platform/gdi/Canvas.h"
#include "platform/lcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/qt/Application.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/InputState.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/model/ScanMark.h"

namespace {

constexpr int32_t Rows = 50'000;
constexpr int Width = 320, Height = 190;

void App() {
  static int argc = 1;
  static char name[] = "diagram_bench";
  static char* argv[] = {name, nullptr};
  static bool made = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new platform::KestoApplication(argc, argv);
    platform::InstallMessagePump();
    platform::InstallInputState();
    platform::DeviceScreen::Instance().Show();
    // The panes' texts: the shipped English file, as the device holds it.
    static bench::BenchRoot root("diagram-bench");
    std::ifstream in(std::filesystem::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/lang/K6-EN.ini",
                     std::ios::binary);
    std::ofstream(root.Host("K6-EN.LAF"), std::ios::binary)
        << ScrambledText(std::string(std::istreambuf_iterator<char>(in), {}));
    LoadLanguageFile("\\K6-EN.LAF");
    return true;
  }();
  (void)made;
}

std::unique_ptr<TTable> MakeTable(int32_t N) {
  SetCurrentMeasurement(std::make_unique<tMeasureColl>());
  auto cols = std::make_unique<TColumnCollection>(10, 10, N);
  int32_t number = 1;
  for (const auto& [name, role] : {std::pair{"t", AxisX}, std::pair{"a", AxisY1}, std::pair{"b", AxisY1}}) {
    auto c = std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
                                           2, 0.0, 1.0, static_cast<uint8_t>(number), 1, 0, 0, 0, number, false, false,
                                           false, role, 1, 0);
    for (int32_t r = 1; r <= N; ++r) {
      const double x = r * 0.001;
      const double v = role == AxisX ? x : std::sin(x * number) + number;
      c->Values->SetValue(r, ValueStatus::Valid, v);
    }
    cols->InsertColumn(std::move(c));
    ++number;
  }
  auto table = std::make_unique<TTable>("T", std::move(cols), true, false, false, false, 0, nullptr);
  table->Setup();
  table->Columns->UpdateScales();
  table->Columns->XMin = 0;
  table->Columns->XMax = N * 0.001;
  table->Columns->Y1Min = 0;
  table->Columns->Y1Max = 4;
  return table;
}

TTable& Shared() {
  static std::unique_ptr<TTable> table = (App(), MakeTable(Rows));
  return *table;
}

void BM_WholeRedraw(benchmark::State& state) {
  TDiagramPicture picture(&Shared());
  QImage image(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    platform::Canvas c(&image);
    picture.DrawDiagram(c);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_WholeRedraw)->Unit(benchmark::kMillisecond);

void BM_PlainSegments(benchmark::State& state) {
  TTable& t = Shared();
  TDiagramPicture picture(&t);
  picture.SetMapping(Width, Height);
  const TDiagramMapping& m = picture.Mapping;
  std::vector<QLine> lines;
  for (int32_t p = 2; p <= 3; ++p) {
    QPoint prev;
    for (int32_t r = 1; r <= Rows; ++r) {
      uint8_t sx = 0, sy = 0;
      const double x = t.Columns->Value(1, r, sx, CurrentMeasurement(), -1, CurrentTimeBase);
      const double y = t.Columns->Value(p, r, sy, CurrentMeasurement(), -1, CurrentTimeBase);
      const QPoint q(m.XToPixel(x), m.YToPixel(y));
      if (r > 1) lines.emplace_back(prev, q);
      prev = q;
    }
  }
  QImage image(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::blue);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PlainSegments)->Unit(benchmark::kMillisecond);

// One row more than drawn, at row N.
void BM_NewRow(benchmark::State& state) {
  TTable& t = Shared();
  const auto n = static_cast<int32_t>(state.range(0));
  TDiagramPicture picture(&t);
  QImage image(Width, Height, QImage::Format_RGB32);
  t.Columns->FixedRows = n - 1;
  {
    platform::Canvas c(&image);
    picture.DrawDiagram(c);
  }
  for (auto _ : state) {
    t.Columns->FixedRows = n;
    platform::Canvas c(&image);
    picture.DrawNewRows(c);
    state.PauseTiming();
    picture.PointsDrawn = n - 1;
    state.ResumeTiming();
  }
  t.Columns->FixedRows = Rows;
}
BENCHMARK(BM_NewRow)->Arg(100)->Arg(Rows)->Unit(benchmark::kMicrosecond);

void BM_PictureMemory(benchmark::State& state) {
  TTable& t = Shared();
  const long before = bench::PeakKilobytes();
  for (auto _ : state) {
    TDiagramPicture picture(&t);
    picture.RecomputeDataRanges();
    QImage image(Width, Height, QImage::Format_RGB32);
    platform::Canvas c(&image);
    picture.DrawDiagram(c);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["PeakGrowthKB"] = static_cast<double>(bench::PeakKilobytes() - before);
}
BENCHMARK(BM_PictureMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// Picking: a stylus in the middle of the view, the nearest row in x and y (Alt) over all rows.
void BM_PickRowAt(benchmark::State& state) {
  TTable& t = Shared();
  TScanView view;
  view.XMin = 0;
  view.XMax = Rows * 0.001;
  view.YMin = 0;
  view.YMax = 4;
  const TScanPoint none{};
  double x = view.XMax / 2;
  for (auto _ : state) {
    TTableScanRows rows(&t);
    auto p = PickRowAt(rows, view, x, 2, false, true, none);
    benchmark::DoNotOptimize(p);
    x += 0.0001;  // the next move
  }
}
BENCHMARK(BM_PickRowAt)->Unit(benchmark::kMillisecond);

void BM_ReadTheSameCells(benchmark::State& state) {
  TTable& t = Shared();
  TColumnCollection& cols = *t.Columns;
  for (auto _ : state) {
    double sum = 0;
    for (int32_t r = 1; r <= Rows; ++r) {
      uint8_t sx = 0, sy = 0;
      sum += cols.Value(1, r, sx, CurrentMeasurement(), -1, CurrentTimeBase);
      sum += cols.Value(2, r, sy, CurrentMeasurement(), -1, CurrentTimeBase);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadTheSameCells)->Unit(benchmark::kMillisecond);

// The main window's part: every scan position goes to each pane.
class Relay : public TForm {
public:
  Relay() : TForm(nullptr) {}
  std::vector<TPaneServices*> Panes;
  platform::LRESULT WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) override {
    if (Msg == platform::WM_SCAN_POSITION) {
      for (TPaneServices* p : Panes) platform::SendMessage(p->Handle(), Msg, WParam, LParam);
      return 0;
    }
    return TForm::WndProc(Msg, WParam, LParam);
  }
};

// A second table of 50,000 rows: x and one y column.
TTable& Second() {
  static std::unique_ptr<TTable> table = (App(), MakeTable(Rows));
  return *table;
}

// Two diagrams and a table pane side by side on a shown form, their first paints done.
struct Screen {
  bool App_ = (App(), true);
  Relay Main;
  TForm Form{nullptr};
  TGraph* A = nullptr;
  TGraph* B = nullptr;
  TPaneServices* Grid = nullptr;
  Screen() {
    SetMainWindowHandle(Main.Handle());
    Form.SetBounds(0, 0, 960, 240);
    Form.Show();
    A = TGraph::CreateStanding(&Form, &Shared());
    B = TGraph::CreateStanding(&Form, &Second());
    Grid = CreateTablePane(&Form, nullptr, &Shared());
    int32_t left = 0;
    for (TPaneServices* p : std::initializer_list<TPaneServices*>{A, B, Grid}) {
      p->SetBounds(left, 0, Width, Height);
      left += Width;
      Main.Panes.push_back(p);
    }
    Settle();
    RepaintAll();
  }
  ~Screen() {
    SetDiagramScanMark(false);
    SetMainWindowHandle(0);
  }
  void RepaintAll() {
    A->Repaint();
    B->Repaint();
    Grid->Repaint();
  }
  static void Settle() {
    for (int i = 0; i < 4; ++i) {
      platform::ProcessEvents();
      QCoreApplication::processEvents();
    }
  }
};

// From row 1 on, one step Right each, with the paints it asks for.
void BM_ScanStepThreePanes(benchmark::State& state) {
  Screen s;
  s.A->StartScanning();
  Screen::Settle();
  for (auto _ : state) {
    if (s.A->ScanAt.Row >= Rows - 1) {
      state.PauseTiming();
      s.A->ScanAt = TScanPoint{};
      state.ResumeTiming();
    }
    s.A->ScanStep(1, false);
    s.RepaintAll();
  }
}
BENCHMARK(BM_ScanStepThreePanes)->Unit(benchmark::kMicrosecond);

void BM_RepaintThreePanes(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.RepaintAll();
}
BENCHMARK(BM_RepaintThreePanes)->Unit(benchmark::kMicrosecond);

// The live cross: x and y two named channels, read during a run from the host.
class ReadingHost : public TPaneHost {
public:
  double Value = 1;
  double ChannelValueNow(const TChanDescription* Source) const override {
    return Source->Name == "u" ? Value * 0.01 : Value;
  }
};

std::unique_ptr<TTable> LiveTable() {
  auto cols = std::make_unique<TColumnCollection>(10, 10, 0);
  int32_t number = 1;
  for (const char* name : {"u", "v"}) {
    cols->InsertColumn(std::make_unique<TColumnType>(
        name, "", std::make_unique<TChanDescription>(ChanKind::NamedChannel, 0, name, nullptr), 2, 0.0, 1.0,
        static_cast<uint8_t>(number), 1, 0, 0, 0, number, false, false, false, number == 1 ? AxisX : AxisY1, 1, 0));
    ++number;
  }
  auto table = std::make_unique<TTable>("L", std::move(cols), true, false, false, false, 0, nullptr);
  table->Setup();
  table->Columns->XMin = 0;
  table->Columns->XMax = 4;
  table->Columns->Y1Min = 0;
  table->Columns->Y1Max = 400;
  return table;
}

struct LivePane {
  bool App_ = (App(), true);
  ReadingHost Host;
  TForm Form{nullptr};
  std::unique_ptr<TTable> Table = LiveTable();
  TGraph* G = nullptr;
  LivePane() {
    SetPaneHost(&Host);
    SetRunActive(true);
    Form.SetBounds(0, 0, 320, 240);
    Form.Show();
    G = TGraph::CreateStanding(&Form, Table.get());
    G->SetBounds(0, 0, Width, Height);
    Screen::Settle();
    G->Repaint();
  }
  ~LivePane() {
    SetRunActive(false);
    SetPaneHost(nullptr);
  }
};

void BM_LiveCrossTick(benchmark::State& state) {
  LivePane p;
  for (auto _ : state) {
    p.Host.Value = p.Host.Value >= 300 ? 1 : p.Host.Value + 10;  // a new pixel each tick
    p.G->Tick();
  }
  state.counters["Drawings"] = p.G->LiveCrossDrawings;
}
BENCHMARK(BM_LiveCrossTick)->Unit(benchmark::kMicrosecond);

void BM_WholePanePaint(benchmark::State& state) {
  LivePane p;
  for (auto _ : state) p.G->Repaint();
}
BENCHMARK(BM_WholePanePaint)->Unit(benchmark::kMicrosecond);

}  // namespace
