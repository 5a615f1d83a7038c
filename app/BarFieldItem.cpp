/*
 * Builds one fixed-width row per toolbar: an optional picture, the caption and the subclass's
 * field. It subscribes that field to Changed, so every copy shows the shared value again.
 */
#include "app/BarFieldItem.h"

#include <QHBoxLayout>
#include <QLabel>

TBarFieldItem::TBarFieldItem(const QString& caption, const QString& hint, int width,
                             QObject* parent)
    : QWidgetAction(parent), width_(width) {
  setText(caption);
  setToolTip(hint);
}

int TBarFieldItem::FieldWidth(const QWidget*) const {
  return width_;
}

QWidget* TBarFieldItem::createWidget(QWidget* parent) {
  auto* item = new QWidget(parent);
  // The toolbar must not stretch the item: caption and field stay together.
  item->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(6, 0, 6, 0);
  row->setSpacing(4);

  const QPixmap picture = Picture();
  if (!picture.isNull()) {
    auto* pictureLabel = new QLabel(item);
    pictureLabel->setPixmap(picture);
    row->addWidget(pictureLabel);
  }
  auto* caption = new QLabel(text(), item);
  row->addWidget(caption);

  QWidget* field = CreateField(item);
  // CreateField runs first because FieldWidth may measure the field it made, as the date item does
  // with its size hint.
  field->setFixedWidth(FieldWidth(field));
  field->setToolTip(toolTip());
  field->setAccessibleName(text());
  caption->setBuddy(field);
  row->addWidget(field);
  item->setToolTip(toolTip());

  // The field is the context object, so the connection ends when that toolbar's field is
  // destroyed.
  connect(this, &TBarFieldItem::Changed, field, [this, field] { ShowValue(field); });
  return item;
}
