// The input box and the message box as real Qt dialogs on an X server: the
// test answers them as a person would, from a timer, and checks what they
// showed.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <functional>

#include "pf_dialogs.h"
#include "pf_window.h"

namespace {

// Polls until a modal dialog is up, then hands it to `answer`.
void WhenModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(w);
    }
  });
  timer->start(20);
}

TEST(QtDialogs, HaveADisplay) {
  ASSERT_TRUE(pf::HasDisplay()) << "run under tools/with-xvfb";
}

TEST(QtDialogs, InputBoxShowsPromptTitleAndDefault) {
  QString title, label, value;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    label = dialog->labelText();
    value = dialog->textValue();
    dialog->setTextValue(QStringLiteral("画像 <b>.bmp"));
    dialog->accept();
  });
  const std::string answer = pf::InputBox("一行目\r\n二行目 <i>", "ファイル名", "pic.bmp");
  EXPECT_EQ(title.toStdString(), "ファイル名");
  EXPECT_EQ(label.toStdString(), "一行目\n二行目 <i>");
  EXPECT_EQ(value.toStdString(), "pic.bmp");
  EXPECT_EQ(answer, "画像 <b>.bmp");
}

TEST(QtDialogs, CancelGivesEmptyText) {
  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(pf::InputBox("prompt", "title", "pic.bmp"), "");
}

TEST(QtDialogs, MessageBoxHasOneOkAndNoIcon) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::Critical;
  qsizetype buttons = -1;
  Qt::TextFormat format = Qt::RichText;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->buttons().size();
    format = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });
  pf::MsgBox("パレットファイル <x>.pal を作成しました。", "パレットファイル作成");
  EXPECT_EQ(title.toStdString(), "パレットファイル作成");
  EXPECT_EQ(text.toStdString(), "パレットファイル <x>.pal を作成しました。");
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(format, Qt::PlainText);
}

// Last, as the request to end holds for the rest of the process: one
// SIGTERM rejects the open dialog, and no dialog opens after it.
TEST(QtDialogs, TerminationSignalClosesTheDialogAndNoneOpensAfter) {
  WhenModal([](QWidget*) { std::raise(SIGTERM); });
  EXPECT_EQ(pf::InputBox("prompt", "title", "pic.bmp"), "");
  bool opened = false;
  WhenModal([&opened](QWidget* w) {
    opened = true;
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_FALSE(pf::MsgBox("report", "title"));
  EXPECT_EQ(pf::InputBox("prompt", "title", "pic.bmp"), "");
  QApplication::processEvents();
  EXPECT_FALSE(opened);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The application object is made by the first dialog; the timers that
  // answer the dialogs need it already.
  pf::Init(argc, argv);
  return RUN_ALL_TESTS();
}
