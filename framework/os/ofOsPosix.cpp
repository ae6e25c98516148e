#include <errno.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "ofOs.h"

// POSIX (Linux; no build makes the macOS program): stop signals, the process
// id and the program's name. Standard error is the terminal's, a pipe or a
// file: nothing to connect, and a failed start needs nothing beyond its lines.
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

void ofOs::start() {}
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

std::string ofOs::stopRequestName(int status) {
  const char* name = strsignal(status);
  return name ? std::string(name) : "Unknown: " + std::to_string(status);
}

void ofOs::runEnded() {}

unsigned int ofOs::processId() { return static_cast<unsigned int>(getpid()); }

// glibc's name of the program as started, without its directory.
const char* ofOs::programName() { return program_invocation_short_name; }
