#pragma once
// A string list with hashed search of whole lines and of "name=value" names, and the hash table
// behind it. The tables are rebuilt lazily: every change marks them stale (the list's change
// notice), the next search rebuilds the stale one from the whole list.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"

class TStringHash : public TObject {
public:
  explicit TStringHash(int Size = 256);

  virtual uint32_t HashOf(const std::string& Key) const;
  // What HashOf of this class answers, for callers that hash while they build the key.
  static uint32_t HashStep(uint32_t hash, unsigned char b) { return ((hash << 2) | (hash >> 30)) ^ b; }

  // The new item goes to the head of its chain, so of equal keys the last added is found.
  void Add(const std::string& Key, int32_t Value);
  void Clear();
  // The link that refers to the first item with exactly this key, or the empty end of its
  // chain; valid until the next Add or Clear.
  const int32_t* Find(const std::string& Key) const;
  // -1 when absent.
  int32_t ValueOf(const std::string& Key) const;
  // ValueOf with the key's hash already known.
  int32_t ValueOfHashed(std::string_view Key, uint32_t Hash) const;

private:
  struct Item {
    int32_t Next;
    std::string Key;
    int32_t Value;
    uint32_t hash;  // HashOf(Key), compared before the key
  };
  size_t ChainOf(uint32_t hash) const { return mask_ ? hash & mask_ : hash % Buckets.size(); }
  const int32_t* FindHashed(std::string_view Key, uint32_t hash) const;

  // Chain heads and links are indexes into items_, -1 ends a chain.
  std::vector<int32_t> Buckets;
  std::vector<Item> items_;
  uint32_t mask_ = 0;  // chains - 1 when their number is a power of two
};

class THashedStringList : public TStringList {
public:
  THashedStringList();
  ~THashedStringList() override;

  int IndexOf(const std::string& S) const override;
  // The last line whose text before its first "=" is Name; -1 when none.
  int IndexOfName(const std::string& Name) const;

protected:
  // Every change of the list, whichever reference made it, marks both tables stale.
  void Changed() override;

private:
  void UpdateValueHash() const;
  void UpdateNameHash() const;
  // Searches a table for s, upper-cased unless CaseSensitive, hashing while it folds.
  int32_t Search(const TStringHash& table, const std::string& s) const;

  mutable std::string keyBuffer_;  // the upper-cased search key
  // Plain TStringHash objects, held in place rather than behind a pointer: one indirection
  // less per lookup, and HashStep is their hash.
  mutable std::optional<TStringHash> ValueHash;
  mutable std::optional<TStringHash> NameHash;
  mutable bool ValueHashValid = false;
  mutable bool NameHashValid = false;
};
