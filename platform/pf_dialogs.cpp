// The input box and the message box: Qt dialogs with a display, the console
// without one, so that scripts and tests can drive the programs through pipes.
// Called by swatchgen's Main; the application object is made here on demand.
#include "pf_dialogs.h"

#include <unistd.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pf_window.h"
#include "pf_window_internal.h"

namespace pf {

namespace {

// Qt labels show a carriage return as a glyph; the line feed alone breaks.
QString ForLabel(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// One line of standard input without its line ending; false at end of input
// before any character.
bool ReadLine(std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

void WriteAll(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& default_text) {
  if (HasDisplay()) {
    detail::EnsureApp();
    QInputDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(ForLabel(prompt));
    dialog.setTextValue(QString::fromStdString(default_text));
    dialog.setInputMode(QInputDialog::TextInput);
    // A folder name such as "<b>" is a name, not markup.
    if (QLabel* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted) return std::string();
    return dialog.textValue().toStdString();
  }
  // The default text is shown in brackets where the answer is typed, as an
  // input box would show it preselected.
  WriteAll(stderr, title + "\n" + prompt + "\n[" + default_text + "] ");
  std::string line;
  const bool answered = ReadLine(line);
  // A terminal echoes the typed line ending; a pipe does not.
  if (!answered || !isatty(STDIN_FILENO)) WriteAll(stderr, "\n");
  if (!answered) return std::string();
  return line.empty() ? default_text : line;
}

void MsgBox(const std::string& text, const std::string& title) {
  if (HasDisplay()) {
    detail::EnsureApp();
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(ForLabel(text));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return;
  }
  // The title goes to standard error like the input box's, so that standard
  // output carries only the report.
  WriteAll(stderr, title + "\n");
  WriteAll(stdout, text + "\n");
}

}  // namespace pf
