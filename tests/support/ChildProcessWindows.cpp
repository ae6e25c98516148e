/*
 * Runs a child process through Win32: start() builds a command line and an environment block,
 * creates the process suspended, puts it in a job and lets it run. The process handle is kept in
 * pid_ and stays open until the destructor, so wait() can still read the exit code of a process
 * that has ended. That code goes into status_, which running() goes by.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "ChildProcess.h"
#include "Clock.h"

// ChildProcess on Windows: CreateProcess with the standard output and error
// in temporary files deleted on close. The status is the exit code.
namespace {
HANDLE processOf(pid_t pid) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(pid)); }

// An inheritable temporary file as a C runtime descriptor, or -1.
int anonymousFile() {
  char dir[MAX_PATH] = "", path[MAX_PATH] = "";
  // With 0 as its number GetTempFileNameA creates the file to reserve the name, so CreateFileA
  // below has to open over an existing file.
  if (!GetTempPathA(MAX_PATH, dir) || !GetTempFileNameA(dir, "swm", 0, path)) return -1;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE h = CreateFileA(
      path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  // The descriptor takes over the handle: _close() releases both, and the file is deleted once its
  // last handle is gone.
  return _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
}

HANDLE fileOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::string readAll(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buf[4096];
  OVERLAPPED at{};
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(fileOf(fd), buf, sizeof buf, &n, &at) || n == 0) break;
    text.append(buf, n);
    // The 64-bit offset is kept as two 32-bit halves: joined, advanced by n and split again.
    const unsigned long long next = ((unsigned long long)at.OffsetHigh << 32 | at.Offset) + n;
    at.Offset = static_cast<DWORD>(next);
    at.OffsetHigh = static_cast<DWORD>(next >> 32);
  }
  return text;
}

// One argument as CreateProcess's command-line parser reads it back.
std::string quoted(const std::string& arg) {
  // An empty argument needs quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so one backslash and a quote become three backslashes and a quote. Before other
    // characters they stay as they are.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// The parent's environment with `changes` applied, as CreateProcess takes it.
std::string environmentBlock(const ChildProcess::EnvChanges& changes) {
  std::string block;
  char* env = GetEnvironmentStringsA();
  for (const char* e = env; e && *e; e += std::strlen(e) + 1) {
    const std::string entry = e;
    // The search starts at 1 because Windows keeps entries such as =C:=C:\dir, whose name itself
    // begins with an equals sign.
    if (changes.count(entry.substr(0, entry.find('=', 1))) == 0) block += entry + '\0';
  }
  if (env) FreeEnvironmentStringsA(env);
  for (const auto& [name, value] : changes) {
    if (value) block += name + "=" + *value + '\0';
  }
  return block + '\0';
}

// Children end with the test binary: a job that kills them when it closes.
HANDLE childJob() {
  // The handle is not closed here, so the system closes it when this process ends, and that kills
  // the children in the job.
  static HANDLE job = [] {
    HANDLE j = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (j) SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return j;
  }();
  return job;
}
}  // namespace

ChildProcess::~ChildProcess() {
  kill();
  if (pid_ > 0) CloseHandle(processOf(pid_));
  if (outFd_ >= 0) _close(outFd_);
  if (errFd_ >= 0) _close(errFd_);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const EnvChanges& env) {
  if (pid_ > 0 || argv.empty()) return false;
  outFd_ = anonymousFile();
  errFd_ = anonymousFile();
  if (outFd_ < 0 || errFd_ < 0) return false;
  std::string commandLine;
  for (const std::string& arg : argv) commandLine += (commandLine.empty() ? "" : " ") + quoted(arg);
  std::string block = environmentBlock(env);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = fileOf(outFd_);
  startup.hStdError = fileOf(errFd_);
  PROCESS_INFORMATION process{};
  // While suspended, the child cannot start processes of its own before it is in the job.
  const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, block.data(), nullptr, &startup, &process);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) return false;
  if (HANDLE job = childJob()) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  pid_ = static_cast<pid_t>(reinterpret_cast<intptr_t>(process.hProcess));
  status_.reset();
  return true;
}

bool ChildProcess::signal(int) { return false; }

std::optional<int> ChildProcess::wait(double seconds) {
  if (pid_ <= 0 || status_) return status_;
  const double deadline = now() + seconds;
  for (;;) {
    const double left = deadline - now();
    // Rounded up so that a remainder below 1 ms does not become a busy loop: 0.0004 s gives 1 ms.
    // With no time left, 0 only polls.
    const DWORD ms = left > 0 ? static_cast<DWORD>(left * 1000) + 1 : 0;
    if (WaitForSingleObject(processOf(pid_), ms) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(processOf(pid_), &code);
      status_ = static_cast<int>(code);
      return status_;
    }
    if (now() >= deadline) return std::nullopt;
  }
}

bool ChildProcess::alive() { return pid_ > 0 && !wait(0); }

void ChildProcess::kill() {
  if (!running()) return;
  TerminateProcess(processOf(pid_), 1);
  // Termination is asynchronous; once the process has ended, this stores its status and running()
  // turns false.
  wait(10);
}

std::string ChildProcess::out() const { return readAll(outFd_); }
std::string ChildProcess::err() const { return readAll(errFd_); }

int runCommand(const std::vector<std::string>& argv, const ChildProcess::EnvChanges& env,
               double seconds) {
  ChildProcess child;
  if (!child.start(argv, env)) return -1;
  const std::optional<int> status = child.wait(seconds);
  return status ? *status : -1;
}

std::string describeStatus(int status) { return "exit " + std::to_string(status); }

int exitCode(int status) { return status; }

std::string currentExecutable() {
  char self[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, which counts as failure.
  return n > 0 && n < MAX_PATH ? std::string(self, n) : std::string();
}
