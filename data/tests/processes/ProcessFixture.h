#pragma once
// What the process tests share: a process loaded from plain arrays, its output lists as arrays,
// and English keyword words made current for the formula texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ce/DevicePaths.h"
#include "foundation/text/LanTXTtype.h"
#include "data/processes/Process.h"
#include "foundation/services/SettingsServices.h"

inline std::vector<double> ListValues(const TPoints& list) {
  std::vector<double> v;
  for (int32_t i = 1; i <= list.Count; ++i) v.push_back(list.Value(i));
  return v;
}

inline void Load(TProcess& p, const std::vector<double>& x, const std::vector<double>& y) {
  p.ClearInput();
  for (size_t i = 0; i < x.size(); ++i) p.AddPointForRow(static_cast<int32_t>(i) + 1, x[i], y[i]);
}

inline std::vector<double> Range(int n, double from = 0.0, double step = 1.0) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + i * step);
  return v;
}

// Every value of actual within tolerance times the largest magnitude of expected (at least 1).
inline void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                        const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  double scale = 1.0;
  for (double e : expected) scale = std::max(scale, std::abs(e));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance * scale) << what << " [" << i << "]";
}

// The formula words of the process functions, current for the test.
class KeywordWords : public ::testing::Test {
protected:
  void SetUp() override {
    // A set of no file: the words are filled in below.
    platform::SetDeviceRoot(KESTO_DEVICE_DIR);
    SetProgramFolder("\\AppFlash\\KestoCE");
    auto set = std::make_unique<lanTXTtype>("ZZ");
    const std::pair<int, const char*> words[] = {
        {104, "derivative"}, {105, "integral"},   {106, "spline"},          {107, "bezier"},
        {109, "filter"},     {111, "histogram"}, {112, "splinederivative"}, {113, "derivative2"},
        {114, "splinederivative2"},
    };
    for (const auto& [n, word] : words) set->Texts[static_cast<size_t>(n)] = word;
    SetKeywordTexts(std::move(set));
  }
};
