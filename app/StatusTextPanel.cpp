#include "app/StatusTextPanel.h"

#include <QPainter>

namespace {

constexpr int kMargin = 4;

}  // namespace

TStatusTextPanel::TStatusTextPanel(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TStatusTextPanel::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  update();
}

QSize TStatusTextPanel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text_) + 2 * kMargin, fontMetrics().height()};
}

QSize TStatusTextPanel::minimumSizeHint() const {
  return {0, fontMetrics().height()};
}

void TStatusTextPanel::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  const QRect room = rect().adjusted(kMargin, 0, -kMargin, 0);
  const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, room.width());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
