#include <unistd.h>

#include <csignal>
#include <cstring>

#include "ofPlatform.h"

// The POSIX parts shared by Linux and macOS: stop signals and the process id.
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

void ofPlatform::installStopHandlers() {
  pendingSignal = 0;
  setAction(&onStopSignal);
}

int ofPlatform::takeStopRequest() {
  const int sig = pendingSignal;
  pendingSignal = 0;
  return sig;
}

std::string ofPlatform::stopRequestName(int status) {
  const char* name = strsignal(status);
  return name ? std::string(name) : "Unknown: " + std::to_string(status);
}

void ofPlatform::runEnded() {}

unsigned int ofPlatform::processId() { return static_cast<unsigned int>(getpid()); }
