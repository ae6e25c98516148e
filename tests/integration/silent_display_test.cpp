// A display that takes the connection and never answers: a stopped X
// server, a remote display over a dead link (a listener of the test's own
// on TCP), a compositor that hangs (a Wayland socket of the test's own).
// The program must not wait for it for ever.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SwarmRun.h"
#include "Troubleshooting.h"

namespace {
// A socket that takes connections and never says a word: on TCP at the X
// port of display `number` (6000 + number) on 127.0.0.1, or at a path.
class SilentListener {
 public:
  ~SilentListener() {
    for (int fd : accepted_) close(fd);
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }

  // The first free X display number on TCP from 1000 on; -1 when none is.
  int listenAsXDisplay() {
    for (int number = 1000; number < 1100; ++number) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd, 8) == 0) {
        fd_ = fd;
        return number;
      }
      close(fd);
    }
    return -1;
  }

  bool listenAt(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    path_ = path;
    return listen(fd_, 8) == 0;
  }

  // Waits until someone has connected; false after `seconds`.
  bool waitForConnection(double seconds) {
    for (const double deadline = now() + seconds; now() < deadline; sleepFor(0.01)) {
      const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        accepted_.push_back(fd);
        return true;
      }
    }
    return false;
  }

  // Whether every connection taken so far has been closed by its client.
  bool allClosed() {
    while (waitForConnection(0.05)) {
    }
    // What the client said first is read past; its end is the end of file.
    for (int fd : accepted_) {
      char said[4096];
      ssize_t got;
      while ((got = recv(fd, said, sizeof said, MSG_DONTWAIT)) > 0) {
      }
      if (got != 0) return false;
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::string path_;
  std::vector<int> accepted_;
};

struct SilentCase {
  const char* name;
  enum class Kind { StoppedXServer, XOverTcp, Wayland } kind;
  bool stopMeanwhile;  // SIGTERM once the program waits for the answer
};
void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentDisplay : public testing::TestWithParam<SilentCase> {};
}  // namespace

// One line that says which display did not answer, within the bound or
// before the stop request, then the failed start's line and status 1;
// nothing left connected to the display afterwards.
TEST_P(SilentDisplay, EndsTheStartWithOneLineAndStatusOne) {
  using Kind = SilentCase::Kind;
  const SilentCase& c = GetParam();
  XvfbServer server;
  SilentListener listener;
  ChildProcess::EnvChanges env{{"WAYLAND_DISPLAY", std::nullopt}};
  std::string line;
  char runtimeDir[] = "/tmp/swarm-silent-XXXXXX";
  switch (c.kind) {
    case Kind::StoppedXServer:
      ASSERT_TRUE(server.start());
      server.pause();
      env["DISPLAY"] = server.display();
      line = "X11: no answer from the display " + server.display();
      break;
    case Kind::XOverTcp: {
      const int number = listener.listenAsXDisplay();
      ASSERT_GE(number, 0) << "no free TCP port for a display";
      env["DISPLAY"] = "127.0.0.1:" + std::to_string(number);
      line = "X11: no answer from the display " + *env["DISPLAY"];
      break;
    }
    case Kind::Wayland:
      ASSERT_TRUE(mkdtemp(runtimeDir));
      ASSERT_TRUE(listener.listenAt(std::string(runtimeDir) + "/silent-0"));
      env["XDG_RUNTIME_DIR"] = runtimeDir;
      env["WAYLAND_DISPLAY"] = "silent-0";
      env["DISPLAY"] = std::nullopt;
      line = "Wayland: no answer from the compositor silent-0";
      break;
  }
  ChildProcess app;
  ASSERT_TRUE(app.start(swarmCommand(), env));
  if (c.stopMeanwhile) {
    ASSERT_TRUE(listener.waitForConnection(patienceSeconds)) << "the program never connected";
    ASSERT_TRUE(app.signal(SIGTERM));
  }
  const std::optional<int> status = app.wait(patienceSeconds);
  if (c.kind == Kind::Wayland) rmdir(runtimeDir);
  ASSERT_TRUE(status) << "still waiting for the display";
  EXPECT_EQ(exitCode(*status), 1) << describeStatus(*status);
  EXPECT_EQ(app.out(), "");
  EXPECT_EQ(app.err(), "[ error ] ofAppGLFWWindow: " + line +
                           (c.stopMeanwhile ? " before the stop request" : " within 5 s") +
                           "\n[ error ] ofAppGLFWWindow: couldn't init GLFW\n");
  EXPECT_TRUE(listedInTroubleshooting(app.err()));
  if (c.kind != Kind::StoppedXServer) {
    EXPECT_TRUE(listener.allClosed()) << "a connection to the display was left open";
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, SilentDisplay,
    testing::Values(SilentCase{"StoppedXServer", SilentCase::Kind::StoppedXServer, false},
                    SilentCase{"XOverTcp", SilentCase::Kind::XOverTcp, false},
                    SilentCase{"XOverTcpStoppedMeanwhile", SilentCase::Kind::XOverTcp, true},
                    SilentCase{"Wayland", SilentCase::Kind::Wayland, false},
                    SilentCase{"WaylandStoppedMeanwhile", SilentCase::Kind::Wayland, true}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });
