#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "Clock.h"

// The processor time the process has used so far, in seconds (its threads'
// user and system time, utime and stime of /proc/PID/stat).
inline double processorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  double ticks = 0;
  // Fields 3 on after the name: utime and stime are the 14th and 15th.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The processes' processor time over the next `seconds`, as a share of one
// core in percent.
inline double processorShare(std::initializer_list<pid_t> pids, double seconds) {
  double before = 0, after = 0;
  for (pid_t pid : pids) before += processorSeconds(pid);
  const double start = now();
  sleepFor(seconds);
  for (pid_t pid : pids) after += processorSeconds(pid);
  return 100 * (after - before) / (now() - start);
}
