#pragma once

#include <optional>
#include <string>

#include "ChildProcess.h"

// How long a program takes to end once asked, counted in the program's own
// time: the wall clock from the request to the end, less the time the
// program's main thread stood ready to run while other work had the
// processors, and less the same wait of the test's thread that sees the end
// (each thread's run-queue wait, the second field of its
// /proc/.../schedstat). What remains is the program's computing and its own
// waiting (its timers, the window system's answers): on an idle machine the
// wall clock itself, on a busy one without the machine's queue.
// Such a limit is stated as the program promises it and multiplied by
// ownTimeFactor() in the build at hand.
class EndTime {
 public:
  // Starts the clock: made once the request has been made (a trigger that
  // runs a program of its own is not the program's time).
  explicit EndTime(const ChildProcess& app);
  ~EndTime();
  EndTime(const EndTime&) = delete;
  EndTime& operator=(const EndTime&) = delete;

  // Waits at most `patience` seconds of the wall clock for the program to
  // end, leaving it for ChildProcess::wait to collect; its own seconds from
  // the request to the end, or nothing while it still runs.
  std::optional<double> ownSeconds(double patience);
  // The account of the last ownSeconds, for a failure's message.
  std::string describe() const;

  // The one factor of every limit on the program's own time: 1, and more in
  // the sanitizer build, whose program runs its checks as it goes and
  // LeakSanitizer's scan of the heap at its end (set in CMakeLists.txt
  // beside this file).
  static double ownTimeFactor();

 private:
  pid_t pid_;
  int pidFd_ = -1;
  double start_ = 0;
  double programQueued_ = 0, ownQueued_ = 0;
  double wall_ = 0, programWaited_ = 0, ownWaited_ = 0;
};
