#pragma once

struct GLFWwindow;

// Whether the window manager shows the window at all, where GLFW does not
// say: on X11 a window moved to another workspace is unmapped without any
// GLFW callback. Each window system has its own implementation file, chosen
// by the build; where there is nothing to watch the window counts as mapped.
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
  // Stops watching; the window counts as mapped again.
  void stop();
  bool mapped() const { return mapped_; }

 private:
  // The watch's own connection to the window system, when it has one.
  void* connection_ = nullptr;
  unsigned long window_ = 0;
  bool mapped_ = true;
};
