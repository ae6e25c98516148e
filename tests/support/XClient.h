#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "Image.h"

// A connection of the test's own to an X server: finds a program's window,
// reads its attributes and pixels, and sends it the close request a window
// manager would. X errors are ignored instead of ending the process, since
// the window may vanish at any moment; the call that failed says so.
class XClient {
 public:
  using WindowId = unsigned long;

  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }
  WindowId root() const;

  // Top-level: a child of the root window or, under a window manager, of
  // the frame it puts round a client window.
  // A viewable top-level window whose _NET_WM_PID is `pid`, or 0.
  WindowId findViewableWindow(pid_t pid);
  // A top-level window whose _NET_WM_PID is `pid`, mapped or not, or 0.
  WindowId findWindow(pid_t pid);
  // A viewable top-level window whose text property (WM_NAME, WM_CLASS)
  // is `value`, or 0.
  WindowId findWindowWith(const char* property, const std::string& value);
  // One line for each top-level window but unmapped ones of no size: its
  // id, WM_CLASS, WM_NAME, _NET_WM_PID, geometry and map state; for a
  // test's account of a window not found.
  std::string describeWindows();

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
  };
  // Position relative to the root window, size and map state; nullopt when
  // the window is gone.
  std::optional<Geometry> geometry(WindowId window);

  // A text property such as WM_NAME or _NET_WM_NAME as bytes; nullopt when
  // the window lacks it.
  std::optional<std::string> textProperty(WindowId window, const char* name);

  // A property of 32-bit items (CARDINAL, WM_STATE, ...), such as
  // _NET_WM_ICON; empty when the window lacks it.
  std::vector<unsigned long> cardinals(WindowId window, const char* name);

  // True when WM_NORMAL_HINTS pin the window to one size (min = max).
  bool fixedSize(WindowId window);

  // The window's pixels (24-bit TrueColor), empty when it cannot be read.
  Image capture(WindowId window);

  // WM_PROTOCOLS / WM_DELETE_WINDOW, as the close button sends it.
  bool requestClose(WindowId window);

  // The pointer's position on the root window.
  std::optional<std::pair<int, int>> pointer();

  // Counts the frames drawn into `window` from now on, through the DAMAGE
  // extension: each buffer swap of a GLX window on Xvfb puts the whole
  // frame in one request, which reports one damaged rectangle at (0, 0) of
  // the frame's size. False when the extension is missing.
  bool watchFrames(WindowId window);
  struct Frames {
    long count = 0;             // frames drawn since watchFrames
    int width = 0, height = 0;  // the size of the last one
  };
  // The frames reported so far; reads what the server has sent, never waits.
  Frames frames();

 private:
  WindowId findWindowOf(pid_t pid, bool viewableOnly);
  // The top-level windows, as above.
  std::vector<WindowId> topLevelWindows();
  bool helperWindow(WindowId window);

  struct _XDisplay* display_ = nullptr;
  int damageEventBase_ = -1;
  unsigned long damage_ = 0;
  WindowId watched_ = 0;
  Frames frames_;
};
