#pragma once
// The status bar's text panel: one line of text, cut off at its end with an
// ellipsis when it is too long for the panel. Accessibility tools read the
// whole text as the name of a static text and are told when it changes.
#include <QString>
#include <QWidget>

class TStatusTextPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusTextPanel(QWidget* parent = nullptr);

  QString Text() const { return text_; }
  // Shows `text`; an empty text clears the panel.
  void SetText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};
