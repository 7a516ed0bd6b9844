#pragma once
// Streamable collections: a growable array of untyped item pointers with a fixed growth step,
// and a variant kept in key order. Collections own their items and free them through FreeItem.
//
// Items that are objects are stored as TObject-derived pointers (single inheritance), so the
// base FreeItem can free them. A descendant that redefines FreeItem must call FreeAll in its own
// destructor: the base destructor can only reach the base FreeItem.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"

class CollException : public Exception {
public:
  using Exception::Exception;
};

class tStreamableObject : public TObject {
public:
  // The 16-bit type number that marks an object of this class in a stream.
  virtual uint16_t ObjectType() const = 0;
  // Fills a newly created object from a stream (the stream form's "virtual constructor").
  virtual void Load(TStream& stream) = 0;
  virtual void Store(TStream& stream) = 0;
};

// What a reader is told about the one class it expects: its type number and how to make one.
struct TStreamableClass {
  uint16_t ObjectType;
  std::unique_ptr<tStreamableObject> (*Create)();
};

class tOWLcollection : public tStreamableObject {
public:
  tOWLcollection(int32_t ALimit, int32_t ADelta);
  ~tOWLcollection() override;

  void** Items = nullptr;
  int32_t Limit = 0;
  int32_t Delta = 0;
  int32_t Count = 0;

  uint16_t ObjectType() const override { return 50; }
  void Load(TStream& stream) override;
  void Store(TStream& stream) override;

  virtual void Error(int32_t Code, int32_t Info);
  virtual void FreeItem(void* Item);
  virtual int32_t IndexOf(void* Item);
  // Answers whether the collection took the item; a refused item stays the caller's.
  virtual bool Insert(void* Item);
  virtual void SetLimit(int32_t ALimit);
  virtual void* GetItem(TStream& stream);
  virtual void PutItem(TStream& stream, void* Item);
  virtual const TStreamableClass* ItemClass() const { return nullptr; }

  void* At(int32_t Index);
  void AtPut(int32_t Index, void* Item);
  void AtInsert(int32_t Index, void* Item);
  void AtDelete(int32_t Index);
  void AtFree(int32_t Index);
  // Removes this very item (found by IndexOf, by identity where the key leads elsewhere).
  void Delete(void* Item);
  void DeleteAndFree(void* Item);
  void DeleteAll();
  void FreeAll();
  int32_t IndexOfPointer(void* Item) const;
  void Resort();

  template <class T>
  T* AtAs(int32_t Index) {
    return static_cast<T*>(static_cast<TObject*>(At(Index)));
  }

protected:
  // Called after any change of the item slots (insert, delete, replace, empty).
  virtual void ItemsChanged() {}
  // Takes an item that Insert refused while the collection re-sorts: it stays in the
  // collection (here at the end), so it is neither lost nor leaked.
  virtual void KeepRefusedItem(void* Item);

private:
  void LoadItems(TStream& stream);
};

class tOWLsortedCollection : public tOWLcollection {
public:
  using tOWLcollection::tOWLcollection;

  bool Duplicates = false;

  void Load(TStream& stream) override;
  void Store(TStream& stream) override;
  int32_t IndexOf(void* Item) override;
  bool Insert(void* Item) override;

  // Negative, zero or positive; always called as Compare(key of an item of the collection, searched key).
  virtual int Compare(void* Key1, void* Key2) = 0;
  virtual void* KeyOf(void* Item) { return Item; }
  virtual bool Search(void* Key, int32_t& Index);

protected:
  // Beside the items with the equal key, so that the order still holds.
  void KeepRefusedItem(void* Item) override;
};

// Stream routines: a string as an unsigned 16-bit length and its bytes; object records.
void ReadCollectionString(TStream& stream, std::string& S);
void WriteCollectionString(TStream& stream, const std::string& S);
void ExpectStreamWord(TStream& stream, uint16_t W);
void WriteStreamWord(TStream& stream, uint16_t W);
uint16_t ReadStreamWord(TStream& stream);
std::unique_ptr<tStreamableObject> ReadStreamObject(TStream& stream, const TStreamableClass& AClass);
void WriteStreamObject(TStream& stream, tStreamableObject* Obj);
