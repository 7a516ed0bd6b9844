/*
 * Maintains the ownership tree of components and reads class names from the compiler's run-time
 * type information. The owner's list and the component's owner_ pointer are changed together, so a
 * component is in at most one list. A class tag, when set, replaces the real type as the start of
 * every class name query.
 */
#include "platform/lcl/Classes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Drops everything up to the last "::", so a class in a namespace is known by its bare name. If
// demangling fails, the raw name is used.
std::string demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : type.name();
  if (auto pos = out.rfind("::"); pos != std::string::npos) out.erase(0, pos + 2);
  return out;
}

bool sameName(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) : owner_(nullptr) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The last created first; each one takes itself out of the list.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // Called while the object is still whole, so overrides in derived classes run; from within the
    // destructor they would not.
    last->BeforeDestruction();
    delete last;
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Free() {
  BeforeDestruction();
  delete this;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (sameName(c->Name(), name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  // Leaves the old owner first, or two owners would delete it.
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
}

std::string TComponent::ClassName() const { return demangled(classTag_ ? *classTag_ : typeid(*this)); }

std::vector<std::string> TComponent::ClassChain() const {
  std::vector<std::string> chain;
  // Single inheritance throughout: each class names its one base.
  const std::type_info* type = classTag_ ? classTag_ : &typeid(*this);
  while (type) {
    chain.push_back(demangled(*type));
    // The cast fails for a class without a base, which ends the walk after that class has been
    // added.
    auto* single = dynamic_cast<const abi::__si_class_type_info*>(type);
    type = single ? single->__base_type : nullptr;
  }
  return chain;
}

bool TComponent::InheritsFrom(const std::string& className) const {
  for (const std::string& name : ClassChain())
    if (name == className) return true;
  return false;
}
