#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "ofAppBaseWindow.h"

// A window without a display: it reports a size and a pixel factor, records
// what the loop asks of it, and delivers queued window-system reports at its
// next poll, in order, through the same input path as a real backend.
// Nothing allocates per frame once constructed (queues are reserved).
class ScriptedWindow : public ofAppBaseWindow {
 public:
  enum class Call { Setup, MakeCurrent, Show, Close, Swap, Poll, RefreshSize, Wait };

  // The window system's size in screen units and the screen's pixels per
  // unit. Without scaleKnownAtCreation the window system tells the density
  // only once the window is shown, as Wayland does: the framebuffer matches
  // the window until then, and a framebuffer report follows the show.
  explicit ScriptedWindow(int width = 1024, int height = 768, int pixelScale = 1,
                          bool scaleKnownAtCreation = true);

  bool setup(const ofGLWindowSettings& settings) override;
  void makeCurrent() override { record(Call::MakeCurrent); }
  void show() override;
  void close() override;
  void swapBuffers() override;
  void pollEvents() override;
  // Records the wait and its timeout, then delivers as pollEvents does.
  void waitEvents(double timeoutSeconds) override;
  bool wantsFrame() override { return framesWanted; }
  bool getWindowShouldClose() override { return shouldClose_; }
  void setWindowShouldClose() override { shouldClose_ = true; }
  void refreshSize() override;
  void setVerticalSync(bool) override {}
  ofBaseRenderer* renderer() override { return &recorder; }

  // Reports delivered at the next poll. Positions in screen units.
  void queueMove(double x, double y);
  void queueButton(int button, bool pressed);
  void queueEnter(bool entered);
  void queueScroll(double x, double y);
  void queueKey(int key, bool pressed, bool repeat = false);
  void queueResize(int width, int height);  // the user resized the window
  // The user minimised or restored the window. Minimised it measures 0 x 0
  // and says so, as GLFW does on Windows; restored, it has its size again.
  void queueIconify(bool iconified);
  void queueClose();  // the close button
  // The window system says whether a frame drawn now would be seen:
  // minimised, on another workspace, or back in view.
  void queueFramesWanted(bool wanted);
  void queueAction(std::function<void()> action);  // anything else, e.g. raise()

  // Changes the window system's size without a report (read at refreshSize).
  void setSystemSize(int width, int height);
  int systemWidth() const { return systemWidth_; }
  int systemHeight() const { return systemHeight_; }

  // Called at the start of every swap (before it is recorded).
  std::function<void()> onSwap;
  // Makes setup fail, as a window system without a display would.
  bool failSetup = false;
  bool visible = false;
  // What wantsFrame answers; queueFramesWanted changes it at a poll.
  bool framesWanted = true;
  bool closed = false;
  RecordingRenderer recorder;
  std::vector<Call> calls;
  int swaps = 0;
  int polls = 0;
  int waits = 0;
  double lastWaitSeconds = 0;

  // How often each call was made.
  int count(Call call) const;
  // Recording stops when the reserved space is full (no reallocation).
  void stopRecording() {
    recordCalls_ = false;
    recorder.recording = false;
  }

 private:
  // A report of the scripted window system, or an action of the test's own,
  // as queued for the next poll. Each kind uses only its own fields.
  struct Report {
    enum Kind {
      Move,          // x, y: the pointer's position, screen units
      Button,        // code: the button; pressed: down or up
      Enter,         // the pointer came into the window
      Leave,         // and left it
      Scroll,        // x, y: steps
      Key,           // code: the key; pressed: down or up; repeat
      Resize,        // x, y: the window's size, screen units
      Framebuffer,   // x, y: the framebuffer's size, pixels
      Minimise,      // the window was minimised
      Restore,       // and restored
      CloseRequest,  // the close button
      Action,        // action
    };
    Report(Kind kind, double x = 0, double y = 0, int code = 0, bool pressed = false,
           bool repeat = false)
        : kind(kind), x(x), y(y), code(code), pressed(pressed), repeat(repeat) {}
    Kind kind;
    double x, y;
    int code;
    bool pressed;
    bool repeat;
    std::function<void()> action;
  };
  void record(Call call) {
    if (recordCalls_ && calls.size() < calls.capacity()) calls.push_back(call);
  }
  void deliver(const Report& report);
  // Delivers the queued reports, in order.
  void deliverQueued();
  void queue(Report report);
  // The window's framebuffer in pixels, reported to the pixel-factor rule.
  void reportFramebuffer(int width, int height);

  int systemWidth_;
  int systemHeight_;
  // The size to come back to from 0 x 0 when restored.
  int restoredWidth_ = 0;
  int restoredHeight_ = 0;
  int pixelScale_;
  bool scaleKnownAtCreation_;
  bool shouldClose_ = false;
  bool recordCalls_ = true;
  std::vector<Report> queue_;
};
