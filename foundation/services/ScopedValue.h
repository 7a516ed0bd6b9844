#pragma once
// Gives a variable a value for the life of a scope and puts the old one back afterwards, also
// when the scope is left by an exception: nested computations each see their own context, and
// a re-entrance flag is cleared whatever happens.
template <class T>
class TScopedValue {
public:
  TScopedValue(T& variable, const T& value) : variable_(variable), saved_(variable) { variable_ = value; }
  ~TScopedValue() { variable_ = saved_; }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

private:
  T& variable_;
  T saved_;
};
