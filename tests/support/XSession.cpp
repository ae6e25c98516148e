#include "XSession.h"

#include <chrono>
#include <thread>

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

XSession::~XSession() {
  // The program first: it must not see its server go away under it.
  app_.kill();
  client_.reset();
  server_.stop();
}

bool XSession::start() {
  if (!server_.start()) return false;
  client_.emplace(server_.display());
  return client_->connected();
}

bool XSession::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, {{"DISPLAY", display()}}) == 0;
}

bool XSession::movePointer(int x, int y) {
  if (!xdotool({"mousemove", std::to_string(x), std::to_string(y)})) return false;
  const double deadline = now() + 2;
  while (now() < deadline) {
    if (client_->pointer() == std::make_pair(x, y)) return true;
    sleepFor(0.01);
  }
  return false;
}

bool XSession::launch(const std::string& binary, ChildProcess::EnvChanges env) {
  env["DISPLAY"] = display();
  return app_.start({binary}, env);
}

XSession::WindowId XSession::waitForWindow(double seconds) {
  const double deadline = now() + seconds;
  while (now() < deadline && app_.alive()) {
    window_ = client_->findViewableWindow(app_.pid());
    if (window_) return window_;
    sleepFor(0.02);
  }
  return 0;
}

Image XSession::waitForPicture(double seconds) {
  const double deadline = now() + seconds;
  while (now() < deadline && app_.alive()) {
    Image image = capture();
    if (image.anyNonBlack()) return image;
    sleepFor(0.02);
  }
  return {};
}

template <typename Reached>
bool XSession::changeWindow(const char* command, int a, int b, Reached reached) {
  if (!xdotool({command, std::to_string(window_), std::to_string(a), std::to_string(b)})) {
    return false;
  }
  const double deadline = now() + 2;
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
