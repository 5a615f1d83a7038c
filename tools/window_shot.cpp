// Takes a picture of the main window and writes it to a PNG file.
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tools/window_shot docs/window.png
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tools/window_shot docs/sample.png A.png B.png
// With image files after the output name, they are first processed as the
// first sample, as if chosen in its open dialog ("Открыть 1 пробу..."); a
// message the run shows is printed on standard error instead.
// The picture is what the X server shows of the window's client area.
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"

namespace {

// Hands the files to the open dialog and prints the boxes.
class TScriptedDialogs final : public TDialogs {
 public:
  explicit TScriptedDialogs(QStringList files) : files_(std::move(files)) {}
  void ShowError(const QString& text) override { Print(text); }
  void ShowMessage(const QString& text) override { Print(text); }
  QStringList OpenFiles() override { return std::exchange(files_, {}); }
  QString SaveFileName() override { return {}; }

 private:
  static void Print(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  QStringList files_;
};

}  // namespace

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  const QStringList arguments = TApplication::arguments();
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: window_shot OUTPUT.png [IMAGE...]\n");
    return 2;
  }
  TScriptedDialogs dialogs(arguments.mid(2));
  const TDialogsOverride scripted(dialogs);
  TForm1 window;
  window.show();
  bool saved = false;
  // Give the window time to be mapped and painted, process the files (the
  // run returns when they are done), and let it paint again before grabbing.
  QTimer::singleShot(1000, &window, [&] {
    if (arguments.size() > 2) window.BtnOpen->trigger();
    QTimer::singleShot(1000, &window, [&] {
      const QPixmap shot = window.screen()->grabWindow(window.winId());
      saved = shot.save(arguments[1], "PNG");
      TApplication::quit();
    });
  });
  TApplication::exec();
  if (!saved) std::fprintf(stderr, "window_shot: could not write %s\n", qPrintable(arguments[1]));
  return saved ? 0 : 1;
}
