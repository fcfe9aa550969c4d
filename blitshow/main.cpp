// blitshow, the sprite demo: one window whose first timer tick runs the
// frame loop; the program ends when the window is gone.
#include "form1.h"
#include "pf_window.h"

int main(int argc, char** argv) {
  pf::Init(argc, argv);
  Form1 form;
  form.Load();
  return pf::Run();
}
