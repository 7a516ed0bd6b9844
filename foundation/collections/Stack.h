#pragma once
// A stack on a collection, and a stack of doubles.
#include <memory>

#include "foundation/collections/OWLcollection.h"

class tstack : public tOWLcollection {
public:
  using tOWLcollection::tOWLcollection;
  void Push(void* Item) { Insert(Item); }
  // The top item, removed without being freed; nil when the stack is empty.
  void Pop(void*& Item);
  bool IsEmpty() const { return Count == 0; }
  void Clear() { FreeAll(); }
};

// Every item is a block holding one double that the stack owns.
class TRealStack : public tstack {
public:
  TRealStack(int32_t ALimit, int32_t ADelta) : tstack(ALimit, ADelta) {}
  ~TRealStack() override;
  static std::unique_ptr<TRealStack> CreateCopy(const TRealStack& Source);

  void FreeItem(void* Item) override;
  void Push(double Value);
  // The top value; 0.0 when the stack is empty.
  double Pop();
  // Same count and IEEE-equal values at every position.
  bool Equals(const TRealStack& Other) const;
};
