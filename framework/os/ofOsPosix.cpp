#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "ofOs.h"

// POSIX (Linux; no build makes the macOS program): sound standard streams,
// stop signals, the process id and the program's name. Standard error is the
// terminal's, a pipe or a file: nothing to connect, and a failed start needs
// nothing beyond its lines.
namespace {
volatile std::sig_atomic_t pendingSignal = 0;
const int stopSignals[] = {SIGTERM, SIGQUIT, SIGINT, SIGHUP, SIGABRT};

void setAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int sig : stopSignals) sigaction(sig, &action, nullptr);
}

// Async-signal-safe: a flag and sigaction only.
void onStopSignal(int sig) {
  setAction(SIG_DFL);
  pendingSignal = sig;
}
}  // namespace

// A descriptor of 0, 1 or 2 that the program was started without would be
// handed to the next file opened, such as the display's connection, and
// what is meant for that stream would go there. SIGPIPE, which is not a stop
// request, would end the process at a log line written to a pipe whose
// reader has gone; ignored, the write fails and the run keeps its status.
void ofOs::start() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened > fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void ofOs::errorLogged(const std::string&) {}
void ofOs::startFailed() {}

void ofOs::installStopHandlers() {
  pendingSignal = 0;
  setAction(&onStopSignal);
}

int ofOs::takeStopRequest() {
  const int sig = pendingSignal;
  pendingSignal = 0;
  return sig;
}

bool ofOs::stopRequestPending() { return pendingSignal != 0; }

std::string ofOs::stopRequestName(int status) {
  const char* name = strsignal(status);
  return name ? std::string(name) : "Unknown: " + std::to_string(status);
}

void ofOs::runEnded() {}

unsigned int ofOs::processId() { return static_cast<unsigned int>(getpid()); }

// glibc's name of the program as started, without its directory.
const char* ofOs::programName() { return program_invocation_short_name; }
