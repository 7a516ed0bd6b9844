#pragma once
// An owner-drawn row of tabs for the touch screen: tapping a tab selects it.
#include <string>
#include <vector>

#include "platform/lcl/Controls.h"

class TMyTabs : public TGraphicControl {
public:
  TMyTabs(TComponent* AOwner, const std::vector<std::string>& captions, int32_t selected);

  // The captions up to the first empty one; their right edges are learnt again at the next paint.
  void SetTabs(const std::vector<std::string>& captions, int32_t selected);
  // A negative index, or one past the last tab, changes nothing. Otherwise the tab is selected
  // and, when the control has a parent, painted at once and announced through OnChange.
  void SetTabIndex(int32_t index);
  int32_t TabIndex() const { return tabIndex_; }
  // The first tab whose right edge lies beyond x; -1 when none (also before the first paint).
  int32_t TabAt(int32_t x) const;

  const std::vector<std::string>& Tabs() const { return tabs_; }
  // The right edge of each tab in pixels, learnt at the first paint (0 = not yet known).
  const std::vector<int32_t>& TabRights() const { return tabRights_; }

  TColor InactiveColor() const { return inactiveColor_; }
  void SetInactiveColor(TColor value);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor value);
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor value);

  TNotifyEvent OnChange;

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  std::vector<std::string> tabs_;
  std::vector<int32_t> tabRights_;
  int32_t tabIndex_ = 0;
  TColor inactiveColor_;
  TColor selectedColor_;
  TColor backgroundColor_;
};
