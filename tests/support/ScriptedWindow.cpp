#include "ScriptedWindow.h"

ScriptedWindow::ScriptedWindow(int width, int height, int pixelScale, bool scaleKnownAtCreation)
    : systemWidth_(width),
      systemHeight_(height),
      pixelScale_(pixelScale),
      scaleKnownAtCreation_(scaleKnownAtCreation) {
  calls.reserve(1 << 16);
  queue_.reserve(1 << 15);
}

bool ScriptedWindow::setup(const ofGLWindowSettings& settings) {
  record(Call::Setup);
  if (failSetup) return false;
  const int density = scaleKnownAtCreation_ ? pixelScale_ : 1;
  if (const auto shrink = input().scale().windowCreated(
          {systemWidth_, systemHeight_}, {systemWidth_ * density, systemHeight_ * density},
          settings.windowMode == OF_WINDOW)) {
    systemWidth_ = shrink->width;
    systemHeight_ = shrink->height;
  }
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
    ofWindowReport r;
    r.kind = ofWindowReport::Framebuffer;
    r.x = systemWidth_ * pixelScale_;
    r.y = systemHeight_ * pixelScale_;
    queue(r);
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
  if (onSwap) onSwap();
  record(Call::Swap);
  ++swaps;
}

void ScriptedWindow::refreshSize() {
  record(Call::RefreshSize);
  input().setStoredSize(systemWidth_, systemHeight_);
}

void ScriptedWindow::setSystemSize(int width, int height) {
  systemWidth_ = width;
  systemHeight_ = height;
}

void ScriptedWindow::pollEvents() {
  record(Call::Poll);
  ++polls;
  deliverQueued();
}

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
  for (std::size_t i = 0; i < n && !closed; ++i) deliver(queue_[i]);
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void ScriptedWindow::deliver(const Queued& queued) {
  if (queued.action) {
    queued.action();
    return;
  }
  const ofWindowReport& r = queued.report;
  if (ofDeliverReport(input(), r)) return;
  switch (r.kind) {
    case ofWindowReport::Resize:
      systemWidth_ = static_cast<int>(r.x);
      systemHeight_ = static_cast<int>(r.y);
      input().resized(systemWidth_, systemHeight_);
      reportFramebuffer(systemWidth_ * pixelScale_, systemHeight_ * pixelScale_);
      break;
    case ofWindowReport::Framebuffer:
      reportFramebuffer(static_cast<int>(r.x), static_cast<int>(r.y));
      break;
    case ofWindowReport::Iconify:
      input().iconified(r.pressed != 0);
      if (r.pressed) {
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
    case ofWindowReport::CloseRequest:
      shouldClose_ = true;
      input().closeRequested();
      break;
    default: break;
  }
}

void ScriptedWindow::queue(ofWindowReport report) { queue_.push_back({report, {}}); }

namespace {
ofWindowReport report(ofWindowReport::Kind kind, double x = 0, double y = 0) {
  ofWindowReport r;
  r.kind = kind;
  r.x = x;
  r.y = y;
  return r;
}
}  // namespace

void ScriptedWindow::queueMove(double x, double y) { queue(report(ofWindowReport::Move, x, y)); }
void ScriptedWindow::queueButton(int button, bool pressed) {
  ofWindowReport r = report(ofWindowReport::Button);
  r.button = button;
  r.pressed = pressed;
  queue(r);
}
void ScriptedWindow::queueEnter(bool entered) {
  ofWindowReport r = report(ofWindowReport::Enter);
  r.pressed = entered;
  queue(r);
}
void ScriptedWindow::queueScroll(double x, double y) {
  queue(report(ofWindowReport::Scroll, x, y));
}
void ScriptedWindow::queueKey(int key, bool pressed, bool repeat) {
  ofWindowReport r = report(ofWindowReport::Key);
  r.key = r.keyCode = key;
  r.pressed = pressed;
  r.repeat = repeat;
  queue(r);
}
void ScriptedWindow::queueResize(int width, int height) {
  queue(report(ofWindowReport::Resize, width, height));
}
void ScriptedWindow::queueIconify(bool iconified) {
  ofWindowReport r = report(ofWindowReport::Iconify);
  r.pressed = iconified;
  queue(r);
}
void ScriptedWindow::queueClose() { queue(report(ofWindowReport::CloseRequest)); }
void ScriptedWindow::queueFramesWanted(bool wanted) {
  queueAction([this, wanted] { framesWanted = wanted; });
}
void ScriptedWindow::queueAction(std::function<void()> action) {
  queue_.push_back({report(ofWindowReport::None), std::move(action)});
}

int ScriptedWindow::count(Call call) const {
  int n = 0;
  for (Call c : calls) n += c == call;
  return n;
}
