// Program entry: the application object with its title, the main window
// Form1, the event loop until the window closes. The library's globals
// (Traces among them) are released by their own destructors at exit.
#include "app/Application.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  TForm1 window;
  window.show();
  return TApplication::exec();
}
