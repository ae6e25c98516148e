#pragma once

#include <memory>

#include "ofAppBaseWindow.h"
#include "ofGLFWFramePacer.h"
#include "ofGLFWMapWatch.h"
#include "ofGLRenderer.h"
#include "ofPixelScale.h"

struct GLFWwindow;

// The window backend on GLFW 3, for every desktop (X11, Wayland, Windows).
// It only translates: each GLFW callback converts key codes and button
// numbers and forwards to input(); what differs between window systems is
// behind ofGLFWDisplay.
class ofAppGLFWWindow : public ofAppBaseWindow {
 public:
  // From here on GLFW's error reports go to the log.
  ofAppGLFWWindow();
  ~ofAppGLFWWindow() override;

  bool setup(const ofGLWindowSettings& settings) override;
  void makeCurrent() override;
  void show() override;
  void close() override;
  void swapBuffers() override;
  void pollEvents() override;
  // Not while minimised, nor while the window manager has it unmapped or
  // marks it hidden, nor (Wayland) before the compositor asks for the next
  // frame.
  bool wantsFrame() override;
  void waitEvents(double timeoutSeconds) override;
  bool getWindowShouldClose() override;
  void setWindowShouldClose() override;
  void refreshSize() override;
  void setVerticalSync(bool on) override;
  ofBaseRenderer* renderer() override { return &renderer_; }

  GLFWwindow* getGLFWWindow() const { return window_; }

  // GLFW's key code to the framework's numbering (Escape is 27); printable
  // keys become their ASCII character, lower case unless shift is held.
  static int translateKey(int glfwKey, int glfwMods);
  // GLFW's buttons (left 0, right 1, middle 2) to the framework's (left 0,
  // middle 1, right 2); further buttons keep their number.
  static int translateButton(int glfwButton);

 private:
  static void onError(int code, const char* description);
  static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void onCursorPos(GLFWwindow* w, double x, double y);
  static void onCursorEnter(GLFWwindow* w, int entered);
  static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void onWindowSize(GLFWwindow* w, int width, int height);
  // Reports the framebuffer to the pixel-factor rule and shrinks as it says.
  static void onFramebufferSize(GLFWwindow* w, int width, int height);
  static void onIconify(GLFWwindow* w, int iconified);
  static void onClose(GLFWwindow* w);
  static void onScroll(GLFWwindow* w, double x, double y);
  static void onDrop(GLFWwindow* w, int count, const char** paths);
  static ofAppGLFWWindow* from(GLFWwindow* w);
  // After a poll: a lost connection to the window system is the backend's
  // failure, status 1.
  void checkConnection();
  ofPixelScale::Size windowSize() const;
  ofPixelScale::Size framebufferSize() const;
  // Tells GLFW the drawing limit as the window's largest size.
  void tellSizeLimit();
  // Asks a window that grew past the drawing limit back to it.
  void keepWithinLimit(int width, int height);

  GLFWwindow* window_ = nullptr;
  int toldScale_ = 0;
  ofGLRenderer renderer_;
  ofGLFWMapWatch mapWatch_;
  ofGLFWFramePacer pacer_;
};
