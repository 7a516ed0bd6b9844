#pragma once
// Page controls: sheets of controls on top of each other, one shown at a time, chosen by the
// row of tabs above them. A sheet whose tab is hidden can still be made the active page.
#include <QTabBar>

#include <vector>

#include "platform/lcl/Controls.h"

class TTabSheet;

class TPageControl : public TWinControl {
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(sheets_.size()); }
  TTabSheet* Pages(int index) const { return sheets_.at(static_cast<size_t>(index)); }
  // nullptr while the control has no sheet.
  TTabSheet* ActivePage() const { return active_; }
  // The sheet is shown and every other one hidden; nullptr or a sheet of another control
  // changes nothing.
  void SetActivePage(TTabSheet* sheet);
  int32_t ActivePageIndex() const;
  void SetActivePageIndex(int32_t index);

  // After the user chose another sheet by its tab.
  TNotifyEvent OnChange;

  QTabBar* TabBar() const { return bar_; }
  void Resized() override;

protected:
  QWidget* ClientWidget() const override { return pages_; }
  void BoundsChanged() override;

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* sheet);
  void RemovePage(TTabSheet* sheet);
  void UpdateTabs();
  void LayOut();

  QWidget* box_;
  QTabBar* bar_;
  QWidget* pages_;
  std::vector<TTabSheet*> sheets_;
  TTabSheet* active_ = nullptr;
  bool updating_ = false;
};

class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return pageControl_; }
  // The sheet becomes the control's last page and fills its page area.
  void SetPageControl(TPageControl* control);
  // The sheet's place among its control's pages; -1 without a control.
  int32_t PageIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  // The tab's text.
  void SetCaption(const std::string& value) override;

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};
