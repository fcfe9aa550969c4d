// Key-down events: the platform's key codes and shift bits, key preview with
// a focused control, one call per key, auto-repeat, and the Esc pattern of
// unloading the form from inside its own key handler.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "pf_widgets.h"
#include "pf_window.h"
#include "pf_window_internal.h"
#include "sh_handles.h"
#include "test_forms.h"

namespace {

using pf_test::KeyDown;
using pf_test::RecordingForm;

struct CodeCase {
  int qt_key;
  Qt::KeyboardModifiers modifiers;
  uint32_t scan_code;
  int16_t code;
};

TEST(KeyCodes, QtKeysBecomeVirtualKeyCodes) {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const CodeCase cases[] = {
      {Qt::Key_Escape, none, 0, 27},
      {Qt::Key_Return, none, 0, 13},
      {Qt::Key_Enter, Qt::KeypadModifier, 0, 13},
      {Qt::Key_Space, none, 0, 32},
      {Qt::Key_Left, none, 0, 37},
      {Qt::Key_Up, none, 0, 38},
      {Qt::Key_Right, none, 0, 39},
      {Qt::Key_Down, none, 0, 40},
      {Qt::Key_A, none, 0, 65},
      {Qt::Key_Z, Qt::ShiftModifier, 0, 90},
      {Qt::Key_0, none, 0, 48},
      {Qt::Key_9, none, 0, 57},
      {Qt::Key_F1, none, 0, 112},
      {Qt::Key_F12, none, 0, 123},
      {Qt::Key_Shift, Qt::ShiftModifier, 0, 16},
      {Qt::Key_Control, Qt::ControlModifier, 0, 17},
      {Qt::Key_Tab, none, 0, 9},
      {Qt::Key_Backspace, none, 0, 8},
      {Qt::Key_Delete, none, 0, 46},
      // Shift+1 types '!' on the US layout; the key is still the 1 key.
      {Qt::Key_Exclam, Qt::ShiftModifier, 0, 49},
      {Qt::Key_Minus, none, 0, 189},
      {Qt::Key_Underscore, Qt::ShiftModifier, 0, 189},
      // The keypad with Num Lock, and without it (cursor keys).
      {Qt::Key_5, Qt::KeypadModifier, 0, 101},
      {Qt::Key_Plus, Qt::KeypadModifier, 0, 107},
      {Qt::Key_Home, Qt::KeypadModifier, 0, 36},
      // A layout that types no Latin letter: the X key code of the Z key.
      {0x0446 /* Cyrillic tse */, none, 52, 90},
      {Qt::Key_Eacute, none, 11, 50},
      {Qt::Key_Eacute, none, 0, 0},
      {Qt::Key_unknown, none, 0, 0},
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(pf::detail::VirtualKeyCode(c.qt_key, c.modifiers, c.scan_code), c.code)
        << "Qt key 0x" << std::hex << c.qt_key;
  }
  EXPECT_EQ(pf::detail::ShiftState(Qt::NoModifier), 0);
  EXPECT_EQ(pf::detail::ShiftState(Qt::ShiftModifier), 1);
  EXPECT_EQ(pf::detail::ShiftState(Qt::ControlModifier), 2);
  EXPECT_EQ(pf::detail::ShiftState(Qt::AltModifier), 4);
  EXPECT_EQ(pf::detail::ShiftState(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier), 5);
}

// A form with a text box that has the focus, as a control on a real form.
struct FormWithControl {
  RecordingForm form;
  QLineEdit* edit = nullptr;
  QWidget* window = nullptr;

  explicit FormWithControl(bool preview) {
    form.SetClientArea(0, 0, 3000, 1500);
    form.SetKeyPreview(preview);
    form.Show();
    window = pf::FormClientWidget(form.hWnd());
    edit = new QLineEdit(window);
    edit->show();
    edit->setFocus();
  }
};

TEST(KeyPreview, FormSeesEveryKeyBeforeTheFocusedControlWithCodeAndShift) {
  FormWithControl f(true);
  QTest::keyClick(f.edit, Qt::Key_A);
  QTest::keyClick(f.edit, Qt::Key_A, Qt::ShiftModifier);
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(f.edit, Qt::Key_X, Qt::AltModifier);
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(f.edit, Qt::Key_Escape);
  QTest::keyClick(f.edit, Qt::Key_F1);
  QTest::keyClick(f.edit, Qt::Key_Down);
  QTest::keyClick(f.edit, Qt::Key_Return);
  QTest::keyClick(f.edit, Qt::Key_Space);
  QTest::keyClick(f.edit, Qt::Key_7);
  // The modifier keys send their own key-downs first (Shift 16, Ctrl 17,
  // Alt 18), as on the original platform.
  const std::vector<KeyDown> expected = {{65, 0}, {16, 1}, {65, 1}, {17, 2}, {90, 2}, {18, 4},
                                         {88, 4}, {16, 1}, {17, 3}, {86, 3}, {27, 0}, {112, 0},
                                         {40, 0}, {13, 0}, {32, 0}, {55, 0}};
  EXPECT_EQ(f.form.keys, expected);
}

TEST(KeyPreview, LetterCaseAndCapsLockGiveTheCapitalsCode) {
  FormWithControl f(true);
  // What the keyboard sends for 'z', 'Z' with Shift, and 'Z' with Caps Lock.
  QKeyEvent lower(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier, "Z");
  QKeyEvent caps(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "Z");
  QApplication::sendEvent(f.edit, &lower);
  QApplication::sendEvent(f.edit, &shifted);
  QApplication::sendEvent(f.edit, &caps);
  const std::vector<KeyDown> expected = {{90, 0}, {90, 1}, {90, 0}};
  EXPECT_EQ(f.form.keys, expected);
}

TEST(KeyPreview, ControlStillGetsTheKeyOnceAfterTheForm) {
  FormWithControl f(true);
  QTest::keyClicks(f.edit, "ab");
  EXPECT_EQ(f.edit->text(), "ab");
  EXPECT_EQ(f.form.keys.size(), 2u);
}

TEST(KeyPreview, AKeyNoControlTakesReachesTheFormOnce) {
  RecordingForm form;
  form.SetKeyPreview(true);
  form.Show();
  QWidget* window = pf::FormClientWidget(form.hWnd());
  // A focusable control that ignores keys: Qt passes them on to its parent,
  // the form, which must not see the same key a second time.
  auto* plain = new QWidget(window);
  plain->setFocusPolicy(Qt::StrongFocus);
  plain->show();
  QTest::keyClick(plain, Qt::Key_C);
  QTest::keyClick(window, Qt::Key_V);
  const std::vector<KeyDown> expected = {{67, 0}, {86, 0}};
  EXPECT_EQ(form.keys, expected);
}

TEST(KeyPreview, HandlerThatClearsTheCodeKeepsTheKeyFromTheControl) {
  FormWithControl f(true);
  f.form.swallow_code = 65;
  QTest::keyClicks(f.edit, "ab");
  EXPECT_EQ(f.edit->text(), "b");
  EXPECT_EQ(f.form.keys.size(), 2u);
}

TEST(KeyPreview, WithoutPreviewTheFocusedControlKeepsItsKeys) {
  FormWithControl f(false);
  QTest::keyClicks(f.edit, "ab");
  EXPECT_EQ(f.edit->text(), "ab");
  EXPECT_TRUE(f.form.keys.empty());
  // The form's own keys still reach it.
  QTest::keyClick(f.window, Qt::Key_Z, Qt::ShiftModifier);
  const std::vector<KeyDown> expected = {{16, 1}, {90, 1}};
  EXPECT_EQ(f.form.keys, expected);
}

TEST(KeyPreview, EveryAutoRepeatGivesAKeyDown) {
  FormWithControl f(true);
  for (int i = 0; i < 4; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", /*autorep=*/i > 0);
    QApplication::sendEvent(f.edit, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, "z");
  QApplication::sendEvent(f.edit, &release);
  EXPECT_EQ(f.form.keys, std::vector<KeyDown>(4, KeyDown{90, 0}));
}

TEST(KeyPreview, EscUnloadingTheFormInsideItsKeyHandlerIsSafe) {
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "no preview");
    FormWithControl f(preview);
    bool quit_requested = false;
    f.form.on_key = [&](int16_t code) {
      if (code == 27) {
        quit_requested = true;
        f.form.Unload();
      }
    };
    QPointer<QWidget> window = f.window;
    QPointer<QLineEdit> edit = f.edit;
    QTest::keyClick(preview ? static_cast<QWidget*>(f.edit) : f.window, Qt::Key_Escape);
    EXPECT_TRUE(quit_requested);
    EXPECT_EQ(f.form.unloads, 1);
    EXPECT_EQ(pf::DoEvents(), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(edit.isNull());
  }
}

}  // namespace
