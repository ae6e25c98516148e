#include "XvfbServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Clock.h"

XvfbServer::XvfbServer() = default;

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(const std::vector<std::string>& extraArgs) {
  // Started as every private server here is: the script has the arguments.
  std::vector<std::string> args{SWARM_XVFB_SERVER};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The server goes with the test binary, even when that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    if (fds[1] != 3) {
      dup2(fds[1], 3);
      close(fds[1]);
    }
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    stop();
    return false;
  }
  display_ = ":" + number;
  return true;
}

void XvfbServer::stop() {
  if (pid_ > 0) {
    // Xvfb ends on SIGTERM at its next wake-up; one that takes the signal just
    // before it goes to sleep sleeps on while no client is left to wake it
    // (seen under load). SIGKILL after a few seconds ends that one.
    kill(pid_, SIGTERM);
    int status = 0;
    for (const double deadline = now() + 5; waitpid(pid_, &status, WNOHANG) == 0;) {
      if (now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      sleepFor(0.01);
    }
  }
  pid_ = -1;
  display_.clear();
}

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(server_.start()) << "could not start Xvfb";
    setenv("DISPLAY", server_.display().c_str(), 1);
  }
  void TearDown() override { server_.stop(); }

 private:
  XvfbServer server_;
};

testing::Environment* makeXvfbEnvironment() { return new XvfbEnvironment; }
