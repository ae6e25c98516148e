#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Clock.h"
#include "XClient.h"
#include "XvfbServer.h"

// The one limit for every wait on a real window: waits end as soon as what
// they wait for happens, or after a count of frames drawn, so this only
// matters when a program stops drawing. Generous, since a busy machine or a
// sanitizer build may draw one frame in several seconds.
constexpr double patienceSeconds = 120;

// Runs xdotool with these arguments on `display`; true when it exits with 0.
bool runXdotool(const std::string& display, const std::vector<std::string>& args);
// Moves the pointer to (x, y) on the screen of `display` through xdotool and
// waits until `client`, connected there, sees it there.
bool movePointerOn(XClient& client, const std::string& display, int x, int y);

// A private Xvfb with the test's own connection to it, one program run on
// it, and input sent through xdotool as a user's would arrive.
class XSession {
 public:
  using WindowId = XClient::WindowId;

  XSession() = default;
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts the server (with `serverArgs` on its command line) and connects
  // to it.
  bool start(const std::vector<std::string>& serverArgs = {});
  const std::string& display() const { return server_.display(); }
  XClient& x() { return *client_; }

  // Runs xdotool with these arguments on the session's display; true when
  // it exits with 0.
  bool xdotool(const std::vector<std::string>& args);
  // Moves the pointer to (x, y) on the screen and waits until the server
  // has it there.
  bool movePointer(int x, int y);

  // Closes the test's own connection and stops the server under the
  // program, as a display that goes away would.
  void stopServer();

  // Starts the program with DISPLAY set to the session's display.
  bool launch(const std::string& binary, ChildProcess::EnvChanges env = {});
  // The same with a whole command line, e.g. a loader and the program.
  bool launch(const std::vector<std::string>& argv, ChildProcess::EnvChanges env = {});
  ChildProcess& app() { return app_; }

  // Waits for the program's window, mapped or not, and counts its frames
  // from then on; 0 on timeout or if the program ended.
  WindowId waitForCreatedWindow(double seconds = patienceSeconds);
  // Waits until the window found is viewable.
  bool waitUntilViewable(double seconds = patienceSeconds);
  // Both: the program's viewable window; 0 on timeout or if it ended.
  WindowId waitForWindow(double seconds = patienceSeconds);
  WindowId window() const { return window_; }
  // The program's window, read now.
  Image capture() { return client_->capture(window_); }
  // Captures until a pixel is not black; empty on timeout.
  Image waitForPicture(double seconds = patienceSeconds);

  // Frames drawn into the window since it was found, and the last one's size.
  XClient::Frames frames() { return client_->frames(); }
  // Waits until `n` more frames have been drawn; false if the program ended
  // or stopped drawing for `seconds`.
  bool waitForFrames(long n, double seconds = patienceSeconds);
  // Waits until a frame of width x height is drawn, within `frames` frames.
  bool waitForFrameOfSize(int width, int height, long frames = 20);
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
