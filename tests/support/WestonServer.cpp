/*
 * Runs one weston process out of a fresh temporary directory that holds its configuration and
 * socket. start() creates the directory, writes the configuration, launches weston and polls until
 * its window shows the background colour. After a failed start the process and directory may
 * remain until stop(), which the destructor also calls.
 */
#include "WestonServer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Clock.h"
#include "XSession.h"

namespace {

// The desktop shell without its panel or animations, on a plain
// background; its lock screen only with an idle timeout.
bool writeConfig(const std::string& path, int lockAfterSeconds) {
  // The idle time is written before std::hex switches the stream, so it stays decimal. The
  // background 32, 48, 64 comes out as 0xff203040.
  std::ofstream f(path);
  f << "[core]\n"
       "idle-time="
    << lockAfterSeconds
    << "\n"
       "[shell]\n"
       "panel-position=none\n"
       "locking="
    << (lockAfterSeconds > 0 ? "true" : "false")
    << "\n"
       "animation=none\n"
       "close-animation=none\n"
       "startup-animation=none\n"
       "focus-animation=none\n"
       "background-color=0xff"
    << std::hex
    << (WestonServer::background.r << 16 | WestonServer::background.g << 8 |
        WestonServer::background.b)
    << "\n";
  return static_cast<bool>(f.flush());
}

}  // namespace

WestonServer::~WestonServer() { stop(); }

XClient::WindowId WestonServer::findWindow(const std::string& xDisplay) {
  ChildProcess search;
  if (!search.start({"xdotool", "search", "--onlyvisible", "--class", "Weston Compositor"},
                    {{"DISPLAY", xDisplay}}) ||
      !search.wait(5)) {
    return 0;
  }
  // Takes the first id that xdotool prints; with no output strtoul gives 0, meaning no window yet.
  return std::strtoul(search.out().c_str(), nullptr, 10);
}

bool WestonServer::start(const std::string& xDisplay, XClient& x, int scale, int width,
                         int height) {
  if (process_.running()) return false;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/swarm-weston-XXXXXX";
  // mkdtemp fills in the X's in place, so dir holds the real name afterwards. runtimeDir_ is set
  // only once that worked, so removal touches just a directory created here.
  if (!mkdtemp(dir.data())) return false;  // mode 0700
  runtimeDir_ = dir;
  socketName_ = "swarm-wayland";
  scale_ = scale;
  const std::string config = dir + "/weston.ini";
  if (!writeConfig(config, lockAfterSeconds_)) return false;
  const bool started = process_.start(
      {"weston", "--backend=x11-backend.so", "--use-pixman", "--scale=" + std::to_string(scale),
       "--width=" + std::to_string(width), "--height=" + std::to_string(height),
       "--socket=" + socketName_, "--idle-time=" + std::to_string(lockAfterSeconds_),
       "--config=" + config},
      {{"DISPLAY", xDisplay}, {"XDG_RUNTIME_DIR", dir}, {"WAYLAND_DISPLAY", std::nullopt}});
  if (!started) return false;

  // Ready once the socket is there and the desktop shell has painted the
  // background into weston's X window: clients then find a shell.
  const std::string socket = dir + "/" + socketName_;
  const double deadline = now() + patienceSeconds;
  // Ends early if weston exits, rather than waiting out the deadline.
  while (now() < deadline && process_.alive()) {
    if (!window_ && std::filesystem::exists(socket)) window_ = findWindow(xDisplay);
    if (window_) {
      const Image image = x.capture(window_);
      // The image is empty while the window cannot be read, so that is checked before the corner
      // pixel.
      if (!image.empty() && image.at(image.width - 1, image.height - 1) == background) return true;
    }
    sleepFor(0.02);
  }
  return false;
}

void WestonServer::stop() {
  if (process_.running()) {
    process_.signal(SIGTERM);
    if (!process_.wait(5)) process_.kill();
  }
  // Cleared so that a later start() searches for the new window. The directory goes last, once
  // weston no longer uses it.
  window_ = 0;
  removeRuntimeDir();
}

// Leaves the directory and window_ as they are; stop() clears them.
void WestonServer::kill() { process_.kill(); }

void WestonServer::removeRuntimeDir() {
  if (runtimeDir_.empty()) return;
  // With an error code remove_all reports failures without throwing, which matters as the
  // destructor comes through here.
  std::error_code ec;
  std::filesystem::remove_all(runtimeDir_, ec);
  runtimeDir_.clear();
}
