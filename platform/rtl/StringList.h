#pragma once
// The class library's UTF-8 string list: strings with an optional object each, optionally sorted.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return Get(index); }
  const std::string& Get(int index) const;
  void Put(int index, const std::string& s);
  TObject* Objects(int index) const;
  void PutObject(int index, TObject* obj);

  // Adds in sorted place when Sorted; answers the index (for an ignored duplicate, the existing one).
  virtual int Add(const std::string& s);
  int AddObject(const std::string& s, TObject* obj);
  void Insert(int index, const std::string& s);
  void InsertObject(int index, const std::string& s, TObject* obj);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void AddStrings(const TStringList& other);
  void Assign(const TStringList& other);

  virtual int IndexOf(const std::string& s) const;
  // Binary search in a sorted list: true when found; index is the match or the insertion place.
  bool Find(const std::string& s, int& index) const;
  int IndexOfObject(const TObject* obj) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  // Lines joined with LineBreak after each; the setter splits at CR, LF or CR LF.
  std::string Text() const;
  void SetText(const std::string& value) { SetTextStr(value); }
  static constexpr const char* LineBreak = "\r\n";

  // "Name=Value" lines.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(const std::string& name) const;
  void SetValues(const std::string& name, const std::string& value);
  int IndexOfName(const std::string& name) const;

  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { if (updateCount_ > 0) --updateCount_; }
  int UpdateCount() const { return updateCount_; }

  virtual int DoCompareText(const std::string& s1, const std::string& s2) const;

protected:
  virtual void SetTextStr(const std::string& value);
  // Called after every change of the lines, their objects, their order or how they compare, by
  // whichever operation made it; a list that keeps something derived from its lines renews it.
  virtual void Changed() {}

private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  void RaiseIndexError(int index) const;
  void FreeObjectOf(Item& item);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  int updateCount_ = 0;
};
