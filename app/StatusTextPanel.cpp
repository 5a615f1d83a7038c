#include "app/StatusTextPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

constexpr int kMargin = 4;

// What accessibility tools (screen readers, UI automation) see of the panel:
// static text whose name is the panel's text, as for a label.
class TStatusTextAccessible : public QAccessibleWidget {
 public:
  explicit TStatusTextAccessible(TStatusTextPanel* panel)
      : QAccessibleWidget(panel, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<const TStatusTextPanel*>(widget())->Text();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* StatusTextAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String(TStatusTextPanel::staticMetaObject.className())) return nullptr;
  return new TStatusTextAccessible(static_cast<TStatusTextPanel*>(object));
}

}  // namespace

TStatusTextPanel::TStatusTextPanel(QWidget* parent) : QWidget(parent) {
  static const bool accessible = (QAccessible::installFactory(&StatusTextAccessible), true);
  static_cast<void>(accessible);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TStatusTextPanel::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // Tools that follow the window hear of the new text as of a label's.
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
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
