#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/collections/KestoMemoryStream.h"
#include "foundation/collections/KestoStringList.h"
#include "foundation/collections/OWLcollection.h"
#include "foundation/collections/Validator.h"

namespace {

std::vector<std::string> Lines(const TStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

TEST(KestoStringList, LineSplitting) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}},
      {"\r\n", {""}},
      {"x", {"x"}},
  };
  for (const auto& k : cases) {
    tKestoStringList l;
    l.SetText(k.text);
    EXPECT_EQ(Lines(l), k.lines) << k.text;
  }
}

TEST(KestoStringList, FindWorksUnsortedAndComparesByCase) {
  tKestoStringList l;
  l.Add("Höhe");
  l.Add("b");
  int index = -2;
  EXPECT_TRUE(l.Find("HÖHE", index));  // case-insensitive by default
  EXPECT_EQ(index, 0);
  l.SetCaseSensitive(true);
  EXPECT_FALSE(l.Find("HÖHE", index));
  EXPECT_EQ(index, -1);
}

TEST(SortedKestoStringList, StreamForm) {
  tSortedKestoStringList l;
  for (const char* s : {"k", "b", "a", "j", "c", "d", "e", "f", "g", "h", "i"}) l.Add(s);
  TMemoryStream s;
  l.store(s);
  const std::string bytes = s.DataString();
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xeb\x03\x0b\x00\x14\x00\x0a\x00", 8));
  EXPECT_EQ(bytes.substr(8, 3), std::string("\x01\x00" "a", 3));
  EXPECT_EQ(bytes.back(), '\0');

  s.SetPosition(0);
  auto back = tSortedKestoStringList::Load(s);
  EXPECT_EQ(Lines(*back), Lines(l));

  tSortedKestoStringList empty;
  TMemoryStream e;
  empty.store(e);
  EXPECT_EQ(e.DataString(), std::string("\xeb\x03\x00\x00\x0a\x00\x0a\x00\x00", 9));

  TMemoryStream wrong;
  WriteStreamWord(wrong, 1004);
  wrong.SetPosition(0);
  EXPECT_THROW(tSortedKestoStringList::Load(wrong), EAbort);

  TMemoryStream cut;
  cut.WriteString(bytes.substr(0, 20));
  cut.SetPosition(0);
  EXPECT_THROW(tSortedKestoStringList::Load(cut), CollException);
}

TEST(RealValidator, TypingAndFinishedText) {
  TRealValidator v;
  struct Case {
    std::string text;
    bool input, valid;
  } cases[] = {
      {"-", true, false},   {"+", true, false},    {"", true, false},      {"1.5E-", true, false},
      {"2E+", true, false}, {"1.5e", true, false}, {"1.5E-3", true, true}, {"1.5x", false, false},
      {"--", false, false}, {".5", true, true},
  };
  for (auto k : cases) {
    EXPECT_EQ(v.IsValidInput(k.text), k.input) << k.text;
    EXPECT_EQ(v.IsValid(k.text), k.valid) << k.text;
  }
}

TEST(KestoMemoryStream, CapacityAtLeastDoubles) {
  TKestoMemoryStream s;
  int reallocations = 0;
  int64_t capacity = 0;
  const std::string chunk(100, 'x');
  for (int i = 0; i < 20000; ++i) {
    s.WriteString(chunk);
    if (s.Capacity() != capacity) {
      EXPECT_GE(s.Capacity(), 2 * capacity);
      capacity = s.Capacity();
      ++reallocations;
    }
  }
  EXPECT_LE(reallocations, 12);  // 2 MB in doubling steps from 8 KiB
  EXPECT_EQ(s.Size(), 2000000);
}

}  // namespace
