#pragma once
// The GUI class library's component model: components with names, an owner that frees them in
// the reverse order of their creation, and their class chain by name (what form translation
// looks sections up by). Two-phase construction: Create<T>() constructs, then runs
// AfterConstruction, where a form fires OnCreate once every constructor has finished.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Right and bottom lie outside the rectangle.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};
inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, left + width, top + height};
}

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
  // The owner frees the component with itself; nullptr: the creator does.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& value) { name_ = value; }
  intptr_t Tag = 0;

  // The owned components in creation order.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
  // By name, ASCII letters without case; nullptr when none.
  TComponent* FindComponent(const std::string& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  // The class as the program names it: its own class, or the class it was converted to.
  std::string ClassName() const;
  // Its class, then each base class, down to TObject.
  std::vector<std::string> ClassChain() const;
  bool InheritsFrom(const std::string& className) const;
  // Converts the object in place to a class derived from its own that adds no data, so that
  // every reference to it stays valid; ClassName and ClassChain follow the new class.
  void SetClassTag(const std::type_info& derivedClass) { classTag_ = &derivedClass; }

  // Runs after the last constructor, from Create.
  virtual void AfterConstruction() {}
  // Runs before the destructors (from Free and from the owner).
  virtual void BeforeDestruction() {}

  // Ends the object: BeforeDestruction, then delete.
  void Free();

private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
  const std::type_info* classTag_ = nullptr;
};

// Two-phase construction: the constructors, then AfterConstruction.
template <class T, class... Args>
T* Create(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    object->Free();
    throw;
  }
  return object;
}

// Frees a component and clears the reference, as the class library's FreeAndNil does.
template <class T>
void FreeAndNil(T*& object) {
  T* o = object;
  object = nullptr;
  if (o) o->Free();
}
