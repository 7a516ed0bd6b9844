#include "foundation/collections/OWLcollection.h"
#include "foundation/services/ScopeExit.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Reads exactly count bytes; a stream that ends early is a collection error, never silent data.
void ReadExact(TStream& stream, void* buffer, int64_t count) {
  if (count > 0 && stream.Read(buffer, count) != count)
    throw CollException("Internal error -- Collection stream ends before its data");
}

uint16_t GetWord(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(unsigned char* p, uint32_t w) {
  p[0] = static_cast<unsigned char>(w & 0xFF);
  p[1] = static_cast<unsigned char>((w >> 8) & 0xFF);
}
}  // namespace

tOWLcollection::tOWLcollection(int32_t ALimit, int32_t ADelta) : Delta(ADelta) { SetLimit(ALimit); }

tOWLcollection::~tOWLcollection() {
  FreeAll();
  std::free(Items);
}

void tOWLcollection::Error(int32_t Code, int32_t Info) {
  switch (Code) {
    case -1:
      throw CollException("Internal error -- Collection error; wrong index: " + std::to_string(Info) + "; " + ClassName());
    case -2:
      throw CollException("Internal error -- Collection overflow - cannot grow!");
    case -3:
      throw CollException("Internal error -- Collection underflow - cannot shrink!");
    default:
      break;
  }
}

void tOWLcollection::FreeItem(void* Item) { FreeObject(Item); }

int32_t tOWLcollection::IndexOf(void* Item) { return IndexOfPointer(Item); }

int32_t tOWLcollection::IndexOfPointer(void* Item) const {
  for (int32_t i = 0; i < Count; ++i)
    if (Items[i] == Item) return i;
  return -1;
}

bool tOWLcollection::Insert(void* Item) {
  AtInsert(Count, Item);
  return true;
}

void tOWLcollection::SetLimit(int32_t ALimit) {
  if (ALimit < Count) {
    Error(-3, 0);
    return;
  }
  if (ALimit == Limit) return;
  if (ALimit <= 0) {
    std::free(Items);
    Items = nullptr;
    Limit = 0;
    return;
  }
  void* p = std::realloc(Items, static_cast<size_t>(ALimit) * sizeof(void*));
  if (!p) throw std::bad_alloc();
  Items = static_cast<void**>(p);
  // Fresh slots are nil, so an interrupted load never leaves stray pointers to free.
  for (int32_t i = Limit; i < ALimit; ++i) Items[i] = nullptr;
  Limit = ALimit;
}

void* tOWLcollection::At(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(-1, Index);
    return nullptr;
  }
  return Items[Index];
}

void tOWLcollection::AtPut(int32_t Index, void* Item) {
  if (Index < 0 || Index >= Count) {
    Error(-1, Index);
    return;
  }
  Items[Index] = Item;
  ItemsChanged();
}

void tOWLcollection::AtInsert(int32_t Index, void* Item) {
  if (Index < 0 || Index > Count) {
    Error(-1, Index);
    return;
  }
  if (Count == Limit) {
    if (Delta == 0) {
      Error(-2, 0);
      return;
    }
    SetLimit(Limit + Delta);
  }
  std::memmove(Items + Index + 1, Items + Index, static_cast<size_t>(Count - Index) * sizeof(void*));
  Items[Index] = Item;
  ++Count;
  ItemsChanged();
}

void tOWLcollection::AtDelete(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(-1, Index);
    return;
  }
  std::memmove(Items + Index, Items + Index + 1, static_cast<size_t>(Count - Index - 1) * sizeof(void*));
  --Count;
  Items[Count] = nullptr;
  ItemsChanged();
}

void tOWLcollection::AtFree(int32_t Index) {
  void* item = At(Index);
  AtDelete(Index);
  FreeItem(item);
}

void tOWLcollection::Delete(void* Item) {
  int32_t I = IndexOf(Item);
  // A sorted collection finds by key; the slot must hold this very item, or another item
  // would go (leaked) and DeleteAndFree would free one that is still listed.
  if (I < 0 || I >= Count || Items[I] != Item) I = IndexOfPointer(Item);
  AtDelete(I);
}

void tOWLcollection::DeleteAndFree(void* Item) {
  Delete(Item);
  FreeItem(Item);
}

void tOWLcollection::DeleteAll() {
  const bool had = Count > 0;
  Count = 0;
  if (had) ItemsChanged();
}

void tOWLcollection::FreeAll() {
  const bool had = Count > 0;
  for (int32_t i = 0; i < Count; ++i) FreeItem(Items[i]);
  Count = 0;
  if (had) ItemsChanged();
}

void tOWLcollection::KeepRefusedItem(void* Item) { AtInsert(Count, Item); }

void tOWLcollection::Resort() {
  const int32_t oldCount = Count;
  const int32_t oldLimit = Limit;
  void** oldItems = Items;
  Count = 0;
  Limit = 0;
  Items = nullptr;
  try {
    SetLimit(oldLimit);
    // Keys that became equal must not drop an item out of the collection.
    for (int32_t i = 0; i < oldCount; ++i)
      if (!Insert(oldItems[i])) KeepRefusedItem(oldItems[i]);
  } catch (...) {
    std::free(Items);
    Items = oldItems;
    Count = oldCount;
    Limit = oldLimit;
    throw;
  }
  std::free(oldItems);
}

void* tOWLcollection::GetItem(TStream& stream) {
  const TStreamableClass* cls = ItemClass();
  if (!cls) return nullptr;
  return static_cast<TObject*>(ReadStreamObject(stream, *cls).release());
}

void tOWLcollection::PutItem(TStream& stream, void* Item) {
  WriteStreamObject(stream, static_cast<tStreamableObject*>(static_cast<TObject*>(Item)));
}

void tOWLcollection::Store(TStream& stream) {
  unsigned char header[6];
  PutWord(header, static_cast<uint32_t>(Count));
  PutWord(header + 2, static_cast<uint32_t>(Limit));
  PutWord(header + 4, static_cast<uint32_t>(Delta));
  stream.Write(header, 6);
  for (int32_t i = 0; i < Count; ++i) PutItem(stream, Items[i]);
}

void tOWLcollection::LoadItems(TStream& stream) {
  unsigned char header[6];
  ReadExact(stream, header, 6);
  const int32_t storedCount = GetWord(header);
  const int32_t storedLimit = GetWord(header + 2);
  if (storedCount > storedLimit) {
    Error(-3, 0);
    return;  // an Error that does not raise: nothing is read, nothing changes
  }
  FreeAll();
  SetLimit(0);
  Delta = GetWord(header + 4);
  SetLimit(storedLimit);
  Count = storedCount;
  // Half a collection is no collection: a failed read frees what was read (the slots not
  // reached are nil).
  TScopeExit freeRead([this] { FreeAll(); });
  for (int32_t i = 0; i < storedCount; ++i) AtPut(i, GetItem(stream));
  freeRead.Dismiss();
}

void tOWLcollection::Load(TStream& stream) { LoadItems(stream); }

void tOWLsortedCollection::Store(TStream& stream) {
  tOWLcollection::Store(stream);
  const unsigned char dup = Duplicates ? 1 : 0;
  stream.Write(&dup, 1);
}

void tOWLsortedCollection::Load(TStream& stream) {
  tOWLcollection::Load(stream);
  unsigned char dup = 0;
  // The items alone are not the collection either: a refused load keeps none of them.
  TScopeExit freeRead([this] { FreeAll(); });
  ReadExact(stream, &dup, 1);
  freeRead.Dismiss();
  Duplicates = dup != 0;
}

bool tOWLsortedCollection::Search(void* Key, int32_t& Index) {
  int32_t L = 0, H = Count - 1;
  bool found = false;
  while (L <= H) {
    const int32_t I = L + (H - L) / 2;
    const int C = Compare(KeyOf(Items[I]), Key);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        found = true;
        if (!Duplicates) L = I;
      }
    }
  }
  Index = L;
  return found;
}

void tOWLsortedCollection::KeepRefusedItem(void* Item) {
  int32_t I = 0;
  Search(KeyOf(Item), I);
  AtInsert(I, Item);
}

bool tOWLsortedCollection::Insert(void* Item) {
  int32_t I = 0;
  if (!Search(KeyOf(Item), I) || Duplicates) {
    AtInsert(I, Item);
    return true;
  }
  return false;
}

int32_t tOWLsortedCollection::IndexOf(void* Item) {
  int32_t I = 0;
  if (!Search(KeyOf(Item), I)) return -1;
  if (Duplicates)
    while (I < Count && Items[I] != Item) ++I;
  return I < Count ? I : -1;
}

void ReadCollectionString(TStream& stream, std::string& S) {
  const uint16_t n = ReadStreamWord(stream);
  S.clear();
  if (n == 0) return;
  S.resize(n);
  ReadExact(stream, S.data(), n);
}

void WriteCollectionString(TStream& stream, const std::string& S) {
  const size_t n = S.size() < 65535 ? S.size() : 65535;
  unsigned char len[2];
  PutWord(len, static_cast<uint32_t>(n));
  stream.Write(len, 2);
  if (n > 0) stream.Write(S.data(), static_cast<int64_t>(n));
}

uint16_t ReadStreamWord(TStream& stream) {
  unsigned char w[2];
  ReadExact(stream, w, 2);
  return GetWord(w);
}

void ExpectStreamWord(TStream& stream, uint16_t W) {
  if (ReadStreamWord(stream) != W) Abort();
}

void WriteStreamWord(TStream& stream, uint16_t W) {
  unsigned char w[2];
  PutWord(w, W);
  stream.Write(w, 2);
}

std::unique_ptr<tStreamableObject> ReadStreamObject(TStream& stream, const TStreamableClass& AClass) {
  const uint16_t type = ReadStreamWord(stream);
  if (type == 0) return nullptr;
  if (type != AClass.ObjectType) throw Exception("Internal error -- Unexpected object in stream");
  std::unique_ptr<tStreamableObject> obj = AClass.Create();
  obj->Load(stream);
  return obj;
}

void WriteStreamObject(TStream& stream, tStreamableObject* Obj) {
  if (!Obj) {
    WriteStreamWord(stream, 0);
    return;
  }
  WriteStreamWord(stream, Obj->ObjectType());
  Obj->Store(stream);
}
