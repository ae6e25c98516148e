#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "XClient.h"
#include "XvfbServer.h"

// A private Xvfb with the test's own connection to it, one program run on
// it, and input sent through xdotool as a user's would arrive.
class XSession {
 public:
  using WindowId = XClient::WindowId;

  XSession() = default;
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts the server and connects to it.
  bool start();
  const std::string& display() const { return server_.display(); }
  XClient& x() { return *client_; }

  // Runs xdotool with these arguments on the session's display; true when
  // it exits with 0.
  bool xdotool(const std::vector<std::string>& args);
  // Moves the pointer to (x, y) on the screen and waits until the server
  // has it there.
  bool movePointer(int x, int y);

  // Starts the program with DISPLAY set to the session's display.
  bool launch(const std::string& binary, ChildProcess::EnvChanges env = {});
  ChildProcess& app() { return app_; }

  // Waits for the program's viewable window; 0 on timeout or if it ended.
  WindowId waitForWindow(double seconds);
  WindowId window() const { return window_; }
  // The program's window, read now.
  Image capture() { return client_->capture(window_); }
  // Captures until a pixel is not black; empty on timeout.
  Image waitForPicture(double seconds);
  // Resizes the window through xdotool and waits until the server reports
  // the new size.
  bool resize(int width, int height);
  // Moves the window's top-left corner to (x, y) on the screen and waits
  // until the server reports it there.
  bool moveWindow(int x, int y);

 private:
  // Runs `xdotool command WINDOW a b` and waits until `reached` holds for
  // the window's geometry.
  template <typename Reached>
  bool changeWindow(const char* command, int a, int b, Reached reached);

  XvfbServer server_;
  std::optional<XClient> client_;
  ChildProcess app_;
  WindowId window_ = 0;
};

// Seconds since an arbitrary fixed point, for deadlines and settling.
double now();
void sleepFor(double seconds);
