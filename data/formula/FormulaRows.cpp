#include "data/formula/FormulaEvaluator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/formula/FormulaProgram.h"

using namespace formula_run;

namespace {

constexpr auto Plus = [](double x, double y) { return x + y; };
constexpr auto Minus = [](double x, double y) { return x - y; };
constexpr auto Times = [](double x, double y) { return x * y; };

// The value a reference answered, on a stack as the run leaves it: taken into the fused
// operation, or pushed.
void TakeReferenceValue(uint8_t then, double value, std::vector<double>& stack) {
  if (then != fopMultiply && then != fopAdd && then != fopSubtract) {
    stack.push_back(value);
    return;
  }
  if (stack.empty()) stack.push_back(0.0);  // the zero below the bottom
  double& x = stack.back();
  x = then == fopMultiply ? Times(x, value) : then == fopAdd ? Plus(x, value) : Minus(x, value);
}

// Rows evaluated side by side, step by step: each step's dispatch is paid once for the block,
// and the processor overlaps one row's slow operation (a sine) with the next row's. The
// values of one depth lie together, a row to a column; below the bottom lie zeros. Every row
// gets the values and the status it gets on its own: a row that fails drops out, and when the
// rows' callbacks leave stacks of different depths each row goes on on its own.
class TRowBlock {
public:
  static constexpr size_t Rows = 64;

  TRowBlock(const TStep* steps, FormulaValueCallback callback, TNesting& nesting)
      : steps_(steps), callback_(callback), nesting_(nesting), values_((Guard + 8) * Rows, 0.0) {}

  void Run(const intptr_t* contexts, size_t rows, double* results, uint8_t* statuses) {
    contexts_ = contexts;
    rows_ = rows;
    results_ = results;
    statuses_ = statuses;
    depth_ = 0;
    alive_ = rows;
    std::fill_n(live_, rows, true);
    for (const TStep* s = steps_; alive_ > 0; ++s) Do(s);
  }

private:
  static constexpr ptrdiff_t Guard = 8;  // more than any operation pops
  using TOperands = const double* const*;

  double* Slot(ptrdiff_t depth) { return values_.data() + (Guard + depth) * ptrdiff_t{Rows}; }
  void Reserve(ptrdiff_t depth) {
    const size_t size = static_cast<size_t>(Guard + depth) * Rows;
    if (size > values_.size()) values_.resize(std::max(size, values_.size() * 2), 0.0);
  }
  double* Push() {
    Reserve(depth_ + 1);
    return Slot(depth_++);
  }

  void Fail(size_t i, uint8_t status) {
    if (!live_[i]) return;
    live_[i] = false;
    statuses_[i] = status;
    --alive_;
  }
  void FailAll(uint8_t status) {
    for (size_t i = 0; i < rows_; ++i) Fail(i, status);
  }

  // An operation on the top Pops values of every row; F answers a row's status and result.
  // Rows that failed go along: their values are never read again.
  template <ptrdiff_t Pops, class F>
  void Apply(F f) {
    const double* in[Pops];
    for (ptrdiff_t k = 0; k < Pops; ++k) in[k] = Slot(depth_ - Pops + k);
    const ptrdiff_t bottom = std::max<ptrdiff_t>(depth_ - Pops, 0);
    double* out = Slot(bottom);
    for (size_t i = 0; i < rows_; ++i) {
      double r = 0.0;
      const uint8_t status = f(in, i, r);
      out[i] = r;
      if (status != fsOk) Fail(i, status);
    }
    depth_ = bottom + 1;
  }
  template <class F>
  void Unary(F f) {
    Apply<1>([&](TOperands in, size_t i, double& r) {
      r = f(in[0][i]);
      return uint8_t{fsOk};
    });
  }
  template <class F>
  void UnaryChecked(F f) {
    Apply<1>([&](TOperands in, size_t i, double& r) { return f(in[0][i], r); });
  }
  template <class F>
  void Binary(F f) {
    Apply<2>([&](TOperands in, size_t i, double& r) {
      r = f(in[0][i], in[1][i]);
      return uint8_t{fsOk};
    });
  }
  // The same with every row's right operand from Right.
  template <class F>
  void Binary(F f, const double* right) {
    Apply<1>([&](TOperands in, size_t i, double& r) {
      r = f(in[0][i], right[i]);
      return uint8_t{fsOk};
    });
  }

  void Do(const TStep* s) {
    const double value = s->Value;
    switch (s->Kind) {
      case skConstant: std::fill_n(Push(), rows_, value); break;
      case fopPi: std::fill_n(Push(), rows_, Pi); break;
      case skConstantMultiply: Unary([=](double x) { return Times(x, value); }); break;
      case skConstantAdd: Unary([=](double x) { return Plus(x, value); }); break;
      case skConstantSubtract: Unary([=](double x) { return Minus(x, value); }); break;
      case skSquareChecked: UnaryChecked([](double x, double& r) { return Squared(x, r); }); break;
      case fopNegate: Unary([](double x) { return -x; }); break;
      case fopAdd: Binary(Plus); break;
      case fopSubtract: Binary(Minus); break;
      case fopMultiply: Binary(Times); break;
      case fopDivide:
        Apply<2>([](TOperands in, size_t i, double& r) { return Quotient(in[0][i], in[1][i], r); });
        break;
      case fopPower:
        Apply<2>([](TOperands in, size_t i, double& r) { return PowerOf(in[0][i], in[1][i], r); });
        break;
      case fopSin: {
        const double factor = AngleFactor();
        Unary([=](double x) { return std::sin(x * factor); });
        break;
      }
      case fopCos: {
        const double factor = AngleFactor();
        Unary([=](double x) { return std::cos(x * factor); });
        break;
      }
      case fopTan: UnaryChecked([](double x, double& r) { return Tangent(x, r); }); break;
      case fopArcSin: UnaryChecked([](double x, double& r) { return ArcSineOrCosine(true, x, r); }); break;
      case fopArcCos: UnaryChecked([](double x, double& r) { return ArcSineOrCosine(false, x, r); }); break;
      case fopArcTan: Unary([](double x) { return ArcTangent(x); }); break;
      case fopSquare: Unary([](double x) { return x * x; }); break;
      case fopSqrt: UnaryChecked([](double x, double& r) { return SquareRoot(x, r); }); break;
      case fopLn: UnaryChecked([](double x, double& r) { return Logarithm(true, x, r); }); break;
      case fopLog: UnaryChecked([](double x, double& r) { return Logarithm(false, x, r); }); break;
      case fopExp: UnaryChecked([](double x, double& r) { return Exponential(x, r); }); break;
      case fopInt: Unary([](double x) { return std::floor(x); }); break;
      case fopRound: Unary([](double x) { return RoundHalfEven(x); }); break;
      case fopAbs: Unary([](double x) { return std::fabs(x); }); break;
      case fopRandom: {
        double* top = Push();
        for (size_t i = 0; i < rows_; ++i) top[i] = live_[i] ? RandomValue() : 0.0;
        break;
      }
      case fopSign: Unary([](double x) { return SignOf(x); }); break;
      case fopFactorial: UnaryChecked([](double x, double& r) { return FactorialOf(x, r); }); break;
      case fopPulse:
        Apply<4>([](TOperands in, size_t i, double& r) {
          r = PulseOf(in[0][i], in[1][i], in[2][i], in[3][i]);
          return uint8_t{fsOk};
        });
        break;
      case fopPulseTrain:
        Apply<5>([](TOperands in, size_t i, double& r) {
          r = PulseTrainOf(in[0][i], in[1][i], in[2][i], in[3][i], in[4][i]);
          return uint8_t{fsOk};
        });
        break;
      case skReference: Reference(*s); break;
      case skEnd: Finish(); break;
      default: FailAll(fsFailed); break;  // an invalid step
    }
  }

  // Each row's callback in turn, on that row's stack; then the answers go into the fused
  // operation, or on top.
  void Reference(const TStep& s) {
    if (!callback_) return FailAll(fsFailed);
    TSharedStack& shared = nesting_.Stack();
    const TCountingRealStack& left = shared.Stack;
    ptrdiff_t after = -1;  // the depth the callbacks leave
    for (size_t i = 0; i < rows_; ++i) {
      if (!live_[i]) continue;
      shared.Take(Slot(0) + i, ptrdiff_t{Rows}, static_cast<size_t>(depth_));
      uint8_t status = fsOk;
      const double value = callback_(s.Code, contexts_[i], shared.Stack, status);
      if (status != fsOk) {
        Fail(i, status);
        continue;
      }
      if (after < 0) {
        after = left.Count;
        Reserve(after + 1);
      }
      if (left.Count != after) return Diverge(s, i, after, value, left);
      if (left.Reshaped)
        for (int32_t k = 0; k < left.Count; ++k) Slot(k)[i] = *static_cast<const double*>(left.Items[k]);
      answers_[i] = value;
    }
    if (after < 0) return;  // every row failed
    depth_ = after;
    switch (s.Then) {
      case fopMultiply: Binary(Times, answers_); break;
      case fopAdd: Binary(Plus, answers_); break;
      case fopSubtract: Binary(Minus, answers_); break;
      default: std::copy_n(answers_, rows_, Push());
    }
  }

  // Row Divergent's callback left another depth than the rows before it left (After): every
  // row still running finishes on its own, from where it stands.
  void Diverge(const TStep& s, size_t divergent, ptrdiff_t after, double value, const TCountingRealStack& left) {
    std::vector<double> stack(static_cast<size_t>(left.Count));
    for (int32_t k = 0; k < left.Count; ++k) stack[static_cast<size_t>(k)] = *static_cast<const double*>(left.Items[k]);
    TakeReferenceValue(s.Then, value, stack);
    FinishAlone(divergent, &s + 1, stack);
    for (size_t i = 0; i < rows_; ++i) {
      if (!live_[i]) continue;
      const bool answered = i < divergent;
      stack.resize(static_cast<size_t>(answered ? after : depth_));
      for (size_t k = 0; k < stack.size(); ++k) stack[k] = Slot(static_cast<ptrdiff_t>(k))[i];
      if (answered) TakeReferenceValue(s.Then, answers_[i], stack);
      FinishAlone(i, answered ? &s + 1 : &s, stack);
    }
  }

  void FinishAlone(size_t i, const TStep* from, const std::vector<double>& stack) {
    double result = 0.0;
    const TResumption resumption{&nesting_, from, stack};
    const uint8_t status = formula_run::Run({}, contexts_[i], callback_, result, &resumption);
    if (status == fsOk) results_[i] = result;
    statuses_[i] = status;
    live_[i] = false;
    --alive_;
  }

  void Finish() {
    const double* top = depth_ > 0 ? Slot(depth_ - 1) : nullptr;
    for (size_t i = 0; i < rows_; ++i) {
      if (!live_[i]) continue;
      results_[i] = top ? top[i] : 0.0;
      statuses_[i] = fsOk;
    }
    alive_ = 0;
  }

  const TStep* const steps_;
  const FormulaValueCallback callback_;
  TNesting& nesting_;
  std::vector<double> values_;
  double answers_[Rows] = {};  // what the rows' callbacks answered
  bool live_[Rows] = {};
  const intptr_t* contexts_ = nullptr;
  double* results_ = nullptr;
  uint8_t* statuses_ = nullptr;
  size_t rows_ = 0;
  size_t alive_ = 0;
  ptrdiff_t depth_ = 0;
};

}  // namespace

void EvaluateFormulaRows(std::string_view Code, const intptr_t* Contexts, size_t Count, FormulaValueCallback Callback,
                         double* Results, uint8_t* Statuses) {
  if (Code.empty()) {
    std::fill_n(Statuses, Count, uint8_t{fsFailed});
    return;
  }
  TNesting nesting;
  const TProgram& program = nesting.Program(Code);
  if (!program.SideBySide) {
    const TResumption start{&nesting, program.Steps.data(), {}};
    for (size_t i = 0; i < Count; ++i) {
      double result = 0.0;
      Statuses[i] = Run({}, Contexts[i], Callback, result, &start);
      if (Statuses[i] == fsOk) Results[i] = result;
    }
    return;
  }
  TRowBlock block(program.Steps.data(), Callback, nesting);
  for (size_t first = 0; first < Count; first += TRowBlock::Rows)
    block.Run(Contexts + first, std::min(TRowBlock::Rows, Count - first), Results + first, Statuses + first);
}
