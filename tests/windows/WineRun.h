#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Desktop.h"
#include "SwarmRun.h"

// swarm.exe (or another Windows program) through wine64 in the tests' shared
// prefix, on a private Xvfb. The process started is the Wine process itself,
// so its id is the window's _NET_WM_PID and signals reach Wine.
struct WineRun {
  XSession session;

  // Parks the pointer off the window and starts `exe` (a Unix or Windows
  // path), on a server of its own unless the session has one already.
  testing::AssertionResult launch(const std::string& exe = SWARM_WINDOWS_EXE,
                                  ChildProcess::EnvChanges env = {}) {
    if (session.display().empty() && !session.start()) {
      return testing::AssertionFailure() << "Xvfb did not start";
    }
    if (!session.movePointer(offWindowX, offWindowY)) {
      return testing::AssertionFailure() << "could not park the pointer";
    }
    if (!session.launch({SWARM_WITH_WINE, "--run", SWARM_WINE_DIR, exe}, env)) {
      return testing::AssertionFailure() << "could not start " << exe;
    }
    return testing::AssertionSuccess();
  }

  // Launches, then waits until the window is shown with a first non-black frame.
  testing::AssertionResult start(const std::string& exe = SWARM_WINDOWS_EXE,
                                 ChildProcess::EnvChanges env = {}) {
    testing::AssertionResult launched = launch(exe, std::move(env));
    if (!launched) return launched;
    if (!session.waitForWindow()) return failed("no visible window");
    if (session.waitForPicture().empty()) return failed("no picture");
    return testing::AssertionSuccess();
  }

  // Moves the pointer to (x, y) in the drawing area. With no window manager
  // Wine places the drawing area where it would sit inside a frame at the
  // screen's origin, and keys go to the window under the pointer.
  testing::AssertionResult pointAt(int x, int y) {
    const auto g = session.x().geometry(session.window());
    if (!g) return testing::AssertionFailure() << "the window is gone";
    if (session.movePointer(g->x + x, g->y + y)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pointer did not reach (" << x << ", " << y << ")";
  }

  // Escape (the pointer must be over the window), then a clean end.
  testing::AssertionResult escape() {
    if (!session.xdotool({"key", "Escape"})) return testing::AssertionFailure() << "xdotool key";
    return exitsCleanly(session.app(), patienceSeconds);
  }

  testing::AssertionResult failed(const char* what) {
    return testing::AssertionFailure() << what << "; " << account();
  }

  // What is known of the run where a wait failed: whether the process the
  // test started still runs, its output, the X windows on the display and
  // the processes of the prefix.
  std::string account();
};

// The lines of a program's output, without the C runtime's "\r".
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs a Windows program to its end in the tests' prefix, on `display`.
struct Ran {
  int code = -1;  // -1 when it did not end in time
  std::string out;
};
inline Ran runInWine(const std::string& display, const std::vector<std::string>& command) {
  std::vector<std::string> argv{SWARM_WITH_WINE, "--run", SWARM_WINE_DIR};
  argv.insert(argv.end(), command.begin(), command.end());
  ChildProcess child;
  if (!child.start(argv, {{"DISPLAY", display}})) return {};
  const std::optional<int> status = child.wait(patienceSeconds);
  return {status ? exitCode(*status) : -1, child.out()};
}

// The tests' wineserver: the one working in the directory that Wine names
// after the prefix's device and inode (server-DEV-INODE, in hex); 0 when
// none runs.
inline pid_t wineServer() {
  struct stat prefix;
  const std::string path = std::string(SWARM_WINE_DIR) + "/wine-prefix";
  if (stat(path.c_str(), &prefix) != 0) return 0;
  std::ostringstream name;
  name << "/server-" << std::hex << prefix.st_dev << "-" << prefix.st_ino;
  const std::string suffix = name.str();
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    std::getline(comm, command);
    if (command.rfind("wineserver", 0) != 0) continue;
    char cwd[4096];
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/cwd").c_str(), cwd, sizeof cwd);
    const std::string dir(cwd, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (dir.size() >= suffix.size() &&
        dir.compare(dir.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = pid;
    }
  }
  closedir(proc);
  return found;
}

// Where Wine keeps drive C: of the tests' prefix.
inline std::string driveC() { return std::string(SWARM_WINE_DIR) + "/wine-prefix/drive_c"; }

// A file's bytes; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool exists(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0;
}

// A window manager on the session's display, as a desktop has, its settings
// in the build tree.
inline testing::AssertionResult startWindowManager(XSession& session, ChildProcess& wm) {
  return startWindowManager(session, wm, std::string(SWARM_WINE_DIR) + "/openbox-home");
}

// The processes of the tests' prefix (those whose WINEPREFIX is it), one a
// line: the process id, its state (R running, S sleeping, D in the kernel,
// Z ended) and its command line.
inline std::string winePrefixProcesses() {
  const std::string prefix = std::string("WINEPREFIX=") + SWARM_WINE_DIR + "/wine-prefix";
  std::string lines;
  DIR* proc = opendir("/proc");
  if (!proc) return "no /proc\n";
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::istringstream environment(fileText(dir + "/environ"));
    bool ours = false;
    for (std::string variable; !ours && std::getline(environment, variable, '\0');) {
      ours = variable == prefix;
    }
    if (!ours) continue;
    const std::string stat = fileText(dir + "/stat");
    const std::size_t close = stat.rfind(')');
    const std::string state = close != std::string::npos && close + 2 < stat.size()
                                  ? stat.substr(close + 2, 1)
                                  : std::string("?");
    std::string command = fileText(dir + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    lines += std::to_string(pid) + " " + state + " " + command + "\n";
  }
  closedir(proc);
  return lines.empty() ? "no process of the prefix\n" : lines;
}

inline std::string WineRun::account() {
  std::ostringstream text;
  const std::optional<int> status = session.app().wait(0);
  text << (status ? "the process started ended: " + describeStatus(*status)
                  : std::string("the process started still runs"))
       << "\nstdout: [" << session.app().out() << "]\nstderr: [" << session.app().err()
       << "]\nX windows:\n"
       << (session.display().empty() ? std::string("no X server\n") : session.x().describeWindows())
       << "processes of the prefix:\n"
       << winePrefixProcesses();
  return text.str();
}
