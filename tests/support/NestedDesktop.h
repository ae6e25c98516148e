#pragma once

#include <optional>
#include <string>

#include "DesktopSession.h"
#include "XClient.h"
#include "XvfbServer.h"

// A desktop's own compositor nested in a private Xvfb as one X window of
// the output's size, on a D-Bus session bus of its own: KDE's kwin_wayland
// (QPainter compositing, swaybg drawing `kwinBackground` through its
// layer-shell) or GNOME's mutter (its own blue backdrop). The pointer and
// keys are xdotool's on that X window, which the compositor passes on to
// its clients; captures read what it composites there. A window is
// minimised by the program itself, as its minimise button would.
class NestedDesktop : public DesktopSession {
 public:
  enum class Compositor { Kwin, Mutter };
  static constexpr Rgb kwinBackground{255, 128, 0};

  explicit NestedDesktop(Compositor compositor) : compositor_(compositor) {}
  ~NestedDesktop() override;

  testing::AssertionResult start(bool pointer) override;
  bool launch(const std::string& binary, ChildProcess::EnvChanges env) override;
  Image capture() override;
  bool capturesCursor() const override { return compositor_ == Compositor::Mutter; }
  bool movePointer(int x, int y) override;
  bool pressEscape() override;
  bool requestClose() override;
  bool closesHiddenWindows() const override { return false; }
  std::vector<Hiding> hidings() const override { return {Hiding::Minimised}; }
  bool hide(Hiding how) override;
  std::string log() const override { return compositorProcess_.err() + compositorProcess_.out(); }

 private:
  bool xdotool(const std::vector<std::string>& args);
  ChildProcess::EnvChanges clientEnv() const;

  Compositor compositor_;
  XvfbServer server_;
  std::optional<XClient> x_;
  std::string dir_;  // XDG_RUNTIME_DIR and HOME, private
  std::string socket_ = "wayland-swarm";
  ChildProcess bus_;
  ChildProcess compositorProcess_;
  ChildProcess background_;
  XClient::WindowId window_ = 0;
};
