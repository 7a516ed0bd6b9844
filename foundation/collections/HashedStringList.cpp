#include "foundation/collections/HashedStringList.h"

#include <algorithm>
#include <cstring>

namespace {
// Section names and keys of the program's files are ASCII; other bytes are kept, the same way
// when the tables are built and when they are searched.
void UpperAsciiInto(const std::string& s, std::string& out) {
  const size_t n = s.size();
  out.resize(n);
  const char* from = s.data();
  char* to = out.data();
  for (size_t i = 0; i < n; ++i) {
    const char c = from[i];
    to[i] = static_cast<char>(c - ((c >= 'a' && c <= 'z') ? 'a' - 'A' : 0));
  }
}
// Keys are short: compared inline, eight bytes at a time.
bool SameBytes(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

TStringHash::TStringHash(int Size) : Buckets(static_cast<size_t>(Size > 0 ? Size : 1), -1) {
  const size_t n = Buckets.size();
  if ((n & (n - 1)) == 0) mask_ = static_cast<uint32_t>(n - 1);
}

uint32_t TStringHash::HashOf(const std::string& Key) const {
  uint32_t h = 0;
  for (unsigned char b : Key) h = HashStep(h, b);
  return h;
}

void TStringHash::Add(const std::string& Key, int32_t Value) {
  const uint32_t hash = HashOf(Key);
  int32_t& head = Buckets[ChainOf(hash)];
  items_.push_back(Item{head, Key, Value, hash});
  head = static_cast<int32_t>(items_.size() - 1);
}

void TStringHash::Clear() {
  items_.clear();
  std::fill(Buckets.begin(), Buckets.end(), -1);
}

const int32_t* TStringHash::FindHashed(std::string_view Key, uint32_t hash) const {
  const int32_t* link = &Buckets[ChainOf(hash)];
  while (*link >= 0) {
    const Item& item = items_[static_cast<size_t>(*link)];
    if (item.hash == hash && SameBytes(item.Key, Key)) break;
    link = &item.Next;
  }
  return link;
}

const int32_t* TStringHash::Find(const std::string& Key) const { return FindHashed(Key, HashOf(Key)); }

int32_t TStringHash::ValueOf(const std::string& Key) const { return ValueOfHashed(Key, HashOf(Key)); }

int32_t TStringHash::ValueOfHashed(std::string_view Key, uint32_t Hash) const {
  const int32_t at = *FindHashed(Key, Hash);
  return at < 0 ? -1 : items_[static_cast<size_t>(at)].Value;
}

THashedStringList::THashedStringList() = default;
THashedStringList::~THashedStringList() = default;

int32_t THashedStringList::Search(const TStringHash& table, const std::string& s) const {
  uint32_t h = 0;
  if (CaseSensitive()) {
    for (unsigned char b : s) h = TStringHash::HashStep(h, b);
    return table.ValueOfHashed(s, h);
  }
  // Section names and keys fit the stack buffer; longer texts use the list's own.
  char stack[64];
  const size_t n = s.size();
  char* to = stack;
  if (n > sizeof stack) {
    keyBuffer_.resize(n);
    to = keyBuffer_.data();
  }
  const char* from = s.data();
  for (size_t i = 0; i < n; ++i) {
    const char c = from[i];
    const char upper = static_cast<char>(c - ((c >= 'a' && c <= 'z') ? 'a' - 'A' : 0));
    to[i] = upper;
    h = TStringHash::HashStep(h, static_cast<unsigned char>(upper));
  }
  return table.ValueOfHashed(std::string_view(to, n), h);
}

void THashedStringList::UpdateValueHash() const {
  if (ValueHashValid) return;
  if (ValueHash)
    ValueHash->Clear();
  else
    ValueHash.emplace(256);
  std::string key;
  for (int i = 0; i < Count(); ++i) {
    if (CaseSensitive())
      ValueHash->Add(Get(i), i);
    else {
      UpperAsciiInto(Get(i), key);
      ValueHash->Add(key, i);
    }
  }
  ValueHashValid = true;
}

void THashedStringList::UpdateNameHash() const {
  if (NameHashValid) return;
  if (NameHash)
    NameHash->Clear();
  else
    NameHash.emplace(256);
  std::string key;
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = Get(i);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    key.assign(line, 0, eq);
    if (!CaseSensitive())
      for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    NameHash->Add(key, i);
  }
  NameHashValid = true;
}

int THashedStringList::IndexOf(const std::string& S) const {
  UpdateValueHash();
  return Search(*ValueHash, S);
}

int THashedStringList::IndexOfName(const std::string& Name) const {
  UpdateNameHash();
  return Search(*NameHash, Name);
}

void THashedStringList::Changed() {
  ValueHashValid = false;
  NameHashValid = false;
}
