// The default error handler and the dialogs behind the seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "app/Dialogs.h"
#include "app/ErrorBox.h"
#include "tests/app/RecordingDialogs.h"

// MessageWithFullStop adds a full stop only when the last character comes after '.' in code order:
// letters, digits, '/', '?' and a character beyond the basic plane get one, while '.', '!', ',', a
// space, '-' and ')' do not, and an empty message stays empty.
TEST(ErrorBox, AppendsAFullStopAfterCharactersThatComeAfterIt) {
  const struct {
    QString Message;
    QString Shown;
  } cases[] = {
      {QStringLiteral("Файл не найден"), QStringLiteral("Файл не найден.")},
      {QStringLiteral("'abc' is not a valid floating point value"),
       QStringLiteral("'abc' is not a valid floating point value.")},
      {QStringLiteral("Done."), QStringLiteral("Done.")},
      {QStringLiteral("Stop!"), QStringLiteral("Stop!")},
      {QStringLiteral("a,"), QStringLiteral("a,")},
      {QStringLiteral("a "), QStringLiteral("a ")},
      {QStringLiteral("a-"), QStringLiteral("a-")},     // '-' comes just before '.'
      {QStringLiteral("(x)"), QStringLiteral("(x)")},   // ')' comes before '.'
      {QStringLiteral("a/b"), QStringLiteral("a/b.")},  // '/' comes just after '.'
      {QStringLiteral("code 5"), QStringLiteral("code 5.")},
      {QStringLiteral("ok?"), QStringLiteral("ok?.")},
      {QString(), QString()},
      {QString::fromUtf8("seed \xF0\x9F\x8C\xB1"), QString::fromUtf8("seed \xF0\x9F\x8C\xB1.")},
  };
  // Streaming the message names the failing case in the test output.
  for (const auto& c : cases) {
    EXPECT_EQ(MessageWithFullStop(c.Message), c.Shown) << c.Message.toStdString();
  }
}

TEST(ErrorBox, RunGuardedShowsWhatTheBodyThrows) {
  // While dialogs lives it is Dialogs(), so each error box is recorded in dialogs.Errors instead
  // of shown.
  TRecordingDialogs dialogs;
  RunGuarded([] { throw std::runtime_error("Не удалось открыть файл"); });
  // A throw of something that is no exception and an out-of-memory error each get a fixed message
  // of their own, listed after the std::runtime_error text with its full stop; the body that
  // returns normally adds nothing.
  RunGuarded([] { throw 7; });
  RunGuarded([] { throw std::bad_alloc(); });
  bool ran = false;
  RunGuarded([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(dialogs.Errors, (std::vector<QString>{QStringLiteral("Не удалось открыть файл."),
                                                  QStringLiteral("Неизвестная ошибка."),
                                                  QStringLiteral("Недостаточно памяти.")}));
}

TEST(ErrorBox, AnExceptionLeavingAnEventHandlerStopsAtTheApplication) {
  TRecordingDialogs dialogs;
  class TThrowing : public QObject {
   protected:
    bool event(QEvent*) override { throw std::runtime_error("Нет памяти"); }
  } receiver;
  QEvent event(QEvent::User);
  // The exception does not leave sendEvent: it reports the event as not handled, and the message
  // reaches the recorded errors with its full stop.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
  EXPECT_EQ(dialogs.Errors, std::vector<QString>{QStringLiteral("Нет памяти.")});
}

namespace {

// Runs `inspect` on the modal dialog that `open` shows, as soon as it shows.
template <class Dialog, class Inspect, class Open>
void WithModal(Inspect inspect, Open open) {
  // The zero timer fires only once open() has entered the dialog's modal event loop, so the dialog
  // is by then the active modal widget; ASSERT_NE leaves just this lambda.
  QTimer::singleShot(0, [inspect] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    inspect(*dialog);
  });
  open();
}

}  // namespace

TEST(Dialogs, BoxesCarryTheApplicationTitle) {
  const struct {
    // A pointer to member picks ShowError or ShowMessage, so one loop checks both boxes against
    // the icon each must carry.
    void (TDialogs::*Show)(const QString&);
    QMessageBox::Icon Icon;
  } kinds[] = {{&TDialogs::ShowError, QMessageBox::Critical},
               {&TDialogs::ShowMessage, QMessageBox::NoIcon}};
  for (const auto& kind : kinds) {
    QString title, text;
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons{};
    WithModal<QMessageBox>(
        [&](QMessageBox& box) {
          title = box.windowTitle();
          text = box.text();
          icon = box.icon();
          buttons = box.standardButtons();
          // Clicking Ok ends the modal loop, letting the show call return.
          box.button(QMessageBox::Ok)->click();
        },
        [&] { (Dialogs().*kind.Show)(QStringLiteral("Ошибка чтения.")); });
    EXPECT_EQ(title, QStringLiteral("КВЕЛТ: Тарвеса"));
    EXPECT_EQ(text, QStringLiteral("Ошибка чтения."));
    EXPECT_EQ(icon, kind.Icon);
    EXPECT_EQ(buttons, QMessageBox::Ok);
  }
}

TEST(Dialogs, SaveDialogAsksForAnXlsFileAndOffersTheLastName) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QString chosen;
  WithModal<QFileDialog>(
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Microsoft Excel (*.xls)")});
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("xls"));
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        // The name is given without suffix; the dialog's default suffix turns it into results.xls.
        dialog.selectFile(folder.filePath(QStringLiteral("results")));
        static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, reached through QDialog
      },
      [&] { chosen = Dialogs().SaveFileName(); });
  EXPECT_EQ(chosen, folder.filePath(QStringLiteral("results.xls")));

  QStringList offered;
  // The second dialog offers the name chosen last; rejecting it gives an empty name.
  WithModal<QFileDialog>(
      [&](QFileDialog& dialog) {
        offered = dialog.selectedFiles();
        dialog.reject();
      },
      [&] { chosen = Dialogs().SaveFileName(); });
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_EQ(offered, QStringList{folder.filePath(QStringLiteral("results.xls"))});
}

TEST(Dialogs, OpenDialogChoosesManyExistingFilesWithoutFilter) {
  // Starting non-empty shows that a cancelled open dialog clears the result rather than leaving
  // it.
  QStringList chosen{QStringLiteral("not cleared")};
  WithModal<QFileDialog>(
      [](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.nameFilters().size(), 1);  // Qt's own "all files"
        dialog.reject();
      },
      [&] { chosen = Dialogs().OpenFiles(); });
  EXPECT_TRUE(chosen.isEmpty());
}
