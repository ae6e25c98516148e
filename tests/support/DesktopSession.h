#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Image.h"

// A desktop that a window test runs the program on, whatever its
// compositor: the compositor started privately for the test with a
// desktop background behind its windows, the program started as its
// client, a pointer and keys sent as a user's arrive, and what the
// compositor shows read back. Positions are pixels of its one output,
// which is `outputWidth` x `outputHeight` on every desktop, so that the
// program's 1024 x 768 window opens with room around it.
class DesktopSession {
 public:
  static constexpr int outputWidth = 1280;
  static constexpr int outputHeight = 1024;

  // How a user takes the window out of sight.
  enum class Hiding { Minimised, OtherWorkspace, Scratchpad };

  virtual ~DesktopSession() = default;

  // Starts the compositor. With `pointer`, the seat has a pointer from the
  // start, resting on the output's bottom-right pixel, where no window
  // opens, and a keyboard; without, it has neither until plugPointer() and
  // plugKeyboard().
  virtual testing::AssertionResult start(bool pointer) = 0;
  // Starts `binary` as a client of the compositor, with `env` on top of
  // what the session sets.
  virtual bool launch(const std::string& binary, ChildProcess::EnvChanges env) = 0;
  ChildProcess& app() { return app_; }

  // What the compositor shows now, its whole output; empty when it cannot
  // be read.
  virtual Image capture() = 0;
  // Whether captures hold the compositor's cursor at the pointer.
  virtual bool capturesCursor() const = 0;

  // Plugs a new pointer into the seat, resting where the last one was, or
  // at the output's bottom-right pixel; false where the compositor has no way.
  virtual bool plugPointer() { return false; }
  // Unplugs the pointer plugged last.
  virtual void unplugPointer() {}
  // Plugs a new keyboard into the seat; false where the compositor has no way.
  virtual bool plugKeyboard() { return false; }
  // Moves the pointer to (x, y) and returns once the compositor has it.
  virtual bool movePointer(int x, int y) = 0;
  // Escape, typed on a keyboard, to the window that has the focus.
  virtual bool pressEscape() = 0;
  // The compositor asks the program's window to close, as its close button,
  // menu or key would.
  virtual bool requestClose() = 0;
  // Whether that request still reaches a window out of sight.
  virtual bool closesHiddenWindows() const = 0;

  // The ways this desktop takes a window out of sight.
  virtual std::vector<Hiding> hidings() const = 0;
  // Hides the program's window that way. A minimise is what a minimise
  // button does: the program asks for it itself, on SIGUSR1 from a library
  // of the tests preloaded into it.
  virtual bool hide(Hiding how) = 0;

  // The app id (or window class) by which the desktop knows the program's
  // window, where the desktop tells it.
  virtual std::optional<std::string> appId() { return std::nullopt; }

  // The compositor's own words, for failure messages.
  virtual std::string log() const = 0;

 protected:
  ChildProcess app_;
};

const char* hidingName(DesktopSession::Hiding how);
