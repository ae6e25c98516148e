/*
 * Keeps the latest stop signal in one flag, written by the handler and cleared when it is taken.
 */
#include "ofSignals.h"

#include <csignal>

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

void ofInstallSignalHandlers() {
  // Cleared before the handler goes in, so that a signal arriving right after is not lost.
  pendingSignal = 0;
  setAction(&onStopSignal);
}

int ofTakePendingSignal() {
  const int sig = pendingSignal;
  pendingSignal = 0;
  return sig;
}
