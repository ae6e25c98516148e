#include "EndTime.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Clock.h"

namespace {
// Seconds a thread has waited on a run queue so far; 0 where the kernel does
// not say.
double queuedSeconds(const std::string& schedstat) {
  std::ifstream in(schedstat);
  double running = 0, queued = 0;
  if (!(in >> running >> queued)) return 0;
  return queued / 1e9;
}

std::string programStat(pid_t pid) { return "/proc/" + std::to_string(pid) + "/schedstat"; }
const char* const ownStat = "/proc/thread-self/schedstat";
}  // namespace

EndTime::EndTime(const ChildProcess& app) : pid_(app.pid()) {
  // Readable once the process has ended, whether or not it is reaped.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  programQueued_ = queuedSeconds(programStat(pid_));
  ownQueued_ = queuedSeconds(ownStat);
  start_ = now();
}

EndTime::~EndTime() {
  if (pidFd_ >= 0) close(pidFd_);
}

std::optional<double> EndTime::ownSeconds(double patience) {
  if (pidFd_ < 0) return std::nullopt;
  pollfd fd{pidFd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(std::ceil(patience * 1000))) != 1) return std::nullopt;
  wall_ = now() - start_;
  // The ended process keeps its entry, and its main thread's counts, until
  // it is reaped.
  programWaited_ = queuedSeconds(programStat(pid_)) - programQueued_;
  ownWaited_ = queuedSeconds(ownStat) - ownQueued_;
  return wall_ - programWaited_ - ownWaited_;
}

double EndTime::ownTimeFactor() { return SWARM_OWN_TIME_FACTOR; }

std::string EndTime::describe() const {
  std::ostringstream s;
  s << wall_ << " s on the wall clock, of which the program's main thread waited " << programWaited_
    << " s for a processor and the test's " << ownWaited_ << " s";
  return s.str();
}
