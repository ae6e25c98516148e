#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// A program run as a child process with its standard output and standard
// error each captured in an anonymous temporary file. The child is killed
// with SIGKILL when the parent dies, and by the destructor if it still runs.
// On Windows (ChildProcessWindows.cpp) pid() is the process handle, the
// status is the exit code, and signal() is not available.
class ChildProcess {
 public:
  // Environment changes for the child: a value sets the variable, nullopt
  // removes it; everything else is inherited.
  using EnvChanges = std::map<std::string, std::optional<std::string>>;

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up in PATH when it has no slash); false on failure.
  bool start(const std::vector<std::string>& argv, const EnvChanges& env = {});
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !status_; }

  // Sends a signal to the child; false once it has been reaped.
  bool signal(int sig);
  // Waits until the child ends or `seconds` pass; its waitpid status if it ended.
  std::optional<int> wait(double seconds);
  // True while the child has not ended (reaps it if it has).
  bool alive();
  // SIGKILL and reap, if it still runs.
  void kill();

  // What the child wrote so far.
  std::string out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int outFd_ = -1;
  int errFd_ = -1;
};

// Runs a command to its end, with its output discarded; its exit code, or -1
// when it could not run, was killed by a signal or took longer than `seconds`
// (a bound for a command that hangs, as long as the tests' patience with a
// real window, not a time it must keep on a busy machine).
int runCommand(const std::vector<std::string>& argv, const ChildProcess::EnvChanges& env = {},
               double seconds = 120);

// A human-readable account of a waitpid status: "exit 0", "signal 11".
std::string describeStatus(int status);
// The exit code of a status, or -1 when the child was killed by a signal.
int exitCode(int status);
// The path of the running test binary.
std::string currentExecutable();
