#pragma once

#include <string>

#include "ChildProcess.h"
#include "XClient.h"

// weston running nested in an X server as one X window (its X11 backend,
// pixman renderer), with a seat, so pointer and keys sent to that X window
// reach its Wayland clients. It gets a private XDG_RUNTIME_DIR of mode 0700
// holding its socket and its configuration: no panel, no animations, no
// idle lock unless asked for, and a plain background of `background` so
// that a capture tells the desktop from a client. Stopped, and its directory removed, when
// the object goes.
class WestonServer {
 public:
  // The desktop's colour in captures.
  static constexpr Rgb background{32, 48, 64};

  WestonServer() = default;
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  // Starts weston on the X display `xDisplay` with an output of `width` x
  // `height` screen units at `scale` pixels per unit, and waits until its
  // socket exists and its X window, read through `x`, shows the desktop,
  // for at most the tests' patience; false on failure (see log()).
  bool start(const std::string& xDisplay, XClient& x, int scale, int width, int height);
  // Before start: the screen locks after `seconds` without input, its
  // output faded to black (0: never, the default).
  void lockWhenIdle(int seconds) { lockAfterSeconds_ = seconds; }
  // SIGTERM, then waits for it to end.
  void stop();
  // SIGKILL: the compositor goes away under its clients at once.
  void kill();
  bool running() { return process_.alive(); }

  // The socket's name (for WAYLAND_DISPLAY) and its directory (for XDG_RUNTIME_DIR).
  const std::string& socketName() const { return socketName_; }
  const std::string& runtimeDir() const { return runtimeDir_; }
  // weston's X window, whose pixels are what it composites.
  XClient::WindowId window() const { return window_; }
  int scale() const { return scale_; }

  // What weston wrote: its log, for failure messages.
  std::string log() const { return process_.err() + process_.out(); }

 private:
  // weston's viewable X window on `xDisplay`, or 0.
  static XClient::WindowId findWindow(const std::string& xDisplay);
  void removeRuntimeDir();

  ChildProcess process_;
  std::string runtimeDir_;
  std::string socketName_;
  XClient::WindowId window_ = 0;
  int scale_ = 1;
  int lockAfterSeconds_ = 0;
};
