#pragma once
// The root object class of the class library: every object that a collection frees,
// a message carries or an owner releases derives from it (single inheritance only).
#include <string>

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The class's own name, as error texts show it ("tOWLcollection").
  std::string ClassName() const;
};

// Frees an object given as an untyped item; nil is ignored.
void FreeObject(void* item);
