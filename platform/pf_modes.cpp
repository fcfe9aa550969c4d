// The display modes that the display server offers, for the library's mode
// lister (ZVEnumDisplayMode). On X11 they come from XRandR; on any other
// platform, or when the X server lists none, from Qt's screens.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>

#include "pf_zelv.h"

// Xlib's macros (Bool, Status, None) clash with Qt's headers: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "pf_x11_connection.h"
#include "pf_x11_errors.h"

namespace pf {
namespace {

// Rates are kept to the hundredth of a hertz: finer digits only tell apart
// modes that nobody could tell apart on the screen.
double RoundRate(double hz) {
  return hz > 0 ? std::nearbyint(hz * 100.0) / 100.0 : 0.0;
}

double RefreshRate(const XRRModeInfo& mode) {
  if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) return 0.0;
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2.0;
  if (mode.modeFlags & RR_Interlace) lines /= 2.0;
  return RoundRate(static_cast<double>(mode.dotClock) / (mode.hTotal * lines));
}

// Largest first; then each width, height and rate once.
void SortAndMerge(std::vector<DisplayModeInfo>& modes) {
  auto key = [](const DisplayModeInfo& m) { return std::tuple(m.width, m.height, m.refresh_hz); };
  std::sort(modes.begin(), modes.end(),
            [&](const DisplayModeInfo& a, const DisplayModeInfo& b) { return key(a) > key(b); });
  modes.erase(std::unique(modes.begin(), modes.end(),
                          [&](const DisplayModeInfo& a, const DisplayModeInfo& b) {
                            return key(a) == key(b);
                          }),
              modes.end());
}

// A private connection for the length of one query, so that nothing of it
// outlives the call and Qt's own connection never sees our errors.
class QueryConnection {
 public:
  // An X error on it marks the query as failed instead of ending the process.
  explicit QueryConnection(const char* name) : display_(XOpenDisplay(name)) {
    if (display_) trap_.emplace(display_);
  }
  ~QueryConnection() {
    if (!display_) return;
    XSync(display_, False);
    trap_.reset();
    XCloseDisplay(display_);
  }
  QueryConnection(const QueryConnection&) = delete;
  QueryConnection& operator=(const QueryConnection&) = delete;

  Display* get() const { return display_; }
  // Makes every error of the requests sent so far known.
  bool Failed() const {
    XSync(display_, False);
    return XErrorTrap::Noted(display_);
  }

 private:
  Display* display_;
  std::optional<XErrorTrap> trap_;
};

struct ResourcesDeleter {
  void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputDeleter {
  void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};

// The X display that Qt talks to, or nullptr for the DISPLAY variable.
const char* QtDisplayName() {
  Display* qt = QtXDisplay();
  return qt ? XDisplayString(qt) : nullptr;
}

// The modes of every connected output of the default screen, as XRandR
// 1.2 and later reports them. A request that fails ends the query and
// keeps what was found before it.
std::vector<DisplayModeInfo> XRandRModes() {
  std::vector<DisplayModeInfo> modes;
  QueryConnection connection(QtDisplayName());
  Display* display = connection.get();
  if (!display) return modes;

  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!ServerHasExtension(display, "RANDR") ||
      !XRRQueryExtension(display, &event_base, &error_base) ||
      !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 2) || major < 1)
    return modes;

  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int depth = DefaultDepth(display, screen);
  // The current resources need no probing of the monitors, which can take
  // seconds; the server has probed them when they were plugged in.
  const bool has_current = major > 1 || minor >= 3;
  std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(
      has_current ? XRRGetScreenResourcesCurrent(display, root)
                  : XRRGetScreenResources(display, root));
  if (!resources || connection.Failed()) return modes;

  for (int o = 0; o < resources->noutput; ++o) {
    std::unique_ptr<XRROutputInfo, OutputDeleter> output(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[o]));
    if (!output || connection.Failed()) break;
    if (output->connection != RR_Connected) continue;
    for (int i = 0; i < output->nmode; ++i) {
      for (int m = 0; m < resources->nmode; ++m) {
        const XRRModeInfo& info = resources->modes[m];
        if (info.id != output->modes[i]) continue;
        modes.push_back({static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), depth,
                         RefreshRate(info)});
        break;
      }
    }
  }
  return modes;
}

std::vector<DisplayModeInfo> ScreenModes() {
  std::vector<DisplayModeInfo> modes;
  if (!qGuiApp) return modes;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // Qt measures screens in scaled pixels; the mode is in the device's own.
    const QSize size = screen->size();
    const double ratio = screen->devicePixelRatio();
    const auto width = static_cast<int32_t>(std::lround(size.width() * ratio));
    const auto height = static_cast<int32_t>(std::lround(size.height() * ratio));
    if (width <= 0 || height <= 0) continue;
    modes.push_back({width, height, screen->depth(), RoundRate(screen->refreshRate())});
  }
  return modes;
}

bool OnX11() {
  if (qGuiApp) return QGuiApplication::platformName() == QLatin1String("xcb");
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace

std::vector<DisplayModeInfo> ListDisplayModes(Handle window) {
  // Every screen's modes are listed, so the window does not narrow the list.
  (void)window;
  std::vector<DisplayModeInfo> modes;
  if (OnX11()) modes = XRandRModes();
  if (modes.empty()) modes = ScreenModes();
  SortAndMerge(modes);
  return modes;
}

}  // namespace pf
