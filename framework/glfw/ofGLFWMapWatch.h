#pragma once

struct GLFWwindow;

// Whether the window manager shows the window at all, where GLFW does not
// say: on X11 a window moved to another workspace is unmapped without any
// GLFW callback, and a window manager may mark a window hidden
// (_NET_WM_STATE_HIDDEN) and leave it mapped. Each window system has its own implementation file,
// chosen by the build; where there is nothing to watch the window counts as mapped.
class ofGLFWMapWatch {
 public:
  ofGLFWMapWatch() = default;
  ~ofGLFWMapWatch() { stop(); }
  ofGLFWMapWatch(const ofGLFWMapWatch&) = delete;
  ofGLFWMapWatch& operator=(const ofGLFWMapWatch&) = delete;

  // Starts watching the window, which is hidden yet.
  void start(GLFWwindow* window);
  // The window has just been shown: it counts as mapped until told otherwise.
  void shown() { mapped_ = true; }
  // Reads every report that arrived, without waiting.
  void update();
  // Stops watching; the window counts as in sight again.
  void stop();
  // Mapped, and not marked hidden.
  bool inSight() const { return mapped_ && !markedHidden_; }

 private:
  // The watch's own connection to the window system, when it has one.
  void* connection_ = nullptr;
  unsigned long window_ = 0;
  // The atoms _NET_WM_STATE and _NET_WM_STATE_HIDDEN on that connection.
  unsigned long netWmState_ = 0, netWmStateHidden_ = 0;
  bool mapped_ = true;
  bool markedHidden_ = false;
};
