/*
 * Implements the dialogs with Qt widgets owned by the active window. Dialogs() serves them unless
 * a TDialogsOverride has installed another implementation through the installed pointer.
 */
#include "app/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "app/AppTitle.h"

namespace {

// The dialogs' owner: the active window, so they stay on top of it and block it.
QWidget* DialogParent() {
  return QApplication::activeWindow();
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  // exec makes the box modal, and its caption is the application title.
  QMessageBox box(icon, kAppTitle, text, QMessageBox::Ok, DialogParent());
  box.exec();
}

class TQtDialogs final : public TDialogs {
 public:
  void ShowError(const QString& text) override { ShowBox(QMessageBox::Critical, text); }
  void ShowMessage(const QString& text) override { ShowBox(QMessageBox::NoIcon, text); }

  QStringList OpenFiles() override {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }

  QString SaveFileName() override {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Microsoft Excel (*.xls)"));
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    // Opening the save dialog on the last chosen path offers the same workbook name again.
    if (!lastSaveName_.isEmpty()) dialog.selectFile(lastSaveName_);
    // A cancel or an empty selection returns an empty name and keeps the previous one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    lastSaveName_ = dialog.selectedFiles().constFirst();
    return lastSaveName_;
  }

 private:
  QString lastSaveName_;
};

TQtDialogs& QtDialogs() {
  static TQtDialogs dialogs;
  return dialogs;
}

TDialogs* installed = nullptr;

}  // namespace

TDialogs& Dialogs() {
  return installed != nullptr ? *installed : QtDialogs();
}

// Keeping the previous pointer lets overrides nest, provided they are destroyed in reverse order
// of creation.
TDialogsOverride::TDialogsOverride(TDialogs& dialogs) : previous_(installed) {
  installed = &dialogs;
}

TDialogsOverride::~TDialogsOverride() {
  installed = previous_;
}
