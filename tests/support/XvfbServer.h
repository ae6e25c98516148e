#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A private Xvfb server on a display number it picks itself, stopped when
// the object goes, started by scripts/xvfb-server.sh as the scripts and the
// page's tests start theirs: screen 1280 x 1024 at 24 bits (the depth that
// has GLX with multisampling).
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server and waits until it accepts clients; false on failure.
  // `extraArgs` go on its command line, e.g. {"-extension", "GLX"}.
  bool start(const std::vector<std::string>& extraArgs = {});
  void stop();
  // ":N", or empty before start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

namespace testing {
class Environment;
}

// Starts one server for a whole test binary and points DISPLAY at it.
// Register with testing::AddGlobalTestEnvironment.
testing::Environment* makeXvfbEnvironment();
