#pragma once
// Actions, menu items and pop-up menus. A menu item linked to an action shows the action's
// caption and states; a pop-up menu opens as a real Qt pop-up.
#include <memory>
#include <string>
#include <vector>

#include "platform/lcl/Classes.h"

class QMenu;

class TAction : public TComponent {
public:
  explicit TAction(TComponent* AOwner) : TComponent(AOwner) {}
  std::string Caption;
  std::string Hint;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  TNotifyEvent OnExecute;
  // OnExecute when enabled; false when there is no handler or the action is disabled.
  virtual bool Execute();
};

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
  ~TMenuItem() override;

  // Its own, or the action's when it has one.
  std::string Caption() const;
  bool Enabled() const;
  bool Visible() const;
  bool Checked() const;
  void SetCaption(const std::string& value) { caption_ = value; }
  void SetEnabled(bool value) { enabled_ = value; }
  void SetVisible(bool value) { visible_ = value; }
  void SetChecked(bool value) { checked_ = value; }
  TAction* Action() const { return action_; }
  void SetAction(TAction* value) { action_ = value; }
  // "-": a separator line.
  bool IsLine() const { return Caption() == "-"; }

  // The sub-items, owned by the item.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  void Add(std::unique_ptr<TMenuItem> item);
  TMenuItem* Add(const std::string& caption);
  void Clear() { items_.clear(); }

  TNotifyEvent OnClick;
  // The action's Execute, else OnClick.
  void Click();

private:
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  TAction* action_ = nullptr;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item, whose sub-items are the menu's items.
  TMenuItem* Items() const { return items_.get(); }

private:
  std::unique_ptr<TMenuItem> items_;
};

class TPopupMenu : public TMenu {
public:
  using TMenu::TMenu;
  // Shows the menu at a device-screen point and returns once it has closed (an item chosen:
  // after its click).
  virtual void Popup(int32_t x, int32_t y);
  TNotifyEvent OnPopup;
  TObject* PopupComponent = nullptr;
};

// Fills Menu with the shown items of Items as a pop-up shows them (for a picture of a menu).
void FillQtMenu(QMenu& Menu, TMenuItem& Items);
