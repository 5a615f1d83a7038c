#pragma once
// A toolbar item that is one value shown in any number of toolbars: each
// toolbar gets its own captioned field (the caption linked to the field for
// keyboard users and screen readers, the hint as tooltip), and a change made
// in one field shows in all the others.
//
// A subclass holds the value, makes the field and shows the value in it;
// after a change of the value it calls ValueChanged.
#include <QPixmap>
#include <QString>
#include <QWidgetAction>

class TBarFieldItem : public QWidgetAction {
  Q_OBJECT

 public:
  // `width`: the width of each field.
  TBarFieldItem(const QString& caption, const QString& hint, int width, QObject* parent);

 signals:
  // The value changed, from a field or from code.
  void Changed();

 protected:
  // A new field for one toolbar, showing the current value; the subclass
  // connects the field's edits to its setter.
  virtual QWidget* CreateField(QWidget* parent) = 0;
  // Makes `field` (one made by CreateField) show the current value.
  virtual void ShowValue(QWidget* field) const = 0;
  // The width of `field`; the width given to the constructor by default.
  virtual int FieldWidth(const QWidget* field) const;
  // The picture shown before the caption; none by default.
  virtual QPixmap Picture() const { return {}; }

  void ValueChanged() { emit Changed(); }

 private:
  QWidget* createWidget(QWidget* parent) final;

  int width_;
};
