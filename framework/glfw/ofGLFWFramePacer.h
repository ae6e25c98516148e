#pragma once

struct GLFWwindow;

// Paces a GLFW window's frames by the compositor's own requests where the
// window system sends them (Wayland's frame callbacks), instead of by a swap
// that waits: a compositor asks for no frame of a window nobody sees
// (minimised, behind a locked screen), and a swap waiting for that request
// would never return. Where the window system has no such requests (X11,
// Windows) it does nothing and the swap interval paces as before.
class ofGLFWFramePacer {
 public:
  ofGLFWFramePacer() = default;
  ~ofGLFWFramePacer() { detach(); }
  ofGLFWFramePacer(const ofGLFWFramePacer&) = delete;
  ofGLFWFramePacer& operator=(const ofGLFWFramePacer&) = delete;

  // Starts pacing `window` if its window system sends frame requests;
  // whether it does. The swap interval is then to stay 0.
  bool attach(GLFWwindow* window);
  // Stops pacing; before the window is destroyed.
  void detach();
  bool paces() const { return surface_ != nullptr; }
  // Vertical sync: on, each frame waits for the compositor's request; off,
  // frames run flat out.
  void setEnabled(bool on);
  // Just before a swap: asks for a request for the frame after this one.
  void beforeSwap();
  // Whether the compositor has asked for a frame since the last swap
  // (always, while not pacing or not enabled).
  bool wantsFrame();
  // Waits at most timeoutSeconds for the window system's connection to
  // bring anything, and takes in the compositor's requests; the window
  // system's other reports then wait for a poll. False, without waiting,
  // while not pacing.
  bool wait(double timeoutSeconds);
  // The compositor's answer to the frame request `callback`: it asks for
  // the next frame.
  void frameRequested(void* callback);

 private:
  void* surface_ = nullptr;   // a wrapper of the window's surface, on the pacer's queue
  void* callback_ = nullptr;  // the frame request not yet answered
  bool enabled_ = false;
};
