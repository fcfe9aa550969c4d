// The one application object of the process, whether a display exists, and
// SIGTERM/SIGINT turned into the end of every dialog and the Close command of
// every loaded form.
// Called first by each program's main(); windows and dialogs made before it
// create the application object on demand.
// SPDX-License-Identifier: Zlib
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pf_window.h"
#include "pf_window_internal.h"
#include "sh_console.h"

// Xlib's macros (Bool, Status, None) clash with Qt's headers: it comes last.
#include <X11/Xlib.h>

namespace pf {

namespace {

// A signal handler may do almost nothing, so it only notes the request and
// writes a byte into this pipe; the event loop, or a console dialog waiting
// for input, reads it and closes every dialog and form.
int g_signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal_pending = 0;
volatile std::sig_atomic_t g_termination_requested = 0;

void OnTerminationSignal(int sig) {
  if (g_signal_pending) {
    // The first request was never served: no event loop is running (a long
    // computation). A second one ends the process as the system's default
    // would.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_signal_pending = 1;
  g_termination_requested = 1;
  const int saved_errno = errno;
  const char byte = static_cast<char>(sig);
  if (write(g_signal_pipe[1], &byte, 1) < 0) g_signal_pending = 0;
  errno = saved_errno;
}

void CloseDialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog && dialog->isVisible()) dialog->reject();
  }
}

void CloseForms() {
  std::vector<Form*> forms = detail::LoadedForms();
  if (forms.empty()) {
    // No form yet: other windows close as their Close would.
    QApplication::closeAllWindows();
    return;
  }
  for (Form* form : forms) {
    // An earlier form's unload handler may have unloaded this one already.
    std::vector<Form*> still = detail::LoadedForms();
    if (std::find(still.begin(), still.end(), form) != still.end()) form->Close();
  }
}

void InstallSignalHandlers() {
  for (int sig : {SIGTERM, SIGINT}) {
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      // A shell that starts a background job ignores SIGINT for it: keep that.
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

// Whether an X server answers at `display`. The probe's connection stays open
// until Qt has made its own (ReleaseProbe): a virtual X server resets itself
// when its last client leaves and refuses whoever connects during the reset,
// so a probe that closed at once could make Qt's own connection fail.
::Display* g_probe = nullptr;
std::string g_probed_name;
bool g_probe_answered = false;

bool XServerAnswers(const char* display) {
  if (!g_probed_name.empty() && g_probed_name == display) return g_probe_answered;
  if (g_probe) XCloseDisplay(g_probe);
  g_probe = XOpenDisplay(display);
  g_probe_answered = g_probe != nullptr;
  g_probed_name = display;
  return g_probe_answered;
}

void ReleaseProbe() {
  if (g_probe) XCloseDisplay(g_probe);
  g_probe = nullptr;
}

// "offscreen", or "offscreen:" followed by the plugin's options.
bool AskedForOffscreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && std::strncmp(platform, "offscreen", 9) == 0 &&
         (platform[9] == '\0' || platform[9] == ':');
}

bool Named(const char* value) {
  return value && *value;
}

// The folders Qt looks in for a platform plugin, in its order: the one named
// for platform plugins, each plugin folder named, Qt's own, and the
// program's.
QStringList PlatformPluginFolders() {
  QStringList folders;
  const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!own.isEmpty()) folders << own;
  const QStringList named =
      qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
  for (const QString& folder : named) folders << folder + "/platforms";
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  folders << QFileInfo("/proc/self/exe").canonicalPath() + "/platforms";
  return folders;
}

// Whether a plugin that Qt would find names the platform `name` among its
// keys and loads. The keys are read from the file without loading it; only
// a match is loaded, and stays loaded for Qt to take.
bool PlatformLoads(const QString& name) {
  for (const QString& folder : PlatformPluginFolders()) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
      QPluginLoader loader(file.absoluteFilePath());
      const QJsonArray keys =
          loader.metaData().value("MetaData").toObject().value("Keys").toArray();
      for (const QJsonValue& key : keys) {
        if (key.toString().compare(name, Qt::CaseInsensitive) == 0 && loader.load()) return true;
      }
    }
  }
  return false;
}

// The platform Qt will take from QT_QPA_PLATFORM ("name", "name:options", or
// several such separated by ';', tried in turn), in lower case: the first
// that loads; empty when none does. Qt aborts the process in that case, so
// the caller must not start it.
std::string PlatformThatLoads(const char* platform) {
  const QStringList choices = QString::fromLocal8Bit(platform).split(';', Qt::SkipEmptyParts);
  for (const QString& choice : choices) {
    const QString name = choice.section(':', 0, 0).toLower();
    if (!name.isEmpty() && PlatformLoads(name)) return name.toStdString();
  }
  return "";
}

// Whether a Wayland compositor listens at `name`: a path, or a socket in
// XDG_RUNTIME_DIR, as the Wayland client library looks for it. Qt aborts
// the process when the compositor it is sent to is not there.
bool WaylandAnswers(const char* name) {
  std::string path = name;
  if (path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!Named(runtime)) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answers;
}

// Where the windows can go, worked out before Qt starts.
struct DisplayChoice {
  enum Kind {
    kShown,     // a display answers, or the caller chose a platform of its own
    kHeadless,  // the caller asked for the offscreen platform
    kNone,      // no display answers: `problem` says which were tried
  } kind = kNone;
  std::string problem;
  bool x11_instead = false;       // the Wayland display named is gone; X11 answers
  bool platform_missing = false;  // no platform named in QT_QPA_PLATFORM loads
};

DisplayChoice ChooseDisplay() {
  DisplayChoice c;
  if (AskedForOffscreen()) {
    c.kind = DisplayChoice::kHeadless;
    return c;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool chose = Named(platform);
  const std::string chosen = chose ? PlatformThatLoads(platform) : "";
  if (chose && chosen.empty()) {
    c.problem = "cannot load platform " + sh::ConsoleText(platform);
    c.platform_missing = true;
    return c;
  }
  const bool chose_x11 = chosen == "xcb";
  const bool chose_wayland = chosen.starts_with("wayland");
  // Another platform the caller chose (vnc, eglfs) is taken at its word.
  if (chose && !chose_x11 && !chose_wayland) {
    c.kind = DisplayChoice::kShown;
    return c;
  }
  auto x11_answers = [&] { return Named(x11) && XServerAnswers(x11); };
  const std::string x11_problem =
      Named(x11) ? "cannot open display " + sh::ConsoleText(x11) : "no display: DISPLAY is unset";
  if (chose_x11) {
    c.kind = x11_answers() ? DisplayChoice::kShown : DisplayChoice::kNone;
    c.problem = x11_problem;
    return c;
  }
  if (chose_wayland || Named(wayland)) {
    // The Wayland client library's default name when none is set.
    const char* name = Named(wayland) ? wayland : "wayland-0";
    if (WaylandAnswers(name)) {
      c.kind = DisplayChoice::kShown;
      return c;
    }
    c.problem = "cannot connect to Wayland display " + sh::ConsoleText(name);
    if (chose_wayland || !Named(x11)) return c;
    // A session's stale name (a Wayland login left behind over ssh, say):
    // the X display it also names may answer.
    if (x11_answers()) {
      c.kind = DisplayChoice::kShown;
      c.x11_instead = true;
    } else {
      c.problem += " nor open display " + sh::ConsoleText(x11);
    }
    return c;
  }
  if (!Named(x11)) {
    c.problem = "no display: DISPLAY and WAYLAND_DISPLAY are unset";
    return c;
  }
  c.kind = x11_answers() ? DisplayChoice::kShown : DisplayChoice::kNone;
  c.problem = x11_problem;
  return c;
}

}  // namespace

bool HasDisplay() {
  return ChooseDisplay().kind == DisplayChoice::kShown;
}

void Init(int& argc, char** argv) {
  if (QApplication::instance()) return;
  const DisplayChoice choice = ChooseDisplay();
  if (choice.x11_instead) setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Without a display, windows still exist (and tests can drive them) on
  // Qt's offscreen platform instead of aborting at start.
  if (choice.kind == DisplayChoice::kNone) {
    if (choice.platform_missing || Named(std::getenv("DISPLAY")) ||
        Named(std::getenv("WAYLAND_DISPLAY"))) {
      std::fprintf(stderr, "%s: the windows are not shown\n", choice.problem.c_str());
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  static QApplication* app = new QApplication(argc, argv);
  ReleaseProbe();
  // The program ends when no form is loaded (Run), not when Qt sees its last
  // window close: a dialog before the first form must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  const int signal_fd = detail::WatchTerminationSignals();
  if (signal_fd >= 0) {
    auto* notifier = new QSocketNotifier(signal_fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated,
                     [] { detail::ServeTerminationSignal(); });
  }
  (void)app;
}

bool InitShown(int& argc, char** argv, const char* program) {
  if (QApplication::instance()) return true;
  const DisplayChoice choice = ChooseDisplay();
  if (choice.kind == DisplayChoice::kNone) {
    std::fprintf(stderr, "%s: %s\n", program, choice.problem.c_str());
    return false;
  }
  Init(argc, argv);
  return true;
}

namespace detail {

int WatchTerminationSignals() {
  static const int read_end = [] {
    if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    InstallSignalHandlers();
    return g_signal_pipe[0];
  }();
  return read_end;
}

bool TerminationRequested() {
  return g_termination_requested != 0;
}

void ServeTerminationSignal() {
  char buffer[32];
  while (read(g_signal_pipe[0], buffer, sizeof buffer) > 0) {
  }
  g_signal_pending = 0;
  if (!QApplication::instance()) return;
  CloseDialogs();
  CloseHostWindows();
  CloseForms();
}

}  // namespace detail

}  // namespace pf
