// Collection and sorted string list stream forms read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "foundation/collections/KestoStringList.h"
#include "foundation/collections/OWLcollection.h"

namespace {
struct Leaf : tStreamableObject {
  uint16_t ObjectType() const override { return 1003; }
  void Load(TStream& s) override { ReadCollectionString(s, text); }
  void Store(TStream& s) override { WriteCollectionString(s, text); }
  static std::unique_ptr<tStreamableObject> Make() { return std::make_unique<Leaf>(); }
  std::string text;
};
const TStreamableClass kLeaf{1003, &Leaf::Make};

struct LeafList : tOWLcollection {
  LeafList() : tOWLcollection(0, 0) {}
  const TStreamableClass* ItemClass() const override { return &kLeaf; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s;
  s.WriteBuffer(data, static_cast<int64_t>(size));
  try {
    s.SetPosition(0);
    auto list = tSortedKestoStringList::Load(s);
  } catch (const std::exception&) {
  }
  try {
    s.SetPosition(0);
    LeafList l;
    l.Load(s);
  } catch (const std::exception&) {
  }
  return 0;
}
