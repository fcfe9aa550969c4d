// modelist: shows the display modes that the machine offers, in one window.
#include "form1.h"

int main(int argc, char** argv) {
  pf::Init(argc, argv);
  Form1 form;
  form.Load();
  form.Show();
  return pf::Run();
}
