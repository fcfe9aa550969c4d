// The lister's window against the recording stand-in of libzelv.so, which
// lists no modes: the window as designed, the one library call of its load
// handler, and an empty list that still shows and closes. Qt offscreen.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QListWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "modes_window.h"
#include "pf_widgets.h"
#include "pf_zelv.h"
#include "recorder.h"
#include "sh_handles.h"

namespace {

std::vector<std::string> Items(const pf::ListBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

class ModelistForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "modelist_form_test";
    static char* argv[] = {name, nullptr};
    pf::Init(argc, argv);
  }
  void SetUp() override { rec::Reset(); }
  void TearDown() override { rec::Reset(); }
};

TEST_F(ModelistForm, WindowAndListBoxAreAsDesigned) {
  Form1 form;
  form.Load();
  form.Show();
  pf::DoEvents();
  QWidget* window = pf::FormClientWidget(form.hWnd());
  QListWidget* list = pf::ListBoxWidget(form.List1.hWnd());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(list, nullptr);

  EXPECT_EQ(window->windowTitle().toStdString(), "DirectDraw 利用可能画面モード列挙");
  // 3480 x 3855 twips of client area at 15 twips to the pixel, and fixed.
  EXPECT_EQ(window->size(), QSize(232, 257));
  EXPECT_EQ(window->minimumSize(), QSize(232, 257));
  EXPECT_EQ(window->maximumSize(), QSize(232, 257));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

  // 120, 120 and 3255 x 3570 twips, inside the client area.
  EXPECT_EQ(list->parentWidget(), window);
  EXPECT_EQ(list->geometry(), QRect(8, 8, 217, 238));
  EXPECT_FALSE(list->isSortingEnabled());

  // The Japanese proportional gothic face at 9.75 points of a 96-dpi screen
  // (13 pixels), normal weight, plain.
  const QFont font = list->font();
  EXPECT_EQ(QFontInfo(font).family().toStdString(), "IPAPGothic");
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_FALSE(font.italic());
  EXPECT_FALSE(font.underline());
  EXPECT_FALSE(font.strikeOut());
  form.Close();
}

TEST_F(ModelistForm, LoadHandsWindowThenListBoxToTheLibraryAndCallsNothingElse) {
  Form1 form;
  form.Load();
  ASSERT_NE(form.hWnd(), 0);
  ASSERT_NE(form.List1.hWnd(), 0);
  const std::vector<rec::Call> calls = rec::Log();
  ASSERT_EQ(calls.size(), 1u) << testing::PrintToString(rec::Lines());
  EXPECT_EQ(calls[0].name, "ZVEnumDisplayMode");
  EXPECT_EQ(calls[0].args, (std::vector<int64_t>{form.hWnd(), form.List1.hWnd()}));

  // Showing and closing never starts or ends the library.
  form.Show();
  pf::DoEvents();
  form.Close();
  pf::DoEvents();
  EXPECT_EQ(rec::Names(), std::vector<std::string>{"ZVEnumDisplayMode"});
}

TEST_F(ModelistForm, NoModesLeaveTheListEmptyAndTheWindowStillShowsAndCloses) {
  Form1 form;
  form.Load();
  form.Show();
  EXPECT_EQ(pf::DoEvents(), 1);
  QWidget* window = pf::FormClientWidget(form.hWnd());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(form.List1.Count(), 0);

  form.Close();
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(form.hWnd(), 0);
  EXPECT_EQ(pf::DoEvents(), 0);
}

TEST_F(ModelistForm, LinesStayInTheOrderTheLibraryAddsThem) {
  const std::vector<std::string> lines = {"800 x 600  24 bit  60 Hz", "1024 x 768  24 bit  60 Hz",
                                          "640 x 480  8 bit  60 Hz", "1024 x 768  16 bit  75 Hz"};
  rec::SetHook([&](const rec::Call& call) {
    if (call.name != "ZVEnumDisplayMode" || call.args.size() != 2) return;
    for (const std::string& line : lines) pf::AddListLine(call.args[1], line.c_str());
  });
  Form1 form;
  form.Load();
  EXPECT_EQ(Items(form.List1), lines);
  form.Close();
}

}  // namespace
