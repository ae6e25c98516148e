/*
 * Runs a program through fork and exec with its output going to two unlinked temporary files.
 * start() prepares the arguments, environment and files, forks, and leaves pid_ set for the rest
 * of the object's life. wait() or kill() reaps the child once and keeps the result in status_,
 * which running(), signal() and alive() go by. out() and err() may be read while the child still
 * writes.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Clock.h"

extern char** environ;

namespace {

// An unlinked temporary file: it goes away with its last descriptor.
int anonymousFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/swarm-child-XXXXXX";
  // mkostemp replaces the X's in place, so it needs writable storage. O_CLOEXEC keeps this
  // descriptor out of executed programs; the copies that dup2 makes as 1 and 2 lack the flag and
  // survive.
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

std::string readAll(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buf[4096];
  off_t offset = 0;
  for (;;) {
    // The child's descriptors share this file's offset, so pread with an offset of its own leaves
    // the child's write position alone.
    const ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    offset += n;
  }
  return text;
}

std::vector<std::string> childEnvironment(const ChildProcess::EnvChanges& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (changes.count(name) == 0) env.push_back(entry);
  }
  // Changed names were skipped above, so none of them appears twice: with A=1 inherited and A set
  // to 2, only A=2 is passed on.
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

// The pointers refer into `strings`, which must outlive them unchanged; exec needs the closing
// null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::~ChildProcess() {
  kill();
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const EnvChanges& env) {
  if (pid_ > 0 || argv.empty()) return false;
  outFd_ = anonymousFile();
  errFd_ = anonymousFile();
  if (outFd_ < 0 || errFd_ < 0) return false;
  // Everything the child needs is prepared before fork: it only calls
  // async-signal-safe functions afterwards.
  std::vector<std::string> args = argv;
  std::vector<std::string> envStrings = childEnvironment(env);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(envStrings);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the parent died before prctl took effect, no signal would come; the changed parent id
    // reveals that case.
    if (getppid() != parent) _exit(127);
    // A clean signal state, whatever the test runner left behind.
    sigset_t none;
    sigemptyset(&none);
    // A signal mask and ignored signals survive exec, so both are reset here.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
    }
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(outFd_, 1) < 0 || dup2(errFd_, 2) < 0) {
      _exit(127);
    }
    // Returns only on failure. start() does not wait for that, so the caller sees it as exit 127.
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  status_.reset();
  return true;
}

bool ChildProcess::signal(int sig) { return running() && ::kill(pid_, sig) == 0; }

std::optional<int> ChildProcess::wait(double seconds) {
  if (pid_ <= 0 || status_) return status_;
  const double deadline = now() + seconds;
  for (;;) {
    int status = 0;
    // Checked before the deadline, so wait(0) still polls once and can reap the child.
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = status;
      return status_;
    }
    if (r < 0 || now() >= deadline) return std::nullopt;
    sleepFor(0.005);
  }
}

bool ChildProcess::alive() { return pid_ > 0 && !wait(0); }

void ChildProcess::kill() {
  if (!running()) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) status_ = status;
}

std::string ChildProcess::out() const { return readAll(outFd_); }
std::string ChildProcess::err() const { return readAll(errFd_); }

int runCommand(const std::vector<std::string>& argv, const ChildProcess::EnvChanges& env,
               double seconds) {
  ChildProcess child;
  if (!child.start(argv, env)) return -1;
  // On a timeout the destructor of `child` kills the process as this function returns.
  const std::optional<int> status = child.wait(seconds);
  if (!status || !WIFEXITED(*status)) return -1;
  return WEXITSTATUS(*status);
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  }
  return "status " + std::to_string(status);
}

int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string currentExecutable() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}
