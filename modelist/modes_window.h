// The display-mode lister's one window: a list box that the graphics library
// fills with the display modes at load. Created by main(); tests drive it.
// SPDX-License-Identifier: Zlib
#pragma once

#include "pf_window.h"

class Form1 : public pf::Form {
 public:
  Form1();

  pf::ListBox List1;

 protected:
  void OnLoad() override { Form_Load(); }

 private:
  void Form_Load();
};
