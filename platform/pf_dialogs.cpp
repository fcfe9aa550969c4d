// The input box and the message box: Qt dialogs with a display, the console
// without one, so that scripts and tests can drive the programs through pipes.
// Called by swatchgen's Main; the application object is made here on demand.
// SPDX-License-Identifier: Zlib
#include "pf_dialogs.h"

#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "pf_window.h"
#include "pf_window_internal.h"
#include "sh_console.h"

namespace pf {

namespace {

// Qt labels show a carriage return as a glyph; the line feed alone breaks.
QString ForLabel(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// The longest answer the console input box takes, the longest path the
// system accepts: endless input (`swatchgen < /dev/zero`) must not grow
// without bound.
constexpr size_t kMaxAnswer = 4096;

enum class LineEnd { kLine, kEndOfInput, kTooLong, kSignal };

// One line of standard input without its line ending, read byte by byte so
// that nothing after it is taken from a shared pipe. Waits on the signal
// pipe as well, so that SIGTERM or SIGINT ends the wait.
LineEnd ReadLine(std::string& line, int signal_fd) {
  line.clear();
  bool any = false;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    if (poll(fds, signal_fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (signal_fd >= 0 && (fds[1].revents & POLLIN)) return LineEnd::kSignal;
    char c;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    // One byte more than the bound for the '\r' of a "\r\n" ending.
    if (line.size() > kMaxAnswer) return LineEnd::kTooLong;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxAnswer) return LineEnd::kTooLong;
  return any ? LineEnd::kLine : LineEnd::kEndOfInput;
}

// False when not every byte could be written (a closed or full stream).
bool WriteAll(int fd, const std::string& text) {
  // A reader that has gone must give EPIPE here, not end the program.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  sigaction(SIGPIPE, &old, nullptr);
  return done == text.size();
}

std::string ConsoleInputBox(const std::string& prompt, const std::string& title,
                            const std::string& default_text) {
  const int signal_fd = detail::WatchTerminationSignals();
  // The default text is shown in brackets where the answer is typed, as an
  // input box would show it preselected.
  WriteAll(STDERR_FILENO, sh::ConsoleText(title) + "\n" + sh::ConsoleText(prompt, true) + "\n[" +
                              sh::ConsoleText(default_text) + "] ");
  std::string line;
  switch (ReadLine(line, signal_fd)) {
    case LineEnd::kLine:
      // A terminal echoes the typed line ending; a pipe does not.
      if (!isatty(STDIN_FILENO)) WriteAll(STDERR_FILENO, "\n");
      return line.empty() ? default_text : line;
    case LineEnd::kTooLong:
      WriteAll(STDERR_FILENO,
               "\nanswer longer than " + std::to_string(kMaxAnswer) + " bytes: taken as Cancel\n");
      return std::string();
    case LineEnd::kSignal:
      detail::ServeTerminationSignal();
      break;
    case LineEnd::kEndOfInput:
      break;
  }
  WriteAll(STDERR_FILENO, "\n");
  return std::string();
}

}  // namespace

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& default_text) {
  if (detail::TerminationRequested()) return std::string();
  if (!HasDisplay()) return ConsoleInputBox(prompt, title, default_text);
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

bool MsgBox(const std::string& text, const std::string& title) {
  if (detail::TerminationRequested()) return false;
  if (!HasDisplay()) {
    // The title goes to standard error like the input box's, so that
    // standard output carries only the report.
    WriteAll(STDERR_FILENO, sh::ConsoleText(title) + "\n");
    return WriteAll(STDOUT_FILENO, sh::ConsoleText(text) + "\n");
  }
  detail::EnsureApp();
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(ForLabel(text));
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  // Closed by a termination signal, the report was not read.
  return !detail::TerminationRequested();
}

}  // namespace pf
