#pragma once
// Collections of named objects sorted by name, and collections of raw memory blocks.
#include <memory>
#include <string>

#include "foundation/collections/KestoObject.h"
#include "foundation/collections/OWLcollection.h"

// Names are unique in it; it knows whether it or any item changed since the last save.
// Every insertion, deletion or replacement marks it modified, whichever class the caller holds.
class TKestoColl : public tOWLsortedCollection {
public:
  TKestoColl(int32_t ALimit, int32_t ADelta);

  bool Modified = true;

  // Marks the collection modified, also when the name is already present and the item is refused.
  bool Insert(void* Item) override;
  int Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;
  virtual void Reposition(TKestoObject* Item);
  virtual bool IsModified();
  virtual void ClearModified();

  TKestoObject* ItemAt(int32_t Index) { return AtAs<TKestoObject>(Index); }
  TKestoObject* FindByName(const std::string& AName);
  // Takes the item and answers null, or answers the refused item back to its owner.
  std::unique_ptr<TKestoObject> InsertObject(std::unique_ptr<TKestoObject> Item);

protected:
  void ItemsChanged() override { Modified = true; }
};

// Items are memory blocks of BlockSize bytes, allocated with NewBlock.
class TPointerCollection : public tOWLcollection {
public:
  TPointerCollection(int32_t ALimit, int32_t ADelta, int32_t ABlockSize);
  ~TPointerCollection() override;

  int32_t BlockSize;

  void FreeItem(void* Item) override;
  // A zeroed block of BlockSize bytes for an item.
  void* NewBlock() const;
};
