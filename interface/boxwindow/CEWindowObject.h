#pragma once
// The window objects of the box window and its position windows as model state: a window of
// its own (not clipped by its parent) with a place, a size, shown or hidden, a place in the
// stacking order and a hint. The screens observe the state and draw it; the model never paints.
#include <cstdint>
#include <string>

#include "platform/rtl/Object.h"
#include "platform/win/Window.h"

class TCEWindowObject;

struct TWindowRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What changed on a window object, as its observer hears it.
namespace WindowChange {
constexpr uint32_t Bounds = 1;
constexpr uint32_t Visibility = 2;
constexpr uint32_t Order = 4;
constexpr uint32_t Hint = 8;
constexpr uint32_t Paint = 16;   // the area Invalidated (or the whole window) is to be drawn again
constexpr uint32_t Update = 32;  // drawn at once
}  // namespace WindowChange

class TWindowObserver {
public:
  virtual ~TWindowObserver() = default;
  virtual void WindowChanged(TCEWindowObject& Window, uint32_t What) = 0;
  // The window is being freed; the observer forgets it.
  virtual void WindowFreed(TCEWindowObject& Window) = 0;
};

class TCEWindowObject : public TObject, public platform::Window {
public:
  // With a parent the window belongs to it (its owner keeps the object); without, it stands alone.
  // It is created hidden, on top of the stacking order.
  explicit TCEWindowObject(TCEWindowObject* AParent);
  ~TCEWindowObject() override;

  TCEWindowObject* Parent() const { return parent_; }

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TWindowRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  void SetPlace(int32_t ALeft, int32_t ATop) { SetBounds(ALeft, ATop, width_, height_); }

  bool Visible() const { return visible_; }
  void SetVisible(bool AVisible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // Larger is nearer the front.
  uint64_t ZOrder() const { return zOrder_; }
  void BringToFront();

  const std::string& Hint() const { return hint_; }
  bool ShowHint() const { return showHint_; }
  void SetHint(const std::string& AHint, bool AShow);

  // Asks for the area (window coordinates) to be drawn again; the last area asked for since the
  // observer looked is kept with the whole window when several were.
  void Invalidate(const TWindowRect& Area);
  void Invalidate();
  void Update();
  const TWindowRect& InvalidArea() const { return invalid_; }

  void SetObserver(TWindowObserver* AObserver) { observer_ = AObserver; }
  TWindowObserver* Observer() const { return observer_; }

protected:
  // A child came or went: the observer looks at the stacking order again.
  void ChildrenChanged() { Notify(WindowChange::Order); }

private:
  void Notify(uint32_t What);

  TCEWindowObject* parent_;
  TWindowObserver* observer_ = nullptr;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = false;
  uint64_t zOrder_;
  std::string hint_;
  bool showHint_ = false;
  TWindowRect invalid_{};
};
