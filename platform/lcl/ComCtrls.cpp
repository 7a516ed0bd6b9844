/*
 * Builds a page control and a tree view on Qt widgets. The page control's sheet list is the master
 * copy: each change rebuilds the whole tab bar from it, and a flag keeps the rebuild from looking
 * like a user's click. The tree keeps its own nodes beside Qt's items, each item carrying a
 * pointer back to its node, so the two must be created and deleted together. Event handlers called
 * from Qt signals run inside platform::Guarded.
 */
#include "platform/lcl/ComCtrls.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/win/ExceptionRouting.h"

TPageControl::TPageControl(TComponent* AOwner)
    : TWinControl(AOwner), box_(new QWidget), bar_(new QTabBar(box_)), pages_(new QWidget(box_)) {
  SetWidget(box_);
  TabStop = true;
  bar_->setFocusPolicy(Qt::NoFocus);
  bar_->setDrawBase(true);
  bar_->setExpanding(false);
  // Reacts to the user's choice of a tab, so OnChange fires here and not when code calls
  // SetActivePage. The tab number is not the sheet number once a tab is hidden; the sheet's index
  // is read from the tab's data.
  QObject::connect(bar_, &QTabBar::currentChanged, [this](int tab) {
    if (updating_ || tab < 0) return;
    platform::Guarded([&] {
      const int sheet = bar_->tabData(tab).toInt();
      if (sheet >= 0 && sheet < PageCount() && sheets_[static_cast<size_t>(sheet)] != active_) {
        SetActivePage(sheets_[static_cast<size_t>(sheet)]);
        if (OnChange) OnChange(this);
      }
    });
  });
  bar_->show();
  pages_->show();
  SetBounds(0, 0, 289, 193);
}

// Clearing each sheet's back pointer stops its destructor from calling RemovePage on a control
// that is already partly destroyed.
TPageControl::~TPageControl() {
  // The sheets go with the control's children, after these members.
  for (TTabSheet* sheet : sheets_) sheet->pageControl_ = nullptr;
  sheets_.clear();
  active_ = nullptr;
}

void TPageControl::LayOut() {
  // The tab bar keeps its natural height and the pages get the rest, never less than zero in a
  // very low control.
  const int barHeight = bar_->sizeHint().height();
  bar_->setGeometry(0, 0, box_->width(), barHeight);
  pages_->setGeometry(0, barHeight, box_->width(), std::max(0, box_->height() - barHeight));
}

void TPageControl::BoundsChanged() {
  LayOut();
  TWinControl::BoundsChanged();
}

void TPageControl::Resized() {
  LayOut();
  TWinControl::Resized();
}

// The sheet's pageControl_ must already point here, because SetActivePage refuses sheets of
// another control. New sheets start hidden; the first one becomes the active page.
void TPageControl::InsertPage(TTabSheet* sheet) {
  sheets_.push_back(sheet);
  sheet->SetParent(this);
  sheet->SetAlign(alClient);
  sheet->SetVisible(false);
  if (!active_) {
    SetActivePage(sheet);
  } else {
    UpdateTabs();
  }
}

void TPageControl::RemovePage(TTabSheet* sheet) {
  std::erase(sheets_, sheet);
  if (active_ == sheet) {
    // Forgotten before a successor is chosen; the first remaining sheet takes over, if there is
    // one.
    active_ = nullptr;
    if (!sheets_.empty()) SetActivePage(sheets_.front());
  }
  UpdateTabs();
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
  if (!sheet || sheet->pageControl_ != this) return;
  active_ = sheet;
  // Exactly one sheet is visible at a time. The alignment below comes after this, so it works with
  // the new visibility.
  for (TTabSheet* s : sheets_) s->SetVisible(s == sheet);
  UpdateTabs();
  AlignControls();
}

int32_t TPageControl::ActivePageIndex() const {
  auto it = std::find(sheets_.begin(), sheets_.end(), active_);
  return it == sheets_.end() ? -1 : static_cast<int32_t>(it - sheets_.begin());
}

void TPageControl::SetActivePageIndex(int32_t index) {
  if (index >= 0 && index < PageCount()) SetActivePage(sheets_[static_cast<size_t>(index)]);
}

// Adding and removing tabs makes Qt report a changed current tab, which updating_ suppresses. With
// sheets A, B and C and B's tab hidden, tab 0 carries index 0 and tab 1 carries index 2. If the
// active sheet's tab is hidden, no tab is current.
void TPageControl::UpdateTabs() {
  updating_ = true;
  while (bar_->count() > 0) bar_->removeTab(0);
  int current = -1;
  for (size_t i = 0; i < sheets_.size(); ++i) {
    if (!sheets_[i]->tabVisible_) continue;
    const int tab = bar_->addTab(QString::fromStdString(sheets_[i]->Caption()));
    bar_->setTabData(tab, static_cast<int>(i));
    if (sheets_[i] == active_) current = tab;
  }
  bar_->setCurrentIndex(current);
  updating_ = false;
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetWidget(new QWidget);
  Widget()->setAutoFillBackground(true);
}

TTabSheet::~TTabSheet() {
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  // Set between leaving the old control and joining the new one, since InsertPage relies on it.
  pageControl_ = control;
  if (control) control->InsertPage(this);
}

int32_t TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& sheets = pageControl_->sheets_;
  // Counts sheets with hidden tabs too, so this can differ from the tab's position in the bar.
  return static_cast<int32_t>(std::find(sheets.begin(), sheets.end(), this) - sheets.begin());
}

void TTabSheet::SetTabVisible(bool value) {
  // Affects the tab only; an active sheet stays the active page.
  tabVisible_ = value;
  if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  if (pageControl_) pageControl_->UpdateTabs();
}

// ---- TTreeView --------------------------------------------------------------------------------

namespace {

// Item data slot that holds the pointer to the TTreeNode.
constexpr int kNodeRole = Qt::UserRole + 1;

// Draws each row in the colour the tree's item-drawing event chose.
class TreeItemDelegate final : public QStyledItemDelegate {
public:
  TreeItemDelegate(TTreeView& tree, QObject* parent) : QStyledItemDelegate(parent), tree_(tree) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!tree_.OnCustomDrawItem) return;
    TTreeNode* node = tree_.NodeOf(tree_.Tree()->itemFromIndex(index));
    if (!node) return;
    TFont font;
    // Starts from the tree's own colour, so a handler that sets nothing leaves the row as usual.
    // Only the colour is taken back from this font.
    font.SetColor(tree_.Font()->Color());
    platform::Guarded([&] { tree_.OnCustomDrawItem(&tree_, node, font); });
    const TColor c = font.Color();
    // TColor keeps red in the lowest byte: 0x0000FF is pure red.
    const QColor color(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    option->palette.setColor(QPalette::Text, color);
    // Set for the selected row too, or selection would hide the chosen colour.
    option->palette.setColor(QPalette::HighlightedText, color);
  }

private:
  TTreeView& tree_;
};

// Presses on the viewport, which the control's own filter does not see.
class TreePressFilter final : public QObject {
public:
  explicit TreePressFilter(std::function<void(QPoint)> pressed) : pressed_(std::move(pressed)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt sends a double click in place of the second press, so both types count.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      pressed_(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Lets the event go on to the tree, which still selects and expands as usual.
    return false;
  }

private:
  std::function<void(QPoint)> pressed_;
};

}  // namespace

TTreeNode::TTreeNode(TTreeView& Tree, TTreeNode* Parent, QTreeWidgetItem* Item, std::string Text, TObject* AData)
    : Data(AData), tree_(Tree), parent_(Parent), item_(Item), text_(std::move(Text)) {
  item_->setText(0, QString::fromStdString(text_));
  item_->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(this)));
}

TTreeNode::~TTreeNode() = default;

void TTreeNode::SetText(const std::string& value) {
  text_ = value;
  item_->setText(0, QString::fromStdString(value));
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }
void TTreeNode::SetExpanded(bool value) { item_->setExpanded(value); }

// The node is owned by its parent's child list, or by the top list when there is no parent; the
// caller gets a borrowed pointer that is valid until the node is deleted.
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& Text, TObject* Data) {
  auto* item = new QTreeWidgetItem;
  auto node = std::make_unique<TTreeNode>(tree_, Parent, item, Text, Data);
  TTreeNode* raw = node.get();
  if (Parent) {
    Parent->item_->addChild(item);
    Parent->children_.push_back(std::move(node));
    if (tree_.AutoExpand()) Parent->item_->setExpanded(true);
  } else {
    tree_.tree_->addTopLevelItem(item);
    top_.push_back(std::move(node));
  }
  return raw;
}

// Works from the leaves up and from the last child back, so the deletion event comes for children
// before their parent, while the node and its item still exist.
void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  while (Node->Count() > 0) Delete(Node->Item(Node->Count() - 1));
  tree_.Deleting(Node);
  auto& siblings = Node->parent_ ? Node->parent_->children_ : top_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it)
    if (it->get() == Node) {
      // Holds the node until its item is gone, because the item's data still points to it.
      // Deleting the item also takes it out of Qt's tree.
      std::unique_ptr<TTreeNode> gone = std::move(*it);
      siblings.erase(it);
      delete gone->item_;
      return;
    }
}

void TTreeNodes::Clear() {
  BeginUpdate();
  while (!top_.empty()) Delete(top_.back().get());
  EndUpdate();
}

std::vector<TTreeNode*> TTreeNodes::All() const {
  std::vector<TTreeNode*> all;
  // Lists a node before its children, which is the order of the rows when fully expanded.
  std::function<void(TTreeNode*)> walk = [&](TTreeNode* node) {
    all.push_back(node);
    for (int i = 0; i < node->Count(); ++i) walk(node->Item(i));
  };
  for (const auto& node : top_) walk(node.get());
  return all;
}

void TTreeNodes::BeginUpdate() {
  // Calls may be nested; only the outermost pair switches painting off and on.
  if (updating_++ == 0) tree_.tree_->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (updating_ > 0 && --updating_ == 0) tree_.tree_->setUpdatesEnabled(true);
}

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), tree_(new QTreeWidget), nodes_(*this) {
  SetWidget(tree_);
  TabStop = true;
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setItemDelegate(new TreeItemDelegate(*this, tree_));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* filter = new TreePressFilter([this](QPoint p) { lastPress_ = TPoint{p.x(), p.y()}; });
  // The filter and the delegate have the tree widget as parent, so Qt deletes them with it.
  filter->setParent(tree_);
  tree_->viewport()->installEventFilter(filter);
  QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, [this] { platform::Guarded([this] { DblClick(); }); });
  QObject::connect(tree_, &QWidget::customContextMenuRequested, [this](const QPoint& p) {
    platform::Guarded([&] {
      if (OnContextPopup) {
        // The position arrives relative to the viewport and must be moved to the tree's
        // coordinates before it becomes a screen position.
        const QPoint at = tree_->viewport()->mapTo(tree_, p);
        OnContextPopup(this, ClientToScreen(TPoint{at.x(), at.y()}));
      }
    });
  });
  SetBounds(0, 0, 121, 97);
  TTreeView::SetColor(clWindow);
}

TTreeView::~TTreeView() {
  // The deletion event runs for every node while the tree is still whole.
  nodes_.Clear();
}

void TTreeView::SetColor(TColor value) {
  TWinControl::SetColor(value);
  QPalette palette = tree_->palette();
  // Item views paint their background with the Base colour, so setting it is what colours the area
  // behind the rows.
  palette.setColor(QPalette::Base, QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                                          static_cast<int>((value >> 16) & 0xFF)));
  tree_->setPalette(palette);
}

TTreeNode* TTreeView::NodeOf(const QTreeWidgetItem* Item) const {
  return Item ? static_cast<TTreeNode*>(Item->data(0, kNodeRole).value<void*>()) : nullptr;
}

TTreeNode* TTreeView::Selected() const { return NodeOf(tree_->currentItem()); }

void TTreeView::SetSelected(TTreeNode* Node) { tree_->setCurrentItem(Node ? Node->Widget() : nullptr); }

TTreeNode* TTreeView::GetNodeAt(int32_t X, int32_t Y) const {
  // Callers use the control's coordinates, while itemAt expects those of the viewport. A point
  // below the last row gives nullptr.
  const QPoint at = tree_->viewport()->mapFrom(tree_, QPoint(X, Y));
  return NodeOf(tree_->itemAt(at));
}

TRect TTreeView::NodeRect(const TTreeNode* Node) const {
  if (!Node) return {};
  const QRect r = tree_->visualItemRect(Node->Widget());
  // A node inside a collapsed parent has no visible row, so it gets an empty rectangle, as a null
  // node does.
  if (r.isEmpty()) return {};
  const QPoint topLeft = tree_->viewport()->mapTo(tree_, r.topLeft());
  // Adds the width and height because QRect's own right and bottom lie one pixel inside the edge
  // TRect expects.
  return TRect{topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
}

void TTreeView::Deleting(TTreeNode* Node) {
  if (OnDeletion) platform::Guarded([&] { OnDeletion(this, Node); });
}
