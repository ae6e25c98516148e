#include "WaylandSession.h"

#include "XSession.h"

WaylandSession::~WaylandSession() {
  // The program first, so it does not see its compositor go; then weston,
  // which must not see its X server go.
  app_.kill();
  compositor_.stop();
  client_.reset();
  server_.stop();
}

testing::AssertionResult WaylandSession::start(int scale, int lockAfterSeconds) {
  if (!server_.start()) return testing::AssertionFailure() << "Xvfb did not start";
  client_.emplace(server_.display());
  if (!client_->connected()) return testing::AssertionFailure() << "no connection to Xvfb";
  compositor_.lockWhenIdle(lockAfterSeconds);
  if (!compositor_.start(display(), *client_, scale, outputWidth / scale, outputHeight / scale)) {
    return testing::AssertionFailure() << "weston did not start:\n" << compositor_.log();
  }
  // weston places a new window at random where it fits wholly, so the
  // window never reaches the output's last column and row. Moved there at
  // once after start-up, the pointer was seen lost by weston, which then
  // drew its cursor at the origin and passed no motion on, until the
  // pointer left its window and came back. So the move counts once weston
  // draws its cursor there (the tip's pixels lie within a few of the
  // pointer), and the pointer goes out and in again until it does.
  const int x = outputWidth - 1, y = outputHeight - 1;
  const auto cursorShown = [&](const Image& image) {
    if (image.empty()) return false;
    for (int cy = y - 7; cy <= y; ++cy) {
      for (int cx = x - 7; cx <= x; ++cx) {
        if (image.at(cx, cy) != WestonServer::background) return true;
      }
    }
    return false;
  };
  const double deadline = now() + 10;
  while (now() < deadline) {
    if (!movePointer(outputWidth + 20, outputHeight + 20) || !movePointer(x, y)) {
      return testing::AssertionFailure() << "the pointer did not move";
    }
    const double retry = now() + 1;
    while (now() < retry) {
      if (cursorShown(capture())) return testing::AssertionSuccess();
      sleepFor(0.02);
    }
  }
  return testing::AssertionFailure() << "weston showed no cursor where the pointer rests";
}

bool WaylandSession::xdotool(const std::vector<std::string>& args) {
  return runXdotool(display(), args);
}

bool WaylandSession::movePointer(int x, int y) {
  const std::optional<XClient::Geometry> g = client_->geometry(compositor_.window());
  return g && movePointerOn(*client_, display(), g->x + x, g->y + y);
}

bool WaylandSession::click(int button) { return xdotool({"click", std::to_string(button)}); }

bool WaylandSession::launch(const std::string& binary, ChildProcess::EnvChanges env) {
  env["DISPLAY"] = display();
  env["WAYLAND_DISPLAY"] = compositor_.socketName();
  env["XDG_RUNTIME_DIR"] = compositor_.runtimeDir();
  return app_.start({binary}, env);
}
