#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include "ofGLFWDisplayProbe.h"
#include "ofOs.h"

namespace {
// A stop signal interrupts the wait at once; the slice only bounds the wait
// for one that came between the test and the poll.
constexpr int sliceMs = 50;

[[noreturn]] void runChild(int (*connect)(), pid_t parent) {
  // Not left behind, still connected, when the program is killed outright.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDERR_FILENO);
  _exit(connect() == 0 ? 0 : 1);
}
}  // namespace

ofGLFWDisplayProbe::Answer ofGLFWDisplayProbe::ask(int (*connect)(), double seconds) {
  // The child holds the pipe's write end: its end, however it comes, wakes
  // the wait.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Answer::Failed;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return Answer::Failed;
  }
  if (child == 0) {
    close(ends[0]);
    runChild(connect, parent);
  }
  close(ends[1]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  Answer answer = Answer::Silent;
  for (;;) {
    if (ofOs::stopRequestPending()) {
      answer = Answer::Stopped;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd end{ends[0], POLLIN, 0};
    if (poll(&end, 1, static_cast<int>(std::min<long long>(left, sliceMs))) > 0) {
      int status = 0;
      waitpid(child, &status, 0);
      close(ends[0]);
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Answer::Answered : Answer::Failed;
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ends[0]);
  return answer;
}
