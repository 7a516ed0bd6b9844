#include "foundation/collections/Stack.h"
#include "foundation/services/ScopeExit.h"

#include <cstdlib>
#include <new>

void tstack::Pop(void*& Item) {
  if (Count == 0) {
    Item = nullptr;
    return;
  }
  Item = Items[Count - 1];
  AtDelete(Count - 1);
}

TRealStack::~TRealStack() { FreeAll(); }

std::unique_ptr<TRealStack> TRealStack::CreateCopy(const TRealStack& Source) {
  auto copy = std::make_unique<TRealStack>(Source.Limit, Source.Delta);
  for (int32_t i = 0; i < Source.Count; ++i) copy->Push(*static_cast<const double*>(Source.Items[i]));
  return copy;
}

void TRealStack::FreeItem(void* Item) { std::free(Item); }

void TRealStack::Push(double Value) {
  auto* block = static_cast<double*>(std::malloc(sizeof(double)));
  if (!block) throw std::bad_alloc();
  *block = Value;
  TScopeExit freeBlock([block] { std::free(block); });
  tstack::Push(block);
  freeBlock.Dismiss();
}

double TRealStack::Pop() {
  void* item = nullptr;
  tstack::Pop(item);
  if (!item) return 0.0;
  const double value = *static_cast<double*>(item);
  std::free(item);
  return value;
}

bool TRealStack::Equals(const TRealStack& Other) const {
  if (Count != Other.Count) return false;
  for (int32_t i = 0; i < Count; ++i)
    if (!(*static_cast<const double*>(Items[i]) == *static_cast<const double*>(Other.Items[i]))) return false;
  return true;
}
