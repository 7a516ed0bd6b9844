// Random well-formed formulas, evaluated through the check and the byte code and, beside it, by
// a plain recursive evaluator of the same grammar that works on the text; and translated into
// the second language and back.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/tests/formula/FormulaFixture.h"
#include "foundation/services/AngleMode.h"

namespace {

struct TOutcome {
  uint8_t Status;
  double Value;
};

// What the table answers, shared by both evaluators: Args are the reference's further
// arguments in their written order (after the column).
TOutcome TableAnswer(uint8_t code, const std::vector<double>& args) {
  static constexpr double values[] = {1.5, -2, 0, 3, 0, 0.25, 0, 0};
  const int column = code & 7;
  auto cell = [&](double& v) {
    if (column == 4) return false;  // an empty cell
    v = values[column];
    return true;
  };
  double v = 0;
  switch (code) {
    case 0xC1: return {0, args[0] + (args[1] - args[0]) / 4 * 2};
    case 0xC2: return {0, 10 * args[0] + args[1]};
    case 0xC3: return {0, 3};
  }
  if (!cell(v)) return {4, 0};
  switch (code & 0xF8) {
    case 0x90: return {0, v};
    case 0xB0: return {0, 10 * v};
    case 0xD0: return {0, 0.3 * v};
    case 0xE8: return {0, v + 100};
    case 0xF0: return {0, args[0] + 2 * v};
    case 0xA0: {
      if (args.empty()) return {0, v - 0.5 * column};
      const double direction = std::trunc(args[0]);
      if (direction == 0) return {0, v - 0.5 * column};
      if (direction == 1) return {0, 2 * v};
      return {3, 0};
    }
  }
  return {4, 0};
}

double ByteCodeCallback(uint8_t Code, intptr_t, TRealStack& Stack, uint8_t& Status) {
  std::vector<double> args;
  switch (Code & 0xF8) {
    case 0xC0:
      if (Code != 0xC3) {
        args.resize(2);
        args[1] = Stack.Pop();
        args[0] = Stack.Pop();
      }
      break;
    case 0xF0: args.push_back(Stack.Pop()); break;
    case 0xA0:
      if (std::trunc(Stack.Pop()) != 1) args.push_back(Stack.Pop());
      break;
  }
  const TOutcome o = TableAnswer(Code, args);
  Status = o.Status;
  return o.Value;
}

struct TFailed {
  uint8_t Status;
};

double Checked(double v, uint8_t status) {
  if (!std::isfinite(v)) throw TFailed{status};
  return v;
}

// Recursive descent over the English text; the first failing operation throws its status.
class TReference {
public:
  TReference(std::string_view text, const lanTXTtype* texts) : s_(text), texts_(texts) {}

  TOutcome Evaluate() {
    try {
      const double v = Expression();
      Skip();
      EXPECT_EQ(i_, s_.size()) << s_;
      return {0, v};
    } catch (const TFailed& f) {
      return {f.Status, 0};
    }
  }

private:
  void Skip() {
    while (i_ < s_.size()) {
      if (s_[i_] == ' ') {
        ++i_;
      } else if (s_[i_] == '\'') {
        i_ = s_.find('\'', i_ + 1);
        i_ = i_ == std::string_view::npos ? s_.size() : i_ + 1;
      } else {
        break;
      }
    }
  }
  bool Take(char c) {
    Skip();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  double Expression() {
    double v = Term();
    for (;;) {
      if (Take('+'))
        v = v + Term();
      else if (Take('-'))
        v = v - Term();
      else
        return v;
    }
  }

  double Term() {
    double v = Factor();
    for (;;) {
      if (Take('*')) {
        v = v * Factor();
      } else if (Take('/')) {
        const double b = Factor();
        if (b == 0) throw TFailed{1};
        v = Checked(v / b, 1);
      } else {
        return v;
      }
    }
  }

  double Factor() {
    Skip();
    double v;
    if (Take('+')) {
      v = Factor();
    } else if (Take('-')) {
      v = -Factor();
    } else if (Take('(')) {
      v = Expression();
      EXPECT_TRUE(Take(')')) << s_;
    } else if (std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      v = Number();
    } else {
      v = Word();
    }
    if (Take('^')) v = Power(v, Factor());
    return v;
  }

  static double Power(double a, double b) {
    if (b == 0) return 1;
    if (a == 0 && b > 0) return 0;
    // Whole powers are the library's power; 0 to a negative power divides by zero.
    if (b == std::floor(b) && std::fabs(b) < 2147483648.0) {
      if (a == 0) throw TFailed{3};
      return Checked(std::pow(a, b), 3);
    }
    if (a > 0) return Checked(std::exp(b * std::log(a)), 3);
    throw TFailed{3};
  }

  double Number() {
    size_t end = i_;
    auto digits = [&] {
      while (end < s_.size() && std::isdigit(static_cast<unsigned char>(s_[end]))) ++end;
    };
    digits();
    if (end < s_.size() && s_[end] == '.') ++end, digits();
    if (end < s_.size() && (s_[end] == 'e' || s_[end] == 'E')) {
      ++end;
      if (end < s_.size() && (s_[end] == '+' || s_[end] == '-')) ++end;
      digits();
    }
    double v = 0;
    const auto r = std::from_chars(s_.data() + i_, s_.data() + end, v);
    EXPECT_EQ(r.ptr, s_.data() + end) << s_;
    i_ = end;
    return v;
  }

  std::string Name() {
    Skip();
    std::string name;
    if (s_[i_] == '[') {
      const size_t close = s_.find(']', i_);
      name = std::string(s_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return name;
    }
    while (i_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[i_]))) name += s_[i_++];
    return name;
  }

  std::vector<double> Arguments() {
    std::vector<double> args;
    EXPECT_TRUE(Take('(')) << s_;
    do args.push_back(Expression());
    while (Take(';'));
    EXPECT_TRUE(Take(')')) << s_;
    return args;
  }

  double Word() {
    const std::string name = Name();
    if (name == "pi") return Pi;
    using F = std::function<double(const std::vector<double>&)>;
    auto one = [](double (*f)(double)) { return F([f](const std::vector<double>& a) { return f(a.at(0)); }); };
    static const std::map<std::string, F> functions = {
        {"sin", one([](double x) { return SinAngle(x); })},
        {"cos", one([](double x) { return CosAngle(x); })},
        {"tan", one([](double x) {
           const double c = CosAngle(x);
           if (c == 0) throw TFailed{3};
           return Checked(SinAngle(x) / c, 3);
         })},
        {"arcsin", one([](double x) {
           if (x == 1 || x == -1) return x * RightAngle();
           if (!(std::fabs(x) < 1)) throw TFailed{3};
           return ArcTanAngle(x / std::sqrt(1 - x * x));
         })},
        {"arccos", one([](double x) {
           if (x == 1) return 0.0;
           if (x == -1) return 2 * RightAngle();
           if (!(std::fabs(x) < 1)) throw TFailed{3};
           return RightAngle() - ArcTanAngle(x / std::sqrt(1 - x * x));
         })},
        {"arctan", one([](double x) { return ArcTanAngle(x); })},
        {"sqr", one([](double x) { return x * x; })},
        {"sqrt", one([](double x) {
           if (x < 0 || !std::isfinite(x)) throw TFailed{3};
           return std::sqrt(x);
         })},
        {"ln", one([](double x) {
           if (x <= 0 || !std::isfinite(x)) throw TFailed{3};
           return std::log(x);
         })},
        {"log", one([](double x) {
           if (x <= 0 || !std::isfinite(x)) throw TFailed{3};
           return std::log(x) / 2.302585092994046;
         })},
        {"exp", one([](double x) { return Checked(std::exp(x), 3); })},
        {"int", one([](double x) { return std::floor(x); })},
        {"round", one([](double x) { return std::nearbyint(x); })},
        {"abs", one([](double x) { return std::fabs(x); })},
        {"sign", one([](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : x == 0 ? 0.0 : x; })},
        {"fact", one([](double x) {
           const double n = std::nearbyint(x);
           if (!(n >= 0 && n <= 170)) throw TFailed{3};
           double r = 1;
           for (int k = 2; k <= n; ++k) r *= k;
           return r;
         })},
        {"max", [](const std::vector<double>& a) {
           double m = a.back();
           for (size_t k = a.size() - 1; k-- > 0;) m = a[k] > m ? a[k] : m;
           return m;
         }},
        {"min", [](const std::vector<double>& a) {
           double m = a.back();
           for (size_t k = a.size() - 1; k-- > 0;) m = a[k] < m ? a[k] : m;
           return m;
         }},
        {"pulse", [](const std::vector<double>& a) {
           auto h = [](double u) { return u < 0 ? 0.0 : u > 0 ? 1.0 : u == 0 ? 0.5 : u; };
           return a.at(3) * h(a[0] - a[1]) * (1 - h(a[0] - a[1] - a[2]));
         }},
        {"pulsetrain", [](const std::vector<double>& a) {
           if (a.at(3) == 0) return a[4];
           const double q = (a[0] - a[1] - a[2]) / a[3];
           return q - std::floor(q) + a[2] / a[3] - 1 >= 0 ? a[4] : 0.0;
         }},
    };
    if (const auto f = functions.find(name); f != functions.end()) return f->second(Arguments());

    int32_t argCount = 1, columnArgs = 0, optional = -1;
    uint8_t kind = 0;
    uint8_t code = TFormulaTestTable::Identifier(name, argCount, columnArgs, optional, texts_, kind);
    EXPECT_NE(code, UnknownIdentifier) << name;
    std::vector<double> args;
    if (kind == 0 && argCount != 0) {
      EXPECT_TRUE(Take('(')) << s_;
      int given = 0;
      if (columnArgs > 0) {
        int32_t a = 1, c = 0, o = -1;
        uint8_t k = 0;
        code = TFormulaTestTable::Token(code, TFormulaTestTable::Identifier(Name(), a, c, o, texts_, k));
        ++given;
        if (given < argCount && Take(';')) {
          args.push_back(Expression());
          ++given;
        }
      } else {
        do args.push_back(Expression()), ++given;
        while (Take(';'));
      }
      EXPECT_TRUE(Take(')')) << s_;
    }
    const TOutcome o = TableAnswer(code, args);
    if (o.Status) throw TFailed{o.Status};
    return o.Value;
  }

  std::string_view s_;
  const lanTXTtype* texts_;
  size_t i_ = 0;
};

// Well-formed English formulas over the fixture's columns.
class TGenerator {
public:
  explicit TGenerator(uint32_t seed) : rng_(seed) {}

  // Up to about Budget factors, nested up to three levels.
  std::string Formula() {
    budget_ = 2 + Pick(14);
    return Gap() + Expression(3) + Gap();
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <size_t N>
  const char* From(const char* const (&list)[N]) {
    return list[Pick(N)];
  }

  std::string Gap() {
    static const char* const gaps[] = {"", "", "", "", " ", "  ", " 'c' ", "'1.5; x'"};
    return From(gaps);
  }

  std::string Expression(int depth) {
    std::string s = Term(depth);
    while (budget_ > 0 && Pick(3) == 0) s += Gap() + (Pick(2) ? "+" : "-") + Gap() + Term(depth);
    return s;
  }

  std::string Term(int depth) {
    std::string s = Factor(depth);
    while (budget_ > 0 && Pick(3) == 0) s += Gap() + (Pick(2) ? "*" : "/") + Gap() + Factor(depth);
    return s;
  }

  std::string Column() {
    static const char* const columns[] = {"x", "y", "t", "x", "y", "t", "z", "w", "[a b]", "C1", "C4", "C6"};
    return From(columns);
  }

  std::string Arguments(int n, int depth) {
    std::string s = "(";
    for (int k = 0; k < n; ++k) s += (k ? ";" : "") + Gap() + Expression(depth) + Gap();
    return s + ")";
  }

  std::string Factor(int depth) {
    static const char* const numbers[] = {"0",   "1",    "2",   "3",   "4",     "7",   "10",     "100",
                                          "0.5", "1.25", "2.5", "0.1", "0.001", "1e3", "2.5e-2", "6E1"};
    static const char* const simple[] = {"pi", "row", "dx", "sumy", "deltaz", "dC2", "sumt", "dw", "deltaC4"};
    static const char* const unary[] = {"sin", "cos", "tan", "arcsin", "arccos", "arctan", "sqr", "sqrt",
                                        "ln", "log", "exp", "int", "round", "abs", "sign", "fact"};
    std::string s;
    const int choice = depth <= 0 || --budget_ <= 0 ? Pick(3) : Pick(13);
    switch (choice) {
      case 0: s = From(numbers); break;
      case 1: s = Column(); break;
      case 2: s = From(simple); break;
      case 3: s = "-" + Factor(depth - 1); break;
      case 4: s = "+" + Factor(depth - 1); break;
      case 5: s = "(" + Gap() + Expression(depth - 1) + Gap() + ")"; break;
      case 6:
      case 7: s = From(unary) + Arguments(1, depth - 1); break;
      case 8: s = (Pick(2) ? "max" : "min") + Arguments(1 + Pick(4), depth - 1); break;
      case 9: s = Pick(2) ? "pulse" + Arguments(4, depth - 1) : "pulsetrain" + Arguments(5, depth - 1); break;
      case 10: s = (Pick(2) ? "cell" : "sequence") + Arguments(2, depth - 1); break;
      case 11: {
        static const char* const functions[] = {"derivative", "delta", "delta", "integral"};
        const std::string f = From(functions);
        s = f + "(" + Column();
        if (f == "integral" || (f == "delta" && Pick(2))) s += ";" + Expression(depth - 1);
        s += ")";
        break;
      }
      default: s = From(numbers); break;
    }
    if (Pick(6) == 0) s += Gap() + "^" + Gap() + Factor(depth - 1);
    return s;
  }

  std::mt19937 rng_;
  int budget_ = 0;
};

bool Close(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

class FormulaDifferentialTest : public FormulaFixture {};

TEST_F(FormulaDifferentialTest, ByteCodeAndTheRecursiveReferenceAgree) {
  int failures = 0, statuses[256] = {};
  for (uint8_t mode : {0, 1}) {
    SetAngleMode(mode, "deg", "rad");
    TGenerator generator(20240611u + mode);
    for (int n = 0; n < 3000 && failures < 10; ++n) {
      const std::string text = generator.Formula();
      std::string code;
      ASSERT_TRUE(Check(text, code)) << text << ": " << (Boxes.empty() ? "" : Boxes.back().Text);
      double value = 0;
      const uint8_t status = EvaluateFormula(code, 0, &ByteCodeCallback, value);
      const TOutcome expected = TReference(text, English.get()).Evaluate();
      ++statuses[status];
      if (status != expected.Status || (status == 0 && !Close(value, expected.Value))) {
        ++failures;
        ADD_FAILURE() << text << "\n  byte code: status " << int(status) << " value " << value
                      << "\n  reference: status " << int(expected.Status) << " value " << expected.Value;
      }
    }
  }
  // The formulas reach the successes and the failures alike.
  EXPECT_GT(statuses[0], 1000);
  EXPECT_GT(statuses[1], 10);
  EXPECT_GT(statuses[3], 100);
  EXPECT_GT(statuses[4], 100);
}

TEST_F(FormulaDifferentialTest, TranslatingThereAndBackGivesTheTextAndTheCodeAgain) {
  TGenerator generator(77u);
  for (int n = 0; n < 1500; ++n) {
    const std::string text = generator.Formula();
    std::string code, translatedCode;
    ASSERT_TRUE(Check(text, code)) << text;
    const std::string translated = Translate(text, English.get(), Second.get());
    ASSERT_TRUE(Check(translated, translatedCode, Second.get())) << text << "\n" << translated;
    ASSERT_EQ(translatedCode, code) << text << "\n" << translated;
    ASSERT_EQ(Translate(translated, Second.get(), English.get()), text) << translated;
  }
}

}  // namespace
