/*
 * Runs a program on a private X server and waits for its window, its frames and its picture by
 * polling against deadlines. The server has to be started before anything else, since the other
 * steps use the client connection made then. Finding the window stores its id and starts the frame
 * count, on which the frame waits, resizing and moving depend. Waits for the program's own
 * progress also end when it exits, so a crash does not cost the full timeout.
 */
#include "XSession.h"

#include <utility>

XSession::~XSession() {
  // The program first: it must not see its server go away under it.
  app_.kill();
  // The connection closes while its server still runs, because Xlib ends the process when it finds
  // a connection broken.
  client_.reset();
  server_.stop();
}

void XSession::stopServer() {
  // Afterwards there is no client, so methods that go through it must not be called until start
  // succeeds again.
  client_.reset();
  server_.stop();
}

bool XSession::start(const std::vector<std::string>& serverArgs) {
  if (!server_.start(serverArgs)) return false;
  client_.emplace(server_.display());
  return client_->connected();
}

bool runXdotool(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, {{"DISPLAY", display}}) == 0;
}

bool movePointerOn(XClient& client, const std::string& display, int x, int y) {
  if (!runXdotool(display, {"mousemove", std::to_string(x), std::to_string(y)})) return false;
  const double deadline = now() + patienceSeconds;
  while (now() < deadline) {
    // xdotool's exit does not show that the pointer has arrived, so the server is asked. A failed
    // query is nullopt and equals no position.
    if (client.pointer() == std::make_pair(x, y)) return true;
    sleepFor(0.01);
  }
  return false;
}

bool XSession::xdotool(const std::vector<std::string>& args) { return runXdotool(display(), args); }

bool XSession::movePointer(int x, int y) { return movePointerOn(*client_, display(), x, y); }

bool XSession::launch(const std::string& binary, ChildProcess::EnvChanges env) {
  return launch(std::vector<std::string>{binary}, std::move(env));
}

bool XSession::launch(const std::vector<std::string>& argv, ChildProcess::EnvChanges env) {
  // Set last, so the session's display replaces a DISPLAY given by the caller.
  env["DISPLAY"] = display();
  return app_.start(argv, env);
}

XSession::WindowId XSession::waitForCreatedWindow(double seconds) {
  const double deadline = now() + seconds;
  while (now() < deadline && app_.alive()) {
    window_ = client_->findWindow(app_.pid());
    if (window_) {
      // The watch begins even if the window is not mapped yet, so its first frames are counted.
      client_->watchFrames(window_);
      return window_;
    }
    sleepFor(0.01);
  }
  return 0;
}

bool XSession::waitUntilViewable(double seconds) {
  const double deadline = now() + seconds;
  while (window_ && now() < deadline && app_.alive()) {
    const std::optional<XClient::Geometry> g = client_->geometry(window_);
    if (g && g->viewable) return true;
    // Under Wine the window first seen may be a helper window not named yet:
    // look again until the program's own is found.
    if (const WindowId again = client_->findWindow(app_.pid()); again && again != window_) {
      window_ = again;
      // The new watch starts again from 0, dropping frames counted for the earlier window.
      client_->watchFrames(window_);
    }
    sleepFor(0.01);
  }
  return false;
}

XSession::WindowId XSession::waitForWindow(double seconds) {
  const double deadline = now() + seconds;
  // Both waits share one deadline: if creation takes 3 of 10 seconds, 7 remain for the window to
  // become viewable.
  if (!waitForCreatedWindow(seconds) || !waitUntilViewable(deadline - now())) return 0;
  return window_;
}

Image XSession::waitForPicture(double seconds) {
  const double deadline = now() + seconds;
  // No count is ever -1, so the first round captures even at 0 frames.
  long seen = -1;
  while (now() < deadline && app_.alive()) {
    // A new capture only after a new frame, and one before any is counted.
    const long drawn = frames().count;
    if (drawn != seen) {
      seen = drawn;
      Image image = capture();
      if (image.anyNonBlack()) return image;
    }
    sleepFor(0.01);
  }
  return {};
}

bool XSession::waitForFrames(long n, double seconds) {
  // Counts from now: with 5 frames already drawn and n = 3, the target is 8.
  const long target = frames().count + n;
  const double deadline = now() + seconds;
  while (now() < deadline && app_.alive()) {
    if (frames().count >= target) return true;
    sleepFor(0.005);
  }
  return false;
}

bool XSession::waitForFrameOfSize(int width, int height, long within) {
  const long last = frames().count + within;
  const double deadline = now() + patienceSeconds;
  while (now() < deadline && app_.alive()) {
    const XClient::Frames f = frames();
    if (f.count > 0 && f.width == width && f.height == height) return true;
    // Tested after the size, so the last frame allowed can still match: at count 10 and within 2,
    // frame 12 may succeed. Only the newest frame's size is seen at each poll.
    if (f.count >= last) return false;
    sleepFor(0.005);
  }
  return false;
}

// Sends the command for the stored window, then polls its geometry until the predicate holds, as
// the change may come after xdotool has exited.
template <typename Reached>
bool XSession::changeWindow(const char* command, int a, int b, Reached reached) {
  if (!xdotool({command, std::to_string(window_), std::to_string(a), std::to_string(b)})) {
    return false;
  }
  const double deadline = now() + patienceSeconds;
  while (now() < deadline) {
    const std::optional<XClient::Geometry> g = client_->geometry(window_);
    if (g && reached(*g)) return true;
    sleepFor(0.01);
  }
  return false;
}

bool XSession::resize(int width, int height) {
  return changeWindow("windowsize", width, height, [&](const XClient::Geometry& g) {
    return g.width == width && g.height == height;
  });
}

bool XSession::moveWindow(int x, int y) {
  return changeWindow("windowmove", x, y,
                      [&](const XClient::Geometry& g) { return g.x == x && g.y == y; });
}
