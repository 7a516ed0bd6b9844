/*
 * Exercises the pointer collections, their sorted form, their stream format and the stacks. Small
 * item types record when they are freed or define a sort key, so the tests can check ownership and
 * order from outside. The stream tests fix the exact bytes written, read them back, and then feed
 * in cut or contradictory bytes to check that loading is refused without keeping partial items.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/collections/KestoColl.h"
#include "foundation/collections/OWLcollection.h"
#include "foundation/collections/Stack.h"

namespace {

// An object item that counts how often items of its kind were freed.
struct Counted : TObject {
  explicit Counted(int v, int* freed = nullptr) : value(v), freed(freed) {}
  ~Counted() override {
    if (freed) ++*freed;
  }
  int value;
  int* freed;
};

class IntSorted : public tOWLsortedCollection {
public:
  using tOWLsortedCollection::tOWLsortedCollection;
  int Compare(void* a, void* b) override {
    const int x = static_cast<Counted*>(static_cast<TObject*>(a))->value;
    const int y = static_cast<Counted*>(static_cast<TObject*>(b))->value;
    // Compares instead of subtracting, since a difference of two ints can overflow and give the
    // wrong sign.
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

// The collections hold void pointers, which must be cast back to the very type they came from.
// Items therefore go in as TObject pointers, and Compare returns through TObject before casting
// down.
void* Item(Counted* c) { return static_cast<TObject*>(c); }

// Catches CollException only; another kind of exception passes through and fails the test. "no
// error" makes a call that did not raise show up as a text mismatch.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const CollException& e) {
    return e.what();
  }
  return "no error";
}

TEST(Collection, GrowthAndOverflow) {
  // With limit 0 and growth step 0 there is no room for even one item.
  tOWLcollection fixed(0, 0);
  EXPECT_EQ(ErrorText([&] { fixed.Insert(nullptr); }), "Internal error -- Collection overflow - cannot grow!");
  EXPECT_EQ(fixed.Count, 0);

  tOWLcollection c(4, 4);
  for (int i = 0; i < 4; ++i) c.Insert(Item(new Counted(i)));
  EXPECT_EQ(c.Limit, 4);
  // The fifth item finds all four places taken, so the limit grows by the step of 4 to 8.
  c.Insert(Item(new Counted(4)));
  EXPECT_EQ(c.Limit, 8);
  EXPECT_EQ(c.Count, 5);
}

TEST(Collection, IndexErrorsNameTheIndexAndClass) {
  tOWLcollection c(4, 4);
  c.Insert(nullptr);
  c.Insert(nullptr);
  const std::string prefix = "Internal error -- Collection error; wrong index: ";
  struct Case {
    std::function<void()> op;
    std::string info;
  } cases[] = {
      {[&] { c.At(-1); }, "-1"},
      {[&] { c.At(c.Count); }, "2"},
      {[&] { c.AtInsert(c.Count + 1, nullptr); }, "3"},
      {[&] { c.AtPut(5, nullptr); }, "5"},
      {[&] { c.AtDelete(-7); }, "-7"},
      {[&] { c.Delete(reinterpret_cast<void*>(0x10)); }, "-1"},
  };
  // The operations run only here, one after another on the same collection. The count checked
  // afterwards shows that none of the failed calls changed it.
  for (const auto& k : cases) EXPECT_EQ(ErrorText(k.op), prefix + k.info + "; tOWLcollection");
  EXPECT_EQ(c.Count, 2);
}

TEST(Collection, SetLimitUnderflowLeavesLimit) {
  tOWLcollection c(10, 0);
  for (int i = 0; i < 3; ++i) c.Insert(nullptr);
  EXPECT_EQ(ErrorText([&] { c.SetLimit(2); }), "Internal error -- Collection underflow - cannot shrink!");
  EXPECT_EQ(c.Limit, 10);
  // Shrinking to exactly the count is allowed; only a limit below it is refused.
  c.SetLimit(3);
  EXPECT_EQ(c.Limit, 3);
}

TEST(Collection, OwnershipOfItems) {
  // Declared outside the block because the collection's destructor still counts into it when the
  // block ends.
  int freed = 0;
  {
    tOWLcollection c(4, 4);
    c.Insert(Item(new Counted(1, &freed)));
    c.Insert(Item(new Counted(2, &freed)));
    auto* kept = new Counted(3, &freed);
    c.Insert(Item(kept));
    c.AtFree(0);
    EXPECT_EQ(freed, 1);
    c.Delete(Item(kept));  // removed, not freed
    EXPECT_EQ(freed, 1);
    delete kept;
    EXPECT_EQ(freed, 2);
  }
  EXPECT_EQ(freed, 3);  // the destructor freed the remaining item

  freed = 0;
  auto* a = new Counted(1, &freed);
  {
    tOWLcollection c(4, 4);
    c.Insert(Item(a));
    c.DeleteAll();  // items are neither freed nor touched
  }
  EXPECT_EQ(freed, 0);
  delete a;
}

TEST(Collection, FreeAllGoesUpwardsOverAnUnchangedCollection) {
  struct Watched : TObject {
    // Owner is held by reference, and each destructor logs its item's number with the collection's
    // Count at that moment.
    Watched(int v, tOWLcollection*& owner, std::vector<std::pair<int, int>>& log) : v(v), owner(owner), log(log) {}
    ~Watched() override { log.emplace_back(v, owner->Count); }
    int v;
    tOWLcollection*& owner;
    std::vector<std::pair<int, int>>& log;
  };
  std::vector<std::pair<int, int>> log;
  tOWLcollection* owner = nullptr;
  tOWLcollection c(4, 4);
  owner = &c;
  for (int v : {1, 2, 3}) c.Insert(static_cast<TObject*>(new Watched(v, owner, log)));
  c.FreeAll();
  // The numbers rise in index order and the count stays 3 throughout, so items are freed before
  // the collection is emptied.
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(c.Count, 0);
  EXPECT_EQ(c.Limit, 4);  // the array is kept
}

TEST(SortedCollection, DuplicatesAndSearch) {
  IntSorted c(10, 10);
  int32_t index = -5;
  Counted probe(7);
  // The search fails but must still set index, which starts at -5 to show the change; in an empty
  // collection the place to insert is 0.
  EXPECT_FALSE(c.Search(Item(&probe), index));
  EXPECT_EQ(index, 0);

  auto* first = new Counted(5);
  auto* second = new Counted(5);
  EXPECT_TRUE(c.Insert(Item(first)));
  EXPECT_FALSE(c.Insert(Item(second)));  // refused: stays the caller's
  EXPECT_EQ(c.Count, 1);
  EXPECT_EQ(c.At(0), Item(first));
  delete second;

  EXPECT_FALSE(c.Search(Item(&probe), index));
  // The key 7 lies above the only item, 5, so the place to insert is the end.
  EXPECT_EQ(index, c.Count);

  IntSorted d(10, 10);
  d.Duplicates = true;
  Counted* abc[3] = {new Counted(1), new Counted(1), new Counted(1)};
  for (auto* p : abc) d.Insert(Item(p));
  // Each new item goes in front of its equals, so the three stand in reverse order of insertion.
  EXPECT_EQ(d.At(0), Item(abc[2]));
  EXPECT_EQ(d.At(1), Item(abc[1]));
  EXPECT_EQ(d.At(2), Item(abc[0]));
  EXPECT_EQ(d.IndexOf(Item(abc[0])), 2);  // by key, then identity
  Counted one(1);
  ASSERT_TRUE(d.Search(Item(&one), index));
  EXPECT_EQ(index, 0);  // the first of the equal keys
}

TEST(SortedCollection, ResortAfterKeysChanged) {
  IntSorted c(2, 2);
  auto* a = new Counted(1);
  auto* b = new Counted(2);
  auto* d = new Counted(3);
  c.Insert(Item(a));
  c.Insert(Item(b));
  c.Insert(Item(d));
  // Changing a key does not move the item. Resort has to restore the order, here 2, 3, 10.
  a->value = 10;
  c.Resort();
  EXPECT_EQ(c.At(0), Item(b));
  EXPECT_EQ(c.At(2), Item(a));
  EXPECT_EQ(c.Count, 3);

  // A key that became equal to another one: the refused item stays, beside its equal.
  d->value = 2;
  c.Resort();
  ASSERT_EQ(c.Count, 3);
  for (auto* p : {a, b, d}) EXPECT_NE(c.IndexOfPointer(Item(p)), -1);
  // Equal neighbours are allowed, so the order within the pair of 2s is left open.
  for (int32_t i = 1; i < c.Count; ++i) EXPECT_LE(c.AtAs<Counted>(i - 1)->value, c.AtAs<Counted>(i)->value);
}

// A streamable item for the object-record round trip.
struct Point : tStreamableObject {
  int32_t x = 0;
  uint16_t ObjectType() const override { return 77; }
  // Copies the four bytes of x as they lie in memory, so the byte strings expected below assume a
  // little-endian machine.
  void Load(TStream& s) override { s.ReadBuffer(&x, 4); }
  void Store(TStream& s) override { s.WriteBuffer(&x, 4); }
  static std::unique_ptr<tStreamableObject> Make() { return std::make_unique<Point>(); }
};
// The number must agree with ObjectType, since it marks each stored record and is checked on
// loading.
const TStreamableClass kPointClass{77, &Point::Make};

class PointList : public tOWLcollection {
public:
  using tOWLcollection::tOWLcollection;
  const TStreamableClass* ItemClass() const override { return &kPointClass; }
};

TEST(CollectionStream, RoundTripAndLayout) {
  PointList list(3, 2);
  for (int v : {4, 9}) {
    auto* p = new Point;
    p->x = v;
    list.Insert(static_cast<TObject*>(p));
  }
  list.Insert(nullptr);
  TMemoryStream s;
  list.Store(s);
  const std::string bytes = s.DataString();
  // count 3, limit 3, delta 2; object records: type 77 + 4 bytes, nil as type 0
  const std::string expected = std::string("\x03\x00\x03\x00\x02\x00", 6) + std::string("\x4d\x00\x04\x00\x00\x00", 6) +
                               std::string("\x4d\x00\x09\x00\x00\x00", 6) + std::string("\x00\x00", 2);
  // The explicit lengths above keep the zero bytes, at which a plain literal would end.
  EXPECT_EQ(bytes, expected);

  s.SetPosition(0);
  // Starts with limit 0 and step 0, so the values checked afterwards must have come from the
  // stream.
  PointList back(0, 0);
  back.Load(s);
  ASSERT_EQ(back.Count, 3);
  EXPECT_EQ(back.Delta, 2);
  EXPECT_EQ(back.AtAs<Point>(1)->x, 9);
  EXPECT_EQ(back.At(2), nullptr);
}

class SortedPoints : public tOWLsortedCollection {
public:
  using tOWLsortedCollection::tOWLsortedCollection;
  const TStreamableClass* ItemClass() const override { return &kPointClass; }
  int Compare(void* a, void* b) override {
    const int32_t x = static_cast<Point*>(static_cast<TObject*>(a))->x;
    const int32_t y = static_cast<Point*>(static_cast<TObject*>(b))->x;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

TEST(CollectionStream, SortedFormEndsWithDuplicatesByte) {
  SortedPoints list(2, 2);
  list.Duplicates = true;
  for (int v : {9, 4}) {
    auto* p = new Point;
    p->x = v;
    list.Insert(static_cast<TObject*>(p));
  }
  TMemoryStream s;
  list.Store(s);
  const std::string bytes = s.DataString();
  // Six bytes of header, two records of six bytes and the closing flag, 19 in all.
  ASSERT_EQ(bytes.size(), 6u + 2 * 6 + 1);
  EXPECT_EQ(bytes.back(), '\x01');

  s.SetPosition(0);
  SortedPoints back(0, 0);
  back.Load(s);
  ASSERT_EQ(back.Count, 2);
  EXPECT_TRUE(back.Duplicates);
  EXPECT_EQ(back.AtAs<Point>(0)->x, 4);

  // Cut before the duplicates byte: refused, and the items read are not kept (nor leaked).
  TMemoryStream cut;
  cut.WriteString(bytes.substr(0, bytes.size() - 1));
  cut.SetPosition(0);
  SortedPoints partial(0, 0);
  EXPECT_THROW(partial.Load(cut), CollException);
  EXPECT_EQ(partial.Count, 0);
}

TEST(CollectionStream, DamagedStreamsAreRefused) {
  // stored count above stored limit: refused before anything changes
  TMemoryStream a;
  // The header words are count 5, limit 2 and step 0.
  a.WriteString(std::string("\x05\x00\x02\x00\x00\x00", 6));
  a.SetPosition(0);
  PointList l1(1, 0);
  l1.Insert(static_cast<TObject*>(new Point));
  EXPECT_EQ(ErrorText([&] { l1.Load(a); }), "Internal error -- Collection underflow - cannot shrink!");
  EXPECT_EQ(l1.Count, 1);
  EXPECT_NE(l1.At(0), nullptr);

  // count promises more items than the stream holds: the items read are freed, none half-kept
  TMemoryStream b;
  // The header announces two items, but only one record, with x = 1, follows.
  b.WriteString(std::string("\x02\x00\x02\x00\x00\x00\x4d\x00\x01\x00\x00\x00", 12));
  b.SetPosition(0);
  PointList l2(0, 0);
  EXPECT_THROW(l2.Load(b), CollException);
  EXPECT_EQ(l2.Count, 0);

  // an unexpected type number
  TMemoryStream c;
  c.WriteString(std::string("\x01\x00\x01\x00\x00\x00\x4e\x00", 8));
  c.SetPosition(0);
  PointList l3(0, 0);
  // ErrorText would not catch this error, because it is not a CollException, so the test handles
  // it here and checks its class as well.
  try {
    l3.Load(c);
    FAIL();
  } catch (const CollException&) {
    FAIL() << "wrong class of error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Internal error -- Unexpected object in stream");
  }
}

TEST(CollectionStream, Strings) {
  TMemoryStream s;
  WriteCollectionString(s, "");
  WriteCollectionString(s, std::string(70000, 'x'));
  // Two bytes of length for the empty text, two for the long one, and 65535 characters, the most a
  // 16-bit length can state; the other 4465 are cut off.
  EXPECT_EQ(s.Size(), 2 + 2 + 65535);
  s.SetPosition(0);
  std::string t = "junk";
  ReadCollectionString(s, t);
  EXPECT_EQ(t, "");
  ReadCollectionString(s, t);
  EXPECT_EQ(t, std::string(65535, 'x'));

  TMemoryStream nil;
  WriteStreamObject(nil, nullptr);
  WriteStreamWord(nil, 1234);
  nil.SetPosition(0);
  EXPECT_EQ(ReadStreamObject(nil, kPointClass), nullptr);
  // A null object is stored as the type word 0 alone, so reading it takes two bytes and leaves the
  // stream at the 1234.
  EXPECT_EQ(nil.Position(), 2);
  EXPECT_THROW(ExpectStreamWord(nil, 99), EAbort);
}

TEST(Stacks, RealStack) {
  TRealStack s(4, 4);
  s.Push(1.5);
  s.Push(2.5);
  auto copy = TRealStack::CreateCopy(s);
  EXPECT_TRUE(copy->Equals(s));
  copy->Push(0.0);
  EXPECT_FALSE(copy->Equals(s));
  EXPECT_EQ(s.Pop(), 2.5);
  EXPECT_EQ(s.Pop(), 1.5);
  // Both values are gone by now; popping an empty stack gives 0.0.
  EXPECT_EQ(s.Pop(), 0.0);

  TRealStack z(2, 2), n(2, 2);
  z.Push(0.0);
  n.Push(-0.0);
  // Equality goes by value, not by bits: the two zeros differ in their sign bit yet match, while
  // NaN below does not equal NaN.
  EXPECT_TRUE(z.Equals(n));
  z.Push(std::nan(""));
  n.Push(std::nan(""));
  EXPECT_FALSE(z.Equals(n));

  tstack plain(2, 2);
  // Starts as a non-null pointer to show that popping an empty stack sets it to null.
  void* item = reinterpret_cast<void*>(1);
  plain.Pop(item);
  EXPECT_EQ(item, nullptr);
}

}  // namespace
