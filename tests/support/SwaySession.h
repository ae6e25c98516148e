#pragma once

#include <memory>
#include <string>
#include <utility>

#include "DesktopSession.h"
#include "VirtualKeyboard.h"
#include "VirtualPointer.h"

// sway, the wlroots compositor, run headless (pixman renderer, no input
// devices of its own) for one test, with a solid `background` drawn by
// swaybg. The program's window floats at the output's centre, borderless.
// Input: a pointer and a keyboard of wlroots' virtual-input protocols,
// windows moved and closed through swaymsg; captures through grim. sway
// refuses to run as root, so a test run as root runs it as nobody; the
// program runs as the test's user, except as an X11 client of sway's
// Xwayland, which admits only sway's user.
class SwaySession : public DesktopSession {
 public:
  // The program as a native Wayland client, or through XWayland with
  // GLFW's X11 backend.
  enum class Client { Wayland, XWayland };
  static constexpr Rgb background{255, 128, 0};

  explicit SwaySession(Client client) : client_(client) {}
  ~SwaySession() override;

  testing::AssertionResult start(bool pointer) override;
  bool launch(const std::string& binary, ChildProcess::EnvChanges env) override;
  Image capture() override;
  bool capturesCursor() const override { return false; }
  bool plugPointer() override;
  void unplugPointer() override { pointer_.reset(); }
  bool plugKeyboard() override;
  bool movePointer(int x, int y) override;
  bool pressEscape() override;
  bool requestClose() override;
  bool closesHiddenWindows() const override { return true; }
  std::vector<Hiding> hidings() const override {
    return {Hiding::OtherWorkspace, Hiding::Scratchpad};
  }
  bool hide(Hiding how) override;
  std::optional<std::string> appId() override;
  std::string log() const override { return sway_.err() + sway_.out(); }

 private:
  // Runs a sway command on the program's window; true on success.
  bool onWindow(const std::string& command);
  // Runs a tool of the session (swaymsg, grim) with its environment.
  bool tool(ChildProcess& child, const std::vector<std::string>& argv);
  // `argv` run as the user sway runs as.
  std::vector<std::string> asSwayUser(const std::vector<std::string>& argv) const;
  ChildProcess::EnvChanges toolEnv() const;

  Client client_;
  std::string dir_;         // the session's private directory
  std::string runtimeDir_;  // sway's XDG_RUNTIME_DIR, inside it
  std::string home_;
  std::string socket_;  // the Wayland socket's name
  std::string ipc_;     // sway's IPC socket
  std::string xDisplay_;
  ChildProcess sway_;
  std::unique_ptr<VirtualPointer> pointer_;
  std::unique_ptr<VirtualKeyboard> keyboard_;
  std::pair<int, int> pointerAt_{outputWidth - 1, outputHeight - 1};
};
