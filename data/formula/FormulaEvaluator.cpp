#include "data/formula/FormulaEvaluator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "foundation/services/AngleMode.h"
#include "foundation/conversion/NumberText.h"

namespace {

constexpr double Ln10 = 2.302585092994046;
// The largest whole exponent computed by multiplication.
constexpr double MaxWholeExponent = 2147483647.0;
// 171! is beyond the range of a double.
constexpr double MaxFactorial = 170.0;

double RandomValue() {
  thread_local uint64_t state = (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) * 0x1.0p-53;
}

bool Power(double a, double b, double& result) {
  if (b == 0) {
    result = 1.0;
    return true;
  }
  if (a == 0 && b > 0) {
    result = 0.0;
    return true;
  }
  if (std::trunc(b) == b && std::fabs(b) <= MaxWholeExponent) {
    if (a == 0) return false;  // division by zero
    // A reciprocal is one division, correctly rounded (as a square is one multiplication, which
    // the evaluation takes before it comes here): the power's value at a fraction of its cost.
    if (b == -1) {
      result = 1.0 / a;
      return std::isfinite(result);
    }
    // The value of repeated multiplication, from the library's power, which is within a unit in
    // the last place where multiplication by squaring lost a little at every step.
    const double r = std::pow(a, b);
    if (!std::isfinite(r)) return false;
    result = r;
    return true;
  }
  if (a > 0) {
    const double r = std::exp(b * std::log(a));
    if (!std::isfinite(r)) return false;
    result = r;
    return true;
  }
  return false;  // a negative base with a fractional exponent
}

// SinAngle, CosAngle and ArcTanAngle of the angle mode, written out here: the call into the
// other unit is a noticeable part of evaluating a formula.
inline double Sine(double x) { return std::sin(x * AngleFactor()); }
inline double Cosine(double x) { return std::cos(x * AngleFactor()); }
inline double ArcTangent(double x) { return std::atan(x) / AngleFactor(); }

double Step(double u) {
  if (u < 0) return 0.0;
  if (u > 0) return 1.0;
  if (u == 0) return 0.5;
  return u;
}

// The values of one evaluation, on the machine stack while few. Below the bottom lie zeros,
// which is what popping an empty stack gives, so operations read their operands without a
// check; one that leaves its result below the bottom has it moved up (Settle).
class TValueStack {
public:
  static constexpr size_t Guard = 8;  // more than any operation pops

  TValueStack() { std::fill_n(inline_, Guard, 0.0); }
  TValueStack(const TValueStack&) = delete;
  TValueStack& operator=(const TValueStack&) = delete;

  double* Base() const { return data_ + Guard; }
  double* Limit() const { return data_ + Guard + capacity_; }
  // Room for Count values, keeping the first Used; answers the new base.
  double* Reserve(size_t count, size_t used) {
    if (count > capacity_) Grow(count, used);
    return Base();
  }

private:
  void Grow(size_t count, size_t used) {
    const size_t capacity = std::max(count, capacity_ * 2);
    auto grown = std::make_unique<double[]>(Guard + capacity);
    std::memcpy(grown.get(), data_, (Guard + used) * sizeof(double));
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  static constexpr size_t InlineCount = 64;
  double inline_[Guard + InlineCount];
  std::unique_ptr<double[]> heap_;
  double* data_ = inline_;
  size_t capacity_ = InlineCount;
};

// Maximum or minimum of the Count values below the count; the first popped is the starting
// candidate, a later one replaces it only when strictly better. Pops beyond the bottom give
// 0.0. Size is the number of values, and what is left of them.
template <bool Larger>
double Extreme(const double* values, size_t& size, double count) {
  if (!(count >= 1) || size == 0) return 0.0;
  const size_t take = count >= double(size) ? size : static_cast<size_t>(count);
  double best = values[size - 1];
  for (size_t i = size - 1; i-- > size - take;)
    if (Larger ? values[i] > best : values[i] < best) best = values[i];
  if (count > double(size) && (Larger ? 0.0 > best : 0.0 < best)) best = 0.0;
  size -= take;
  return best;
}

inline double LoadNumber(const char* bytes) {
  uint64_t bits = 0;
  std::memcpy(&bits, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, bits >>= 8) swapped = (swapped << 8) | (bits & 0xFF);
    bits = swapped;
  }
  return std::bit_cast<double>(bits);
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
  void Take(const double* values, size_t count) {
    const auto n = static_cast<int32_t>(count);
    if (Stack.Count != n) Resize(n);
    void* const* items = Stack.Items;
    for (int32_t i = 0; i < n; ++i) *static_cast<double*>(items[i]) = values[i];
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

bool IsConstant(const TStep& s) { return s.Kind == skConstant; }

void Decode(std::string_view code, std::vector<TStep>& steps) {
  steps.clear();
  auto push = [&](TStep s) { steps.push_back(s); };
  const char* p = code.data();
  const char* const end = p + code.size();
  while (p != end) {
    const auto op = static_cast<uint8_t>(*p++);
    const size_t n = steps.size();
    if (op == fopNumber || op == fopPi) {
      double v = Pi;
      if (op == fopNumber) {
        if (end - p < 8) {
          push({skInvalid});
          break;
        }
        v = LoadNumber(p);
        p += 8;
      }
      push({skConstant, 0, 0, v});
    } else if (op >= fopTableReference) {
      push({skReference, op});
    } else if (op > fopLastOperation) {
      push({skInvalid});
      break;  // the run ends here
    } else if (op == fopNegate && n >= 1 && IsConstant(steps[n - 1])) {
      steps[n - 1].Value = -steps[n - 1].Value;
    } else if ((op == fopAdd || op == fopSubtract || op == fopMultiply || op == fopDivide) && n >= 2 &&
               IsConstant(steps[n - 2]) && IsConstant(steps[n - 1])) {
      const double a = steps[n - 2].Value, b = steps[n - 1].Value;
      double r = op == fopAdd ? a + b : op == fopSubtract ? a - b : op == fopMultiply ? a * b : 0.0;
      if (op == fopDivide) r = b == 0 ? std::nan("") : a / b;
      if (std::isfinite(r)) {
        steps.pop_back();
        steps.back().Value = r;
      } else {
        push({op});
      }
    } else {
      push({op});
    }
  }
  // The operand of the following operation goes into it.
  std::vector<TStep> fused;
  fused.reserve(steps.size() + 1);
  for (size_t i = 0; i < steps.size(); ++i) {
    TStep s = steps[i];
    const uint8_t next = i + 1 < steps.size() ? steps[i + 1].Kind : uint8_t{skEnd};
    if (s.Kind == skConstant) {
      if (next == fopMultiply || next == fopAdd || next == fopSubtract) {
        s.Kind = next == fopMultiply ? skConstantMultiply : next == fopAdd ? skConstantAdd : skConstantSubtract;
        ++i;
      } else if (next == fopPower && s.Value == 2) {
        s.Kind = skSquareChecked;
        ++i;
      }
    } else if (s.Kind == skReference && (next == fopMultiply || next == fopAdd || next == fopSubtract)) {
      s.Then = next;
      ++i;
    }
    fused.push_back(s);
  }
  fused.push_back({skEnd});
  steps.swap(fused);
}

// The programs of the codes evaluated last at one level of nesting: a column's cells are
// evaluated one after another, and a row of several formula columns takes turns between few.
class TProgramCache {
public:
  const TStep* Find(std::string_view code) {
    for (size_t k = 0; k < Slots; ++k) {
      TEntry& e = entries_[(next_ + Slots - 1 - k) % Slots];
      if (e.Used && e.Code.size() == code.size() && std::memcmp(e.Code.data(), code.data(), code.size()) == 0)
        return e.Steps.data();
    }
    TEntry& e = entries_[next_];
    next_ = (next_ + 1) % Slots;
    e.Code.assign(code.data(), code.size());
    Decode(code, e.Steps);
    e.Used = true;
    return e.Steps.data();
  }

private:
  static constexpr size_t Slots = 4;
  struct TEntry {
    bool Used = false;
    std::string Code;
    std::vector<TStep> Steps;
  };
  TEntry entries_[Slots];
  size_t next_ = 0;
};

struct TSharedStacks {
  std::vector<std::unique_ptr<TSharedStack>> Levels;
  std::vector<std::unique_ptr<TProgramCache>> Programs;
  size_t Depth = 0;
};

TSharedStacks& SharedStacks() {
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
  TProgramCache& Programs() {
    while (stacks_.Programs.size() <= level_) stacks_.Programs.push_back(std::make_unique<TProgramCache>());
    return *stacks_.Programs[level_];
  }

private:
  TSharedStacks& stacks_;
  size_t level_;
};

}  // namespace

void AppendFormulaNumber(std::string& Code, double Value) {
  uint64_t bits = std::bit_cast<uint64_t>(Value);
  Code.push_back(char(fopNumber));
  for (int i = 0; i < 8; ++i, bits >>= 8) Code.push_back(static_cast<char>(bits & 0xFF));
}

double ReadFormulaNumber(const char* Bytes) { return LoadNumber(Bytes); }

uint8_t EvaluateFormula(std::string_view Code, intptr_t Context, FormulaValueCallback Callback, double& Result) {
  if (Code.empty()) return fsFailed;
  TNesting nesting;
  const TStep* step = nesting.Programs().Find(Code);
  TValueStack stack;
  double* base = stack.Base();
  double* limit = stack.Limit();
  double* sp = base;  // one past the top
  auto push = [&](double v) {
    *sp++ = v;
    if (sp == limit) {
      const size_t size = static_cast<size_t>(sp - base);
      base = stack.Reserve(size * 2, size);
      limit = stack.Limit();
      sp = base + size;
    }
  };
  // After an operation that took its operands and left its result at sp[-1].
  auto settle = [&] {
    if (sp <= base) {
      const double r = sp[-1];
      sp[-1] = 0.0;
      base[0] = r;
      sp = base + 1;
    }
  };
  // Operands, with x the first: the last operand is on top.
  auto take = [&](size_t count) { sp -= count - 1; };
  auto size = [&] { return static_cast<size_t>(sp - base); };
  // The values themselves are written afterwards. Push writes before it grows, so the top
  // stays below the limit.
  auto resize = [&](size_t count) {
    base = stack.Reserve(count + 1, 0);
    limit = stack.Limit();
    sp = base + count;
  };

  TSharedStack* shared = nullptr;
  uint8_t op = 0;

  // Threaded dispatch: every step jumps to the next one itself, which the processor predicts
  // far better than one shared jump.
  static const void* const operations[skKinds] = {
      &&invalid, &&pi, &&negate, &&add, &&subtract, &&multiply, &&divide, &&power, &&sin, &&cos,
      &&tan, &&arcsin, &&arccos, &&arctan, &&square, &&sqrt, &&ln, &&log, &&exp, &&whole,
      &&round, &&abs, &&random, &&max, &&min, &&sign, &&factorial, &&pulse, &&pulseTrain,
      &&constant, &&constantMultiply, &&constantAdd, &&constantSubtract, &&squareChecked, &&reference,
      &&invalid, &&done,
  };
  static_assert(fopLastOperation == 28 && skConstant == 29 && skEnd == 36);
#define NEXT()                        \
  do {                                \
    op = (++step)[-1].Kind;           \
    goto* operations[op];             \
  } while (0)

  NEXT();
constant:
  push(step[-1].Value);
  NEXT();
constantMultiply:
  sp[-1] = sp[-1] * step[-1].Value;
  settle();
  NEXT();
constantAdd:
  sp[-1] = sp[-1] + step[-1].Value;
  settle();
  NEXT();
constantSubtract:
  sp[-1] = sp[-1] - step[-1].Value;
  settle();
  NEXT();
squareChecked : {
  const double square = sp[-1] * sp[-1];
  if (!std::isfinite(square)) return fsFailed;
  sp[-1] = square;
  settle();
  NEXT();
}
pi:
  push(Pi);
  NEXT();
negate:
  sp[-1] = -sp[-1];
  settle();
  NEXT();
add:
  take(2);
  sp[-1] = sp[-1] + sp[0];
  settle();
  NEXT();
subtract:
  take(2);
  sp[-1] = sp[-1] - sp[0];
  settle();
  NEXT();
multiply:
  take(2);
  sp[-1] = sp[-1] * sp[0];
  settle();
  NEXT();
divide : {
  const double b = sp[-1];
  if (b == 0) return fsDivisionByZero;
  const double r = sp[-2] / b;
  if (!std::isfinite(r)) return fsDivisionByZero;
  take(2);
  sp[-1] = r;
  settle();
  NEXT();
}
power : {
  double r;
  if (sp[-1] == 2) {
    // The square, as the multiplication by squaring computes it.
    r = sp[-2] * sp[-2];
    if (!std::isfinite(r)) return fsFailed;
  } else if (!Power(sp[-2], sp[-1], r)) {
    return fsFailed;
  }
  take(2);
  sp[-1] = r;
  settle();
  NEXT();
}
sin:
  sp[-1] = Sine(sp[-1]);
  settle();
  NEXT();
cos:
  sp[-1] = Cosine(sp[-1]);
  settle();
  NEXT();
tan : {
  const double x = sp[-1];
  const double c = Cosine(x);
  if (c == 0) return fsFailed;
  const double r = Sine(x) / c;
  if (!std::isfinite(r)) return fsFailed;
  sp[-1] = r;
  settle();
  NEXT();
}
arcsin:
arccos : {
  const double x = sp[-1];
  double r;
  if (x == -1) {
    r = op == fopArcSin ? -RightAngle() : 2 * RightAngle();
  } else if (x == 1) {
    r = op == fopArcSin ? RightAngle() : 0.0;
  } else {
    if (!(std::fabs(x) < 1)) return fsFailed;
    const double a = ArcTangent(x / std::sqrt(1 - x * x));
    r = op == fopArcSin ? a : RightAngle() - a;
  }
  sp[-1] = r;
  settle();
  NEXT();
}
arctan:
  sp[-1] = ArcTangent(sp[-1]);
  settle();
  NEXT();
square:
  sp[-1] = sp[-1] * sp[-1];
  settle();
  NEXT();
sqrt : {
  const double x = sp[-1];
  if (!(x >= 0) || !std::isfinite(x)) return fsFailed;
  sp[-1] = std::sqrt(x);
  settle();
  NEXT();
}
ln:
log : {
  const double x = sp[-1];
  if (!(x > 0) || !std::isfinite(x)) return fsFailed;
  sp[-1] = op == fopLn ? std::log(x) : std::log(x) / Ln10;
  settle();
  NEXT();
}
exp : {
  const double r = std::exp(sp[-1]);
  if (!std::isfinite(r)) return fsFailed;
  sp[-1] = r;
  settle();
  NEXT();
}
whole:
  sp[-1] = std::floor(sp[-1]);
  settle();
  NEXT();
round:
  sp[-1] = RoundHalfEven(sp[-1]);
  settle();
  NEXT();
abs:
  sp[-1] = std::fabs(sp[-1]);
  settle();
  NEXT();
random:
  push(RandomValue());
  NEXT();
max:
min : {
  const double count = std::trunc(sp[-1]);
  if (sp > base) --sp;
  size_t left = size();
  const double best = op == fopMax ? Extreme<true>(base, left, count) : Extreme<false>(base, left, count);
  sp = base + left;
  push(best);
  NEXT();
}
sign : {
  const double x = sp[-1];
  sp[-1] = x > 0 ? 1.0 : x < 0 ? -1.0 : x == 0 ? 0.0 : x;
  settle();
  NEXT();
}
factorial : {
  const double n = RoundHalfEven(sp[-1]);
  if (!(n >= 0) || n > MaxFactorial) return fsFailed;
  double r = 1.0;
  for (double k = 2; k <= n; ++k) r *= k;
  sp[-1] = r;
  settle();
  NEXT();
}
pulse : {
  take(4);
  const double x = sp[-1], start = sp[0], w = sp[1], h = sp[2];
  sp[-1] = h * Step(x - start) * (1 - Step(x - start - w));
  settle();
  NEXT();
}
pulseTrain : {
  take(5);
  const double x = sp[-1], start = sp[0], w = sp[1], period = sp[2], h = sp[3];
  if (period == 0) {
    sp[-1] = h;
  } else {
    const double q = (x - start - w) / period;
    const double f = q - std::floor(q);
    sp[-1] = f + w / period - 1 >= 0 ? h : 0.0;
  }
  settle();
  NEXT();
}
invalid:
  return fsFailed;
reference : {
  if (!Callback) return fsFailed;
  if (!shared) shared = &nesting.Stack();
  shared->Take(base, size());
  uint8_t status = fsOk;
  const double value = Callback(step[-1].Code, Context, shared->Stack, status);
  const TCountingRealStack& left = shared->Stack;
  if (!left.Reshaped) {
    // It popped its arguments and did nothing else: what is left is unchanged.
    sp = base + left.Count;
  } else {
    resize(static_cast<size_t>(left.Count));
    for (int32_t i = 0; i < left.Count; ++i) base[i] = *static_cast<const double*>(left.Items[i]);
  }
  if (status != fsOk) return status;
  switch (step[-1].Then) {
    case fopMultiply:
      sp[-1] = sp[-1] * value;
      settle();
      break;
    case fopAdd:
      sp[-1] = sp[-1] + value;
      settle();
      break;
    case fopSubtract:
      sp[-1] = sp[-1] - value;
      settle();
      break;
    default:
      push(value);
  }
  NEXT();
}
#undef NEXT

done:
  Result = sp > base ? sp[-1] : 0.0;
  return fsOk;
}
