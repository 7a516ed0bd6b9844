#pragma once
// The changed flag of the activity's box window: set by the box window when its content
// changes, asked by the activity before it is saved or closed and cleared once it is saved.
class TChangeObject {
public:
  virtual ~TChangeObject() = default;

  virtual bool GetChanged() const { return Changed; }
  virtual void ClearChanged() { Changed = false; }

  bool Changed = false;
};
