#pragma once
// The widget of a control that paints itself: its paint events go to the control through a
// canvas on the widget, and an exception there goes to the window system's handler.
#include <QWidget>

#include <functional>

#include "platform/gdi/Canvas.h"

class PaintedWidget final : public QWidget {
public:
  explicit PaintedWidget(std::function<void(platform::Canvas&)> paint, QWidget* parent = nullptr)
      : QWidget(parent), paint_(std::move(paint)) {}

protected:
  void paintEvent(QPaintEvent*) override;

private:
  std::function<void(platform::Canvas&)> paint_;
};
