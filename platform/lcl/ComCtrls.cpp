#include "platform/lcl/ComCtrls.h"

#include <algorithm>

#include "platform/win/ExceptionRouting.h"

TPageControl::TPageControl(TComponent* AOwner)
    : TWinControl(AOwner), box_(new QWidget), bar_(new QTabBar(box_)), pages_(new QWidget(box_)) {
  SetWidget(box_);
  TabStop = true;
  bar_->setFocusPolicy(Qt::NoFocus);
  bar_->setDrawBase(true);
  bar_->setExpanding(false);
  QObject::connect(bar_, &QTabBar::currentChanged, [this](int tab) {
    if (updating_ || tab < 0) return;
    try {
      const int sheet = bar_->tabData(tab).toInt();
      if (sheet >= 0 && sheet < PageCount() && sheets_[static_cast<size_t>(sheet)] != active_) {
        SetActivePage(sheets_[static_cast<size_t>(sheet)]);
        if (OnChange) OnChange(this);
      }
    } catch (...) {
      platform::HandleException(std::current_exception());
    }
  });
  bar_->show();
  pages_->show();
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  // The sheets go with the control's children, after these members.
  for (TTabSheet* sheet : sheets_) sheet->pageControl_ = nullptr;
  sheets_.clear();
  active_ = nullptr;
}

void TPageControl::LayOut() {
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
    active_ = nullptr;
    if (!sheets_.empty()) SetActivePage(sheets_.front());
  }
  UpdateTabs();
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
  if (!sheet || sheet->pageControl_ != this) return;
  active_ = sheet;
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
  pageControl_ = control;
  if (control) control->InsertPage(this);
}

int32_t TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& sheets = pageControl_->sheets_;
  return static_cast<int32_t>(std::find(sheets.begin(), sheets.end(), this) - sheets.begin());
}

void TTabSheet::SetTabVisible(bool value) {
  tabVisible_ = value;
  if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  if (pageControl_) pageControl_->UpdateTabs();
}
