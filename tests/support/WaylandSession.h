#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "WestonServer.h"
#include "XClient.h"
#include "XvfbServer.h"

// A Wayland desktop for one test: a private Xvfb, weston nested in it, and
// one program run on weston with WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
// DISPLAY all set, as in a GNOME or KDE session. Input goes through
// xdotool to weston's X window, which passes it on to its clients; captures
// read what weston composites.
class WaylandSession {
 public:
  // weston's output in pixels whatever the scale: room for a 1024 x 768
  // drawing area and its decorations at scale 1, and for its 512 x 384
  // screen units at scale 2; the X screen around it is 1280 x 1024.
  static constexpr int outputWidth = 1200;
  static constexpr int outputHeight = 900;

  WaylandSession() = default;
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // Starts Xvfb and weston at `scale` (1 or 2), and rests the pointer on
  // the output's bottom-right pixel, where no client window is placed.
  // With `lockAfterSeconds`, weston locks the screen after that long
  // without input.
  testing::AssertionResult start(int scale, int lockAfterSeconds = 0);
  const std::string& display() const { return server_.display(); }
  XClient& x() { return *client_; }
  WestonServer& compositor() { return compositor_; }

  // Runs xdotool with these arguments on the session's X display; true on exit 0.
  bool xdotool(const std::vector<std::string>& args);
  // Moves the pointer to (x, y) of weston's window (pixels) and waits until
  // the X server has it there.
  bool movePointer(int x, int y);
  // A press and release of `button` where the pointer is.
  bool click(int button = 1);

  // Starts the program as a Wayland client of the session's weston.
  bool launch(const std::string& binary, ChildProcess::EnvChanges env = {});
  ChildProcess& app() { return app_; }

  // What weston shows now, its whole output; empty when it cannot be read.
  Image capture() { return client_->capture(compositor_.window()); }

 private:
  XvfbServer server_;
  std::optional<XClient> client_;
  WestonServer compositor_;
  ChildProcess app_;
};
