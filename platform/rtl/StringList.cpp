#include "platform/rtl/StringList.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/Stream.h"

namespace {
int CompareAsciiNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

TStringList::~TStringList() { Clear(); }

void TStringList::RaiseIndexError(int index) const {
  throw Exception("List index (" + std::to_string(index) + ") out of bounds");
}

void TStringList::FreeObjectOf(Item& item) {
  if (ownsObjects_) delete item.object;
  item.object = nullptr;
}

const std::string& TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& s) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  if (sorted_) throw Exception("Operation not allowed on sorted list");
  items_[static_cast<size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* obj) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  items_[static_cast<size_t>(index)].object = obj;
  Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* obj) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      switch (duplicates_) {
        case TDuplicates::dupIgnore: return index;
        case TDuplicates::dupError: throw Exception("String list does not allow duplicates");
        case TDuplicates::dupAccept: break;
      }
    }
  }
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
  return index;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj) {
  if (sorted_) throw Exception("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) RaiseIndexError(index);
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  FreeObjectOf(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  for (auto& item : items_) FreeObjectOf(item);
  items_.clear();
  Changed();
}

void TStringList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) RaiseIndexError(a);
  if (b < 0 || b >= Count()) RaiseIndexError(b);
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  Changed();
}

void TStringList::Move(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= Count()) RaiseIndexError(from);
  if (to < 0 || to >= Count()) RaiseIndexError(to);
  Item item = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(item));
  Changed();
}

void TStringList::AddStrings(const TStringList& other) {
  for (const auto& item : other.items_) AddObject(item.text, item.object);
}

void TStringList::Assign(const TStringList& other) {
  Clear();
  AddStrings(other);
}

int TStringList::IndexOf(const std::string& s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (DoCompareText(items_[static_cast<size_t>(i)].text, s) == 0) return i;
  return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
  if (!sorted_) {
    index = IndexOf(s);
    return index >= 0;
  }
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = DoCompareText(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].object == obj) return i;
  return -1;
}

void TStringList::SetSorted(bool value) {
  if (value && !sorted_) {
    sorted_ = true;
    Sort();
  } else {
    sorted_ = value;
  }
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  if (sorted_) Sort();
  Changed();
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return DoCompareText(a.text, b.text) < 0; });
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort a permutation so the comparison sees the list as it stands.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sortedItems;
  sortedItems.reserve(items_.size());
  for (int i : order) sortedItems.push_back(std::move(items_[static_cast<size_t>(i)]));
  items_ = std::move(sortedItems);
  Changed();
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& item : items_) {
    out += item.text;
    out += LineBreak;
  }
  return out;
}

void TStringList::SetTextStr(const std::string& value) {
  BeginUpdate();
  Clear();
  size_t pos = 0;
  while (pos < value.size()) {
    size_t end = value.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = value.size();
    Add(value.substr(pos, end - pos));
    pos = end;
    if (pos < value.size() && value[pos] == '\r') ++pos;
    if (pos < value.size() && value[pos] == '\n') ++pos;
  }
  EndUpdate();
}

std::string TStringList::Names(int index) const {
  const std::string& s = Get(index);
  const size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& s = Get(index);
  const size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<size_t>(i)].text;
    const size_t eq = s.find('=');
    if (eq != std::string::npos && DoCompareText(s.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& name, const std::string& value) {
  const int i = IndexOfName(name);
  if (i < 0) {
    Add(name + "=" + value);
  } else if (sorted_) {
    Delete(i);
    Add(name + "=" + value);
  } else {
    Put(i, name + "=" + value);
  }
}

void TStringList::LoadFromStream(TStream& stream) { SetTextStr(stream.ReadRest()); }

void TStringList::SaveToStream(TStream& stream) const { stream.WriteString(Text()); }

void TStringList::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TStringList::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
  file.Close();
}

int TStringList::DoCompareText(const std::string& s1, const std::string& s2) const {
  if (caseSensitive_) return s1.compare(s2) < 0 ? -1 : (s1 == s2 ? 0 : 1);
  return CompareAsciiNoCase(s1, s2);
}
