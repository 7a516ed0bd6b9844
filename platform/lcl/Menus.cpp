/*
 * Turns a tree of menu items into Qt menus and routes choices back. Popup runs OnPopup, fills a
 * temporary QMenu from the tree and blocks in exec; a chosen entry calls the item's Click, which
 * tries the linked action before the item's own handler.
 */
#include "platform/lcl/Menus.h"

#include <QMenu>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/qt/DeviceScreen.h"

bool TAction::Execute() {
  if (!Enabled || !OnExecute) return false;
  OnExecute(this);
  return true;
}

TMenuItem::~TMenuItem() = default;

// A non-empty caption set on the item wins over the action's; the three states below come wholly
// from the action once one is linked.
std::string TMenuItem::Caption() const { return action_ && caption_.empty() ? action_->Caption : caption_; }
bool TMenuItem::Enabled() const { return action_ ? action_->Enabled : enabled_; }
bool TMenuItem::Visible() const { return action_ ? action_->Visible : visible_; }
bool TMenuItem::Checked() const { return action_ ? action_->Checked : checked_; }

void TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
  if (item) items_.push_back(std::move(item));
}

TMenuItem* TMenuItem::Add(const std::string& caption) {
  auto item = std::make_unique<TMenuItem>(nullptr);
  item->SetCaption(caption);
  items_.push_back(std::move(item));
  return items_.back().get();
}

void TMenuItem::Click() {
  // Execute returns false for a disabled action or one without a handler, and the click then falls
  // to OnClick.
  if (action_ && action_->Execute()) return;
  if (OnClick) OnClick(this);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() = default;

namespace {

void fill(QMenu& menu, TMenuItem& parent) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    const QString caption = QString::fromStdString(item->Caption());
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(caption);
      sub->setEnabled(item->Enabled());
      fill(*sub, *item);
      continue;
    }
    QAction* action = menu.addAction(caption);
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    // The lambda keeps a plain pointer, so the item must outlive the QMenu.
    QObject::connect(action, &QAction::triggered, [item] { platform::Guarded([&] { item->Click(); }); });
  }
}

}  // namespace

void FillQtMenu(QMenu& Menu, TMenuItem& Items) { fill(Menu, Items); }

void TPopupMenu::Popup(int32_t x, int32_t y) {
  // The handler runs before the fill, so its changes to the items show in this pop-up.
  if (OnPopup) OnPopup(this);
  QMenu menu;
  fill(menu, *Items());
  platform::DeviceScreen* screen = platform::DeviceScreen::Existing();
  const QPoint at = screen ? screen->Widget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  menu.exec(at);
}
