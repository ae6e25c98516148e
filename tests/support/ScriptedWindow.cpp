/*
 * Plays a window system from a script, without opening a real window. The queue functions append
 * reports, and pollEvents() or waitEvents() hands them in order to input(), which passes them on
 * to the framework. The window keeps its size in system units; the framebuffer is that size times
 * pixelScale_, and the scale logic behind input() may answer either with a smaller window size to
 * adopt. Calls from the main loop are recorded in order, so that tests can check them afterwards.
 */
#include "ScriptedWindow.h"

ScriptedWindow::ScriptedWindow(int width, int height, int pixelScale, bool scaleKnownAtCreation)
    : systemWidth_(width),
      systemHeight_(height),
      pixelScale_(pixelScale),
      scaleKnownAtCreation_(scaleKnownAtCreation) {
  // Room for 65536 calls and 32768 reports. The reserve also keeps a report in place while its own
  // action queues more, as deliver() works on a reference into queue_.
  calls.reserve(1 << 16);
  queue_.reserve(1 << 15);
}

bool ScriptedWindow::setup(const ofGLWindowSettings& settings) {
  record(Call::Setup);
  if (failSetup) return false;
  // With the scale unknown, the framebuffer is first given as the window's own size: at scale 2,
  // 1024 x 768 instead of 2048 x 1536, until the report that show() queues is delivered.
  const int density = scaleKnownAtCreation_ ? pixelScale_ : 1;
  if (const auto shrink = input().scale().windowCreated(
          {systemWidth_, systemHeight_}, {systemWidth_ * density, systemHeight_ * density},
          settings.windowMode == OF_WINDOW)) {
    systemWidth_ = shrink->width;
    systemHeight_ = shrink->height;
  }
  // Must follow the adoption of a changed size above, so that input() stores the final one.
  refreshSize();
  renderer()->setupGraphicDefaults();
  return true;
}

void ScriptedWindow::show() {
  record(Call::Show);
  visible = true;
  input().scale().windowShown();
  // Now on an output, the window learns the density at the next poll.
  if (!scaleKnownAtCreation_) {
    queue({Report::Framebuffer, static_cast<double>(systemWidth_ * pixelScale_),
           static_cast<double>(systemHeight_ * pixelScale_)});
  }
}

void ScriptedWindow::reportFramebuffer(int width, int height) {
  if (const auto shrink =
          input().scale().framebufferResized({systemWidth_, systemHeight_}, {width, height})) {
    systemWidth_ = shrink->width;
    systemHeight_ = shrink->height;
    refreshSize();
  }
}

void ScriptedWindow::close() {
  record(Call::Close);
  visible = false;
  closed = true;
}

void ScriptedWindow::swapBuffers() {
  // Runs before the count goes up, so the hook sees the number of swaps already completed: 0
  // during the first.
  if (onSwap) onSwap();
  record(Call::Swap);
  ++swaps;
}

void ScriptedWindow::refreshSize() {
  record(Call::RefreshSize);
  input().setStoredSize(systemWidth_, systemHeight_);
}

// Sends nothing to input(); the new size reaches it with the next refreshSize().
void ScriptedWindow::setSystemSize(int width, int height) {
  systemWidth_ = width;
  systemHeight_ = height;
}

void ScriptedWindow::pollEvents() {
  record(Call::Poll);
  ++polls;
  deliverQueued();
}

// Returns at once whatever the timeout, which is only kept for tests to inspect.
void ScriptedWindow::waitEvents(double timeoutSeconds) {
  record(Call::Wait);
  ++waits;
  lastWaitSeconds = timeoutSeconds;
  deliverQueued();
}

void ScriptedWindow::deliverQueued() {
  if (closed) {
    queue_.clear();
    return;
  }
  // Reports queued while delivering wait for the next poll.
  const std::size_t n = queue_.size();
  // A report that closes the window ends the delivery; the rest of the batch is still erased
  // below, undelivered.
  for (std::size_t i = 0; i < n && !closed; ++i) deliver(queue_[i]);
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void ScriptedWindow::deliver(const Report& r) {
  switch (r.kind) {
    case Report::Move: input().cursorMoved(r.x, r.y); break;
    case Report::Button: input().mouseButton(r.code, r.pressed); break;
    case Report::Enter: input().cursorEntered(true); break;
    case Report::Leave: input().cursorEntered(false); break;
    case Report::Scroll: input().scrolled(r.x, r.y); break;
    case Report::Key: input().key(r.code, r.code, 0, r.pressed, r.repeat); break;
    case Report::Resize:
      systemWidth_ = static_cast<int>(r.x);
      systemHeight_ = static_cast<int>(r.y);
      input().resized(systemWidth_, systemHeight_);
      // The framebuffer follows the window's size here, while minimising and restoring report it
      // first. At scale 2, a resize to 800 x 600 gives 1600 x 1200.
      reportFramebuffer(systemWidth_ * pixelScale_, systemHeight_ * pixelScale_);
      break;
    case Report::Framebuffer:
      reportFramebuffer(static_cast<int>(r.x), static_cast<int>(r.y));
      break;
    case Report::Minimise:
    case Report::Restore:
      input().iconified(r.kind == Report::Minimise);
      if (r.kind == Report::Minimise) {
        // A minimised window measures 0 x 0, so its size is kept for Restore to bring back. Queue
        // the two in pairs: a second Minimise in a row would save 0 x 0.
        restoredWidth_ = systemWidth_;
        restoredHeight_ = systemHeight_;
        systemWidth_ = systemHeight_ = 0;
      } else {
        systemWidth_ = restoredWidth_;
        systemHeight_ = restoredHeight_;
      }
      reportFramebuffer(systemWidth_ * pixelScale_, systemHeight_ * pixelScale_);
      input().resized(systemWidth_, systemHeight_);
      break;
    case Report::CloseRequest:
      // Only a request: `closed` stays unset until close() is called.
      shouldClose_ = true;
      input().closeRequested();
      break;
    case Report::Action: r.action(); break;
  }
}

void ScriptedWindow::queue(Report report) { queue_.push_back(std::move(report)); }

void ScriptedWindow::queueMove(double x, double y) { queue({Report::Move, x, y}); }
void ScriptedWindow::queueButton(int button, bool pressed) {
  queue({Report::Button, 0, 0, button, pressed});
}
void ScriptedWindow::queueEnter(bool entered) { queue({entered ? Report::Enter : Report::Leave}); }
void ScriptedWindow::queueScroll(double x, double y) { queue({Report::Scroll, x, y}); }
void ScriptedWindow::queueKey(int key, bool pressed, bool repeat) {
  queue({Report::Key, 0, 0, key, pressed, repeat});
}
void ScriptedWindow::queueResize(int width, int height) {
  queue({Report::Resize, static_cast<double>(width), static_cast<double>(height)});
}
void ScriptedWindow::queueIconify(bool iconified) {
  queue({iconified ? Report::Minimise : Report::Restore});
}
void ScriptedWindow::queueClose() { queue({Report::CloseRequest}); }
// Takes effect when delivered, in its turn among the other reports, not when queued.
void ScriptedWindow::queueFramesWanted(bool wanted) {
  queueAction([this, wanted] { framesWanted = wanted; });
}
// Lets a test run code between two input reports; whatever the action queues waits for the next
// poll or wait.
void ScriptedWindow::queueAction(std::function<void()> action) {
  Report r(Report::Action);
  r.action = std::move(action);
  queue(std::move(r));
}

int ScriptedWindow::count(Call call) const {
  int n = 0;
  for (Call c : calls) n += c == call;
  return n;
}
