#include <QApplication>

#include "app/AppTitle.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(kAppTitle);
  QApplication::setApplicationDisplayName(kAppTitle);
  TForm1 window;
  Form1 = &window;
  window.show();
  const int result = QApplication::exec();
  Form1 = nullptr;
  return result;
}
