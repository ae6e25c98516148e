#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "XSession.h"

// A desktop around the window: a window manager (Debian's openbox, its
// settings in `home`), ready once it manages the screen, and the ways a user
// takes the window out of sight.
inline testing::AssertionResult startWindowManager(XSession& session, ChildProcess& wm,
                                                   const std::string& home) {
  mkdir(home.c_str(), 0755);
  if (!wm.start({"openbox"}, {{"DISPLAY", session.display()}, {"HOME", home}})) {
    return testing::AssertionFailure() << "openbox did not start";
  }
  for (const double deadline = now() + patienceSeconds; now() < deadline && wm.alive();
       sleepFor(0.01)) {
    if (!session.x().cardinals(session.x().root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "openbox did not take the screen: " << wm.err();
}

// Waits until `holds` is true of the session's window.
inline bool waitUntil(XSession& session, const std::function<bool(XSession&)>& holds) {
  for (const double deadline = now() + patienceSeconds; now() < deadline; sleepFor(0.01)) {
    if (holds(session)) return true;
  }
  return false;
}

inline bool viewable(XSession& s) {
  const auto g = s.x().geometry(s.window());
  return g && g->viewable;
}

// The window manager's state of the window: 1 normal, 3 minimised (iconic).
inline unsigned long wmState(XSession& s) {
  const std::vector<unsigned long> state = s.x().cardinals(s.window(), "WM_STATE");
  return state.empty() ? 0ul : state[0];
}

// A way out of sight and back, as the window manager does it: minimised (the
// window iconic and unmapped), or moved to another workspace (unmapped, and
// GLFW is not told).
struct Hiding {
  const char* name;
  std::function<bool(XSession&)> hide;     // true once the window is out of sight
  std::function<bool(XSession&)> restore;  // true once it is viewable again
};
inline void PrintTo(const Hiding& h, std::ostream* os) { *os << h.name; }

inline Hiding minimised() {
  return {
      "Minimised",
      [](XSession& s) {
        return s.xdotool({"windowminimize", std::to_string(s.window())}) &&
               waitUntil(s, [](XSession& s) { return wmState(s) == 3 && !viewable(s); });
      },
      [](XSession& s) {
        return s.xdotool({"windowactivate", std::to_string(s.window())}) && s.waitUntilViewable();
      }};
}

inline Hiding onAnotherWorkspace() {
  return {"OnAnotherWorkspace",
          [](XSession& s) {
            return s.xdotool({"set_desktop_for_window", std::to_string(s.window()), "1"}) &&
                   waitUntil(s, [](XSession& s) { return !viewable(s); });
          },
          [](XSession& s) {
            return s.xdotool({"set_desktop_for_window", std::to_string(s.window()), "0"}) &&
                   s.waitUntilViewable();
          }};
}

// Unmapped by another client without a word to the window: what a window
// manager that marks no hidden window iconic does for another workspace.
inline Hiding unmapped() {
  return {"Unmapped",
          [](XSession& s) {
            return s.xdotool({"windowunmap", std::to_string(s.window())}) &&
                   waitUntil(s, [](XSession& s) { return !viewable(s); });
          },
          [](XSession& s) {
            return s.xdotool({"windowmap", std::to_string(s.window())}) && s.waitUntilViewable();
          }};
}

// Marked hidden in the window manager's state (_NET_WM_STATE_HIDDEN) and
// left mapped: what a window manager that keeps hidden windows mapped does.
// The property is written from outside, as the window manager writes it.
inline Hiding markedHidden() {
  return {"MarkedHidden",
          [](XSession& s) {
            return runCommand({"xprop", "-display", s.display(), "-id", std::to_string(s.window()),
                               "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE",
                               "_NET_WM_STATE_HIDDEN"}) == 0 &&
                   viewable(s);
          },
          [](XSession& s) {
            return runCommand({"xprop", "-display", s.display(), "-id", std::to_string(s.window()),
                               "-remove", "_NET_WM_STATE"}) == 0 &&
                   s.waitUntilViewable();
          }};
}
