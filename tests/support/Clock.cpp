/*
 * Reads the steady clock, so deadlines are unaffected by changes to the system time.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
