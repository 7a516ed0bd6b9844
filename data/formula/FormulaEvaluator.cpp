#include "data/formula/FormulaEvaluator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "data/formula/FormulaProgram.h"

namespace formula_run {

namespace {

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

bool IsConstant(const TStep& s) { return s.Kind == skConstant; }

}  // namespace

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

uint8_t Run(std::string_view Code, intptr_t Context, FormulaValueCallback Callback, double& Result,
            const TResumption* resumption) {
  std::optional<TNesting> own;
  TNesting& nesting = resumption ? *resumption->Nesting : own.emplace();
  const TStep* step = resumption ? resumption->Step : nesting.Program(Code).Steps.data();
  TValueStack stack;
  double* base = stack.Base();
  double* limit = stack.Limit();
  double* sp = base;  // one past the top
  if (resumption) {
    const size_t count = resumption->Stack.size();
    base = stack.Reserve(count + 1, 0);
    limit = stack.Limit();
    std::copy_n(resumption->Stack.data(), count, base);
    sp = base + count;
  }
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
#define NEXT()              \
  do {                      \
    op = (++step)[-1].Kind; \
    goto* operations[op];   \
  } while (0)
// An operation that can fail: its status ends the evaluation, else its result r replaces the
// top after Pops operands.
#define CHECKED(status, pops)            \
  do {                                   \
    double r = 0.0;                      \
    const uint8_t checked = (status);    \
    if (checked != fsOk) return checked; \
    take(pops);                          \
    sp[-1] = r;                          \
    settle();                            \
    NEXT();                              \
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
squareChecked:
  CHECKED(Squared(sp[-1], r), 1);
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
divide:
  CHECKED(Quotient(sp[-2], sp[-1], r), 2);
power:
  CHECKED(PowerOf(sp[-2], sp[-1], r), 2);
sin:
  sp[-1] = Sine(sp[-1]);
  settle();
  NEXT();
cos:
  sp[-1] = Cosine(sp[-1]);
  settle();
  NEXT();
tan:
  CHECKED(Tangent(sp[-1], r), 1);
arcsin:
arccos:
  CHECKED(ArcSineOrCosine(op == fopArcSin, sp[-1], r), 1);
arctan:
  sp[-1] = ArcTangent(sp[-1]);
  settle();
  NEXT();
square:
  sp[-1] = sp[-1] * sp[-1];
  settle();
  NEXT();
sqrt:
  CHECKED(SquareRoot(sp[-1], r), 1);
ln:
log:
  CHECKED(Logarithm(op == fopLn, sp[-1], r), 1);
exp:
  CHECKED(Exponential(sp[-1], r), 1);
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
sign:
  sp[-1] = SignOf(sp[-1]);
  settle();
  NEXT();
factorial:
  CHECKED(FactorialOf(sp[-1], r), 1);
pulse:
  take(4);
  sp[-1] = PulseOf(sp[-1], sp[0], sp[1], sp[2]);
  settle();
  NEXT();
pulseTrain:
  take(5);
  sp[-1] = PulseTrainOf(sp[-1], sp[0], sp[1], sp[2], sp[3]);
  settle();
  NEXT();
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
#undef CHECKED
#undef NEXT

done:
  Result = sp > base ? sp[-1] : 0.0;
  return fsOk;
}

}  // namespace formula_run

using namespace formula_run;

void AppendFormulaNumber(std::string& Code, double Value) {
  uint64_t bits = std::bit_cast<uint64_t>(Value);
  Code.push_back(char(fopNumber));
  for (int i = 0; i < 8; ++i, bits >>= 8) Code.push_back(static_cast<char>(bits & 0xFF));
}

double ReadFormulaNumber(const char* Bytes) { return LoadNumber(Bytes); }

uint8_t EvaluateFormula(std::string_view Code, intptr_t Context, FormulaValueCallback Callback, double& Result) {
  if (Code.empty()) return fsFailed;
  return Run(Code, Context, Callback, Result, nullptr);
}
