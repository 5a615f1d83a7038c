// Takes a picture of the main window as it opens and writes it to a PNG file.
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tools/window_shot docs/window.png
// The picture is what the X server shows of the window's client area.
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  const QStringList arguments = TApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: window_shot OUTPUT.png\n");
    return 2;
  }
  TForm1 window;
  window.show();
  bool saved = false;
  // Give the window time to be mapped and painted before grabbing it.
  QTimer::singleShot(1000, &window, [&] {
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    saved = shot.save(arguments[1], "PNG");
    TApplication::quit();
  });
  TApplication::exec();
  if (!saved) std::fprintf(stderr, "window_shot: could not write %s\n", qPrintable(arguments[1]));
  return saved ? 0 : 1;
}
