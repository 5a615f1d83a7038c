#include "app/Unit1.h"

#include "app/AppTitle.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(kAppTitle);
  resize(792, 566);
}
