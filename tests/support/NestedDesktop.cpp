#include "NestedDesktop.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Clock.h"
#include "XSession.h"

namespace {

// The first executable named `name` on PATH, or "".
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t begin = 0; begin <= dirs.size();) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(begin, end - begin)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    begin = end + 1;
  }
  return "";
}

void stop(ChildProcess& child) {
  if (!child.running()) return;
  child.signal(SIGTERM);
  if (!child.wait(5)) child.kill();
}

}  // namespace

NestedDesktop::~NestedDesktop() {
  app_.kill();
  background_.kill();
  stop(compositorProcess_);
  bus_.kill();
  x_.reset();
  server_.stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

ChildProcess::EnvChanges NestedDesktop::clientEnv() const {
  return {{"DISPLAY", server_.display()},
          {"WAYLAND_DISPLAY", socket_},
          {"XDG_RUNTIME_DIR", dir_},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_ + "/bus"}};
}

testing::AssertionResult NestedDesktop::start(bool) {
  if (!server_.start()) return testing::AssertionFailure() << "Xvfb did not start";
  x_.emplace(server_.display());
  if (!x_->connected()) return testing::AssertionFailure() << "no connection to Xvfb";
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/swarm-desktop-XXXXXX";
  if (!mkdtemp(dir.data())) return testing::AssertionFailure() << "no private directory";
  dir_ = dir;

  // The session bus, that both compositors expect.
  const std::string bus = dir_ + "/bus";
  if (!bus_.start(
          {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus})) {
    return testing::AssertionFailure() << "dbus-daemon did not start";
  }
  for (const double deadline = now() + 10; !std::filesystem::exists(bus); sleepFor(0.01)) {
    if (now() > deadline || !bus_.alive()) {
      return testing::AssertionFailure() << "no session bus: " << bus_.err();
    }
  }

  ChildProcess::EnvChanges env = clientEnv();
  env["WAYLAND_DISPLAY"] = std::nullopt;
  env["HOME"] = dir_;
  std::vector<std::string> argv;
  std::vector<std::string> titles;
  std::error_code ec;
  const std::string width = std::to_string(outputWidth), height = std::to_string(outputHeight);
  if (compositor_ == Compositor::Kwin) {
    // A plain copy, without the file capability that this kind of machine
    // refuses to execute; under its own name, which its platform plugin
    // checks.
    const std::string kwin = onPath("kwin_wayland");
    std::filesystem::create_directory(dir_ + "/bin", ec);
    if (kwin.empty() || !std::filesystem::copy_file(kwin, dir_ + "/bin/kwin_wayland", ec)) {
      return testing::AssertionFailure() << "could not copy kwin_wayland";
    }
    argv = {dir_ + "/bin/kwin_wayland", "--socket", socket_, "--width", width, "--height", height,
            "--no-lockscreen"};
    env["KWIN_COMPOSE"] = "Q";  // QPainter: Xvfb has no GL for its OpenGL compositing
    // kwin 5 names its socket in the title, kwin 6 does not.
    titles = {"KDE Wayland Compositor (" + socket_ + ") - Press right control key to grab input",
              "KDE Wayland Compositor - Press right control key to grab input"};
  } else {
    argv = {"mutter", "--nested", "--wayland", "--no-x11", "--wayland-display=" + socket_};
    env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = width + "x" + height;
    env["GSETTINGS_BACKEND"] = "keyfile";
    titles = {"mutter"};
    // No window animations: a window fading in shows colours of neither
    // the desktop nor the program.
    const std::string settings = dir_ + "/.config/glib-2.0/settings";
    std::filesystem::create_directories(settings, ec);
    std::ofstream(settings + "/keyfile") << "[org/gnome/desktop/interface]\n"
                                            "enable-animations=false\n";
  }
  if (!compositorProcess_.start(argv, env)) {
    return testing::AssertionFailure() << argv[0] << " did not start";
  }
  // Ready once its socket and its X window (known by its title alone) are there, with a desktop
  // drawn in it: swaybg's background, or mutter's backdrop (never black).
  bool ready = false;
  for (const double deadline = now() + 60; !ready && now() < deadline && compositorProcess_.alive();
       sleepFor(0.05)) {
    if (!std::filesystem::exists(dir_ + "/" + socket_)) continue;
    for (const std::string& title : titles) {
      if (!window_) window_ = x_->findWindowWith("_NET_WM_NAME", title);
    }
    if (!window_) continue;
    if (compositor_ == Compositor::Kwin && !background_.running() &&
        !background_.start({"swaybg", "-c", "#ff8000", "-m", "solid_color"}, clientEnv())) {
      return testing::AssertionFailure() << "swaybg did not start";
    }
    const Image image = capture();
    if (image.empty()) continue;
    const Rgb corner = image.at(image.width - 1, image.height - 1);
    ready = compositor_ == Compositor::Kwin ? corner == kwinBackground : !corner.black();
  }
  if (!ready) return testing::AssertionFailure() << argv[0] << " showed no desktop:\n" << log();
  if (!movePointer(outputWidth - 1, outputHeight - 1)) {
    return testing::AssertionFailure() << "the pointer did not move";
  }
  // Nested mutter passes the pointer's motion on to its clients only once
  // it has seen a button: a click on the empty desktop.
  if (compositor_ == Compositor::Mutter && !xdotool({"click", "1"})) {
    return testing::AssertionFailure() << "xdotool click";
  }
  return testing::AssertionSuccess();
}

bool NestedDesktop::launch(const std::string& binary, ChildProcess::EnvChanges env) {
  for (const auto& [name, value] : clientEnv()) env[name] = value;
  return app_.start({binary}, env);
}

Image NestedDesktop::capture() { return x_->capture(window_); }

bool NestedDesktop::xdotool(const std::vector<std::string>& args) {
  return runXdotool(server_.display(), args);
}

bool NestedDesktop::movePointer(int x, int y) {
  const std::optional<XClient::Geometry> g = x_->geometry(window_);
  return g && movePointerOn(*x_, server_.display(), g->x + x, g->y + y);
}

bool NestedDesktop::pressEscape() { return xdotool({"key", "Escape"}); }

bool NestedDesktop::requestClose() { return xdotool({"key", "alt+F4"}); }

bool NestedDesktop::hide(Hiding how) { return how == Hiding::Minimised && app_.signal(SIGUSR1); }
