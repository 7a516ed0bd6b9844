// The formula language on the path of every formula cell and curve: one formula evaluated over
// 50,000 values of t, one value at a time as a table's cells are and rows side by side as a
// curve's points are, beside the same expression compiled natively (goal: the evaluation at most
// 2.5x of it, x_native), and the check of a 200-character formula (goal: under 20 microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/services/AngleMode.h"
#include "data/formula/FormulaEvaluator.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/services/SettingsServices.h"

namespace {

const std::string Formula = "0.5*9.81*t^2 + sin(2*pi*0.5*t) - sqrt(abs(t))";
const std::string LongFormula =
    "0.5*9.81*t^2 + sin(2*pi*0.5*t) - sqrt(abs(t)) + max(t;1;2.5)*cos(t/3) - ln(1+t^2)/log(10+t) "
    "+ exp(-t/5)*round(t*100)/100 + int(t)*sign(t-1) + arctan(t)*2 - sqr(t/7) + 1.25e-3*t^3 + abs(t-3)*0.5 - 42";

// The English words, held in memory: a code that names no file keeps the set away from disk.
std::unique_ptr<lanTXTtype> Keywords() {
  SetProgramFolder("\\");
  auto set = std::make_unique<lanTXTtype>(":");
  const struct {
    int n;
    const char* word;
  } words[] = {{14, "pi"},   {44, "."},     {46, "sqr"},    {47, "sqrt"},   {48, "exp"},  {49, "ln"},
               {50, "log"},  {51, "sin"},   {52, "cos"},    {53, "tan"},    {54, "arcsin"}, {55, "arccos"},
               {56, "arctan"}, {57, "int"}, {58, "abs"},    {64, "random"}, {75, "sign"}, {76, "fact"},
               {77, "min"},  {78, "max"},   {80, "round"},  {94, "pulse"},  {95, "pulsetrain"}};
  for (const auto& w : words) set->Texts[w.n] = w.word;
  return set;
}

uint8_t Identifier(const std::string& Name, int32_t&, int32_t&, int32_t&, const lanTXTtype*, uint8_t& NameKind) {
  if (Name != "t") return UnknownIdentifier;
  NameKind = fnkColumnByName;
  return 0x90;
}

double CurrentT = 0;

double ValueOfT(uint8_t, intptr_t, TRealStack&, uint8_t& Status) {
  Status = 0;
  return CurrentT;
}

std::vector<double> Times() {
  std::vector<double> t(50000);
  for (size_t i = 0; i < t.size(); ++i) t[i] = 0.001 * static_cast<double>(i) - 5.0;
  return t;
}

__attribute__((noinline)) double Native(const std::vector<double>& times) {
  double sum = 0;
  for (double t : times) sum += 0.5 * 9.81 * t * t + std::sin(2 * Pi * 0.5 * t) - std::sqrt(std::fabs(t));
  return sum;
}

double Interpreted(const std::string& code, const std::vector<double>& times) {
  double sum = 0;
  for (double t : times) {
    CurrentT = t;
    double value = 0;
    EvaluateFormula(code, 0, &ValueOfT, value);
    sum += value;
  }
  return sum;
}

// Values of t answered by row, in blocks of rows side by side, as a curve is drawn.
const std::vector<double>* RowTimes = nullptr;

double TimeOfRow(uint8_t, intptr_t Row, TRealStack&, uint8_t& Status) {
  Status = 0;
  return (*RowTimes)[static_cast<size_t>(Row)];
}

double InterpretedRows(const std::string& code, const std::vector<double>& times) {
  RowTimes = &times;
  constexpr size_t Block = 256;
  intptr_t rows[Block];
  double values[Block];
  uint8_t statuses[Block];
  double sum = 0;
  for (size_t first = 0; first < times.size(); first += Block) {
    const size_t n = std::min(Block, times.size() - first);
    for (size_t i = 0; i < n; ++i) rows[i] = static_cast<intptr_t>(first + i);
    EvaluateFormulaRows(code, rows, n, &TimeOfRow, values, statuses);
    for (size_t i = 0; i < n; ++i) sum += values[i];
  }
  return sum;
}

// The median of several runs of each, taken in turns, so that both see the same machine; in
// processor time, which a busy machine does not take away from either run.
template <double (*Evaluated)(const std::string&, const std::vector<double>&)>
double RatioToNative(const std::string& code, const std::vector<double>& times) {
  std::vector<double> native, interpreted;
  for (int i = 0; i < 15; ++i) {
    double start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(Native(times));
    native.push_back(bench::ThreadCpuSeconds() - start);
    start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(Evaluated(code, times));
    interpreted.push_back(bench::ThreadCpuSeconds() - start);
  }
  std::nth_element(native.begin(), native.begin() + 7, native.end());
  std::nth_element(interpreted.begin(), interpreted.begin() + 7, interpreted.end());
  return interpreted[7] / native[7];
}

void BM_NativeExpression(benchmark::State& state) {
  const auto times = Times();
  for (auto _ : state) benchmark::DoNotOptimize(Native(times));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_NativeExpression)->Unit(benchmark::kMillisecond);

// The formula evaluated by Evaluated over every t, beside the native code.
template <double (*Evaluated)(const std::string&, const std::vector<double>&)>
void EvaluateBesideNative(benchmark::State& state) {
  SetAngleMode(0, "deg", "rad");
  const auto keywords = Keywords();
  std::string code;
  if (!CheckFormula(Formula, code, &Identifier, nullptr, keywords.get())) {
    state.SkipWithError("the formula does not check");
    return;
  }
  const auto times = Times();
  for (auto _ : state) benchmark::DoNotOptimize(Evaluated(code, times));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
  // Measured side by side, so that the ratio holds on whatever machine this runs.
  state.counters["x_native"] = RatioToNative<Evaluated>(code, times);
  if (std::fabs(Evaluated(code, times) - Native(times)) > 1e-9 * std::fabs(Native(times)))
    state.SkipWithError("the evaluator and the native code disagree");
  if (Evaluated(code, times) != Interpreted(code, times))
    state.SkipWithError("rows side by side and one at a time disagree");
}

void BM_EvaluateFormula(benchmark::State& state) { EvaluateBesideNative<Interpreted>(state); }
BENCHMARK(BM_EvaluateFormula)->Unit(benchmark::kMillisecond);

void BM_EvaluateFormulaRows(benchmark::State& state) { EvaluateBesideNative<InterpretedRows>(state); }
BENCHMARK(BM_EvaluateFormulaRows)->Unit(benchmark::kMillisecond);

void BM_CheckFormula200(benchmark::State& state) {
  const auto keywords = Keywords();
  std::string code;
  for (auto _ : state) {
    CheckFormula(LongFormula, code, &Identifier, nullptr, keywords.get());
    benchmark::DoNotOptimize(code.data());
  }
  if (code.empty()) state.SkipWithError("the formula does not check");
  state.SetLabel(std::to_string(LongFormula.size()) + " characters");
}
BENCHMARK(BM_CheckFormula200)->Unit(benchmark::kMicrosecond);

}  // namespace
