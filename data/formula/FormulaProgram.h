#pragma once
// The decoded form of formula byte code and the operations on its values, shared by the
// evaluation of one value and that of rows side by side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/formula/FormulaEvaluator.h"
#include "foundation/collections/Stack.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/AngleMode.h"

namespace formula_run {

constexpr double Ln10 = 2.302585092994046;
// The largest whole exponent computed by multiplication.
constexpr double MaxWholeExponent = 2147483647.0;
// 171! is beyond the range of a double.
constexpr double MaxFactorial = 170.0;

double RandomValue();
// A power other than a square; false where it fails.
bool Power(double a, double b, double& result);

// SinAngle, CosAngle and ArcTanAngle of the angle mode, written out here: the call into the
// other unit is a noticeable part of evaluating a formula.
inline double Sine(double x) { return std::sin(x * AngleFactor()); }
inline double Cosine(double x) { return std::cos(x * AngleFactor()); }
inline double ArcTangent(double x) { return std::atan(x) / AngleFactor(); }

inline double Step(double u) {
  if (u < 0) return 0.0;
  if (u > 0) return 1.0;
  if (u == 0) return 0.5;
  return u;
}

// The operations that can fail, for one value: the status, and the result in R on success.
inline uint8_t Quotient(double a, double b, double& r) {
  if (b == 0) return fsDivisionByZero;
  r = a / b;
  return std::isfinite(r) ? fsOk : fsDivisionByZero;
}

inline uint8_t Squared(double x, double& r) {
  r = x * x;
  return std::isfinite(r) ? fsOk : fsFailed;
}

inline uint8_t PowerOf(double a, double b, double& r) {
  // The square, as the multiplication by squaring computes it.
  if (b == 2) return Squared(a, r);
  return Power(a, b, r) ? fsOk : fsFailed;
}

inline uint8_t Tangent(double x, double& r) {
  const double c = Cosine(x);
  if (c == 0) return fsFailed;
  r = Sine(x) / c;
  return std::isfinite(r) ? fsOk : fsFailed;
}

inline uint8_t ArcSineOrCosine(bool sine, double x, double& r) {
  if (x == -1) {
    r = sine ? -RightAngle() : 2 * RightAngle();
  } else if (x == 1) {
    r = sine ? RightAngle() : 0.0;
  } else {
    if (!(std::fabs(x) < 1)) return fsFailed;
    const double a = ArcTangent(x / std::sqrt(1 - x * x));
    r = sine ? a : RightAngle() - a;
  }
  return fsOk;
}

inline uint8_t SquareRoot(double x, double& r) {
  if (!(x >= 0) || !std::isfinite(x)) return fsFailed;
  r = std::sqrt(x);
  return fsOk;
}

inline uint8_t Logarithm(bool natural, double x, double& r) {
  if (!(x > 0) || !std::isfinite(x)) return fsFailed;
  r = natural ? std::log(x) : std::log(x) / Ln10;
  return fsOk;
}

inline uint8_t Exponential(double x, double& r) {
  r = std::exp(x);
  return std::isfinite(r) ? fsOk : fsFailed;
}

inline uint8_t FactorialOf(double x, double& r) {
  const double n = RoundHalfEven(x);
  if (!(n >= 0) || n > MaxFactorial) return fsFailed;
  r = 1.0;
  for (double k = 2; k <= n; ++k) r *= k;
  return fsOk;
}

inline double SignOf(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : x == 0 ? 0.0 : x; }

inline double PulseOf(double x, double start, double w, double h) {
  return h * Step(x - start) * (1 - Step(x - start - w));
}

inline double PulseTrainOf(double x, double start, double w, double period, double h) {
  if (period == 0) return h;
  const double q = (x - start - w) / period;
  const double f = q - std::floor(q);
  return f + w / period - 1 >= 0 ? h : 0.0;
}

// Notes any change but popping the top, so that the evaluator knows when a callback only
// popped and what is left of the stack is still its own.
class TCountingRealStack : public TRealStack {
public:
  using TRealStack::TRealStack;
  bool Reshaped = false;
  void Watch() {
    Reshaped = false;
    watched_ = Count;
  }

protected:
  void ItemsChanged() override {
    if (Count != watched_ - 1) Reshaped = true;
    watched_ = Count;
  }

private:
  int32_t watched_ = 0;
};

// The stack handed to callbacks, one per level of nested evaluation on a thread. It keeps its
// blocks from one evaluation to the next, so that evaluating a formula for every cell
// allocates nothing once the stack has grown.
class TSharedStack {
public:
  TSharedStack() = default;
  TSharedStack(const TSharedStack&) = delete;
  TSharedStack& operator=(const TSharedStack&) = delete;
  ~TSharedStack() {
    for (void* block : Spare) Stack.tstack::Push(block);
  }

  TCountingRealStack Stack{10, 10};

  // Holds exactly Values[0..Count), bottom first. The stack is this pool's own, so its item
  // slots are moved directly, without the collection's general insertion and deletion.
  void Take(const double* values, size_t count) { Take(values, 1, count); }
  // The same from values Stride apart.
  void Take(const double* values, ptrdiff_t stride, size_t count) {
    const auto n = static_cast<int32_t>(count);
    if (Stack.Count != n) Resize(n);
    void* const* items = Stack.Items;
    for (int32_t i = 0; i < n; ++i) *static_cast<double*>(items[i]) = values[i * stride];
    Stack.Watch();
  }

private:
  std::vector<void*> Spare;  // blocks of Stack, taken out while it holds fewer values

  void Resize(int32_t n) {
    if (Stack.Limit < n) Stack.SetLimit(n);
    while (Stack.Count > n) Spare.push_back(Stack.Items[--Stack.Count]);
    while (Stack.Count < n) {
      if (Spare.empty()) {
        Stack.Push(0.0);
      } else {
        Stack.Items[Stack.Count++] = Spare.back();
        Spare.pop_back();
      }
    }
  }
};


// ---- the decoded program ------------------------------------------------------------------
// Byte code is decoded once into steps that the run below follows without decoding: a constant
// carries its value, a constant or a reference that is the right operand of the next
// multiplication, addition or subtraction goes into it, a constant 2 as an exponent is a
// square, and operations on constants only are done here, in the order and with the rounding of
// the run, so the results are the same to the bit. Operations that can fail are never done here.
enum TStepKind : uint8_t {
  skConstant = fopLastOperation + 1,
  skConstantMultiply,
  skConstantAdd,
  skConstantSubtract,
  skSquareChecked,  // x^2 from the power operation: fails when not finite
  skReference,
  skInvalid,  // an unknown operation or a constant cut short: fails when reached
  skEnd,
  skKinds
};
static_assert(skKinds <= 64);

struct TStep {
  uint8_t Kind = skEnd;  // an operation byte below skConstant, else a step kind
  uint8_t Code = 0;      // the reference's byte
  uint8_t Then = 0;      // a reference's fused operation (fopMultiply, fopAdd, fopSubtract) or 0
  double Value = 0.0;    // a constant's value
};

// A decoded code. Maximum and minimum take as many values as a value says, so that rows may
// leave stacks of different depths: a program with them runs row by row.
struct TProgram {
  std::vector<TStep> Steps;
  bool SideBySide = true;
};

// Decodes Code into Steps, ending with skEnd.
void Decode(std::string_view code, std::vector<TStep>& steps);

// The programs of the codes evaluated last at one level of nesting: a column's cells are
// evaluated one after another, and a row of several formula columns takes turns between few.
class TProgramCache {
public:
  const TProgram& Find(std::string_view code) {
    for (size_t k = 0; k < Slots; ++k) {
      TEntry& e = entries_[(next_ + Slots - 1 - k) % Slots];
      if (e.Used && e.Code.size() == code.size() && std::memcmp(e.Code.data(), code.data(), code.size()) == 0)
        return e.Program;
    }
    TEntry& e = entries_[next_];
    next_ = (next_ + 1) % Slots;
    e.Code.assign(code.data(), code.size());
    Decode(code, e.Program.Steps);
    e.Program.SideBySide = std::none_of(e.Program.Steps.begin(), e.Program.Steps.end(),
                                        [](const TStep& s) { return s.Kind == fopMax || s.Kind == fopMin; });
    e.Used = true;
    return e.Program;
  }

private:
  static constexpr size_t Slots = 4;
  struct TEntry {
    bool Used = false;
    std::string Code;
    TProgram Program;
  };
  TEntry entries_[Slots];
  size_t next_ = 0;
};

// What evaluations on one thread keep, by level of nesting.
struct TSharedStacks {
  std::vector<std::unique_ptr<TSharedStack>> Levels;
  std::vector<std::unique_ptr<TProgramCache>> Programs;
  size_t Depth = 0;
};

inline TSharedStacks& SharedStacks() {
  thread_local TSharedStacks stacks;
  return stacks;
}

// One level of nesting for as long as an evaluation runs: its programs, and the stack its
// callbacks see.
class TNesting {
public:
  TNesting() : stacks_(SharedStacks()), level_(stacks_.Depth++) {}
  ~TNesting() { --stacks_.Depth; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

  TSharedStack& Stack() {
    while (stacks_.Levels.size() <= level_) stacks_.Levels.push_back(std::make_unique<TSharedStack>());
    return *stacks_.Levels[level_];
  }
  // The decoded Code, kept at this level until other codes take its place.
  const TProgram& Program(std::string_view code) {
    while (stacks_.Programs.size() <= level_) stacks_.Programs.push_back(std::make_unique<TProgramCache>());
    return stacks_.Programs[level_]->Find(code);
  }

private:
  TSharedStacks& stacks_;
  size_t level_;
};

// Where a run goes on: at Step, at the level of nesting that runs already, with Stack.
struct TResumption {
  TNesting* Nesting = nullptr;
  const TStep* Step = nullptr;
  std::span<const double> Stack;
};

// Without a resumption runs Code as EvaluateFormula does; with one goes on where it says.
uint8_t Run(std::string_view Code, intptr_t Context, FormulaValueCallback Callback, double& Result,
            const TResumption* resumption);

}  // namespace formula_run
