// The real GLFW window as the program's start-up leaves it, and the GLFW
// backend's own input path driven by real X input. ctest runs each test in
// a process of its own, on the binary's private Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "GLDriver.h"
#include "XClient.h"
#include "XSession.h"
#include "XvfbServer.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofMainLoop.h"
// Xlib's macros last: they clash with names in the headers above.
#include <GL/glx.h>
#include <GLFW/glfw3.h>

// What the framework asks of GLFW, recorded on its way. The binary is linked
// with --wrap for these functions: the framework's calls come here, and
// each passes on to GLFW's own (__real_), whether GLFW is a shared library
// or linked in.
namespace {
std::map<int, int> windowHints;
int swapInterval = -1;
// The framework's cursor callback, and the last position GLFW reported to it.
GLFWcursorposfun frameworkCursorPos = nullptr;
double reportedX = 0, reportedY = 0;
long cursorReports = 0;
// The last frame as the window presented it: the back buffer read just
// before the swap, RGBA, bottom row first.
std::vector<unsigned char> presented;
int presentedWidth = 0, presentedHeight = 0;

void noteCursorPos(GLFWwindow* w, double x, double y) {
  reportedX = x;
  reportedY = y;
  ++cursorReports;
  frameworkCursorPos(w, x, y);
}
}  // namespace

extern "C" {
void __real_glfwWindowHint(int hint, int value);
GLFWcursorposfun __real_glfwSetCursorPosCallback(GLFWwindow* w, GLFWcursorposfun callback);
void __real_glfwSwapBuffers(GLFWwindow* w);
void __real_glfwSwapInterval(int interval);

void __wrap_glfwWindowHint(int hint, int value) {
  windowHints[hint] = value;
  __real_glfwWindowHint(hint, value);
}

GLFWcursorposfun __wrap_glfwSetCursorPosCallback(GLFWwindow* w, GLFWcursorposfun callback) {
  const GLFWcursorposfun previous = frameworkCursorPos;
  frameworkCursorPos = callback;
  __real_glfwSetCursorPosCallback(w, callback ? &noteCursorPos : nullptr);
  return previous;
}

void __wrap_glfwSwapBuffers(GLFWwindow* w) {
  glfwGetFramebufferSize(w, &presentedWidth, &presentedHeight);
  presented.resize(static_cast<size_t>(presentedWidth) * presentedHeight * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, presentedWidth, presentedHeight, GL_RGBA, GL_UNSIGNED_BYTE, presented.data());
  __real_glfwSwapBuffers(w);
}

void __wrap_glfwSwapInterval(int interval) {
  swapInterval = interval;
  __real_glfwSwapInterval(interval);
}
}

namespace {

// The program's start-up: the framework's window, hidden, context current.
GLFWwindow* setUpTheProgramsWindow() {
  ofSetupOpenGL(1024, 768, OF_WINDOW);  // ends the process on failure
  keepGLDriverLoaded();
  auto* window = dynamic_cast<ofAppGLFWWindow*>(ofGetCurrentWindow());
  return window ? window->getGLFWWindow() : nullptr;
}

std::string displayName() {
  const char* d = std::getenv("DISPLAY");
  return d ? d : "";
}

// Waits until the X server has the window in the map state asked for.
bool waitForViewable(XClient& x, XClient::WindowId window, bool viewable) {
  const double deadline = now() + patienceSeconds;
  while (now() < deadline) {
    const auto g = x.geometry(window);
    if (g && g->viewable == viewable) return true;
    sleepFor(0.005);
  }
  return false;
}

}  // namespace

TEST(GlfwWindow, RightAfterStartUpHasTheFrameworksSettings) {
  GLFWwindow* w = setUpTheProgramsWindow();
  ASSERT_TRUE(w);

  // Hidden: for GLFW and for the X server.
  EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_VISIBLE), GLFW_FALSE);
  XClient x(displayName());
  const XClient::WindowId xWindow = x.findWindow(getpid());
  ASSERT_NE(xWindow, 0u) << "no X window of this process";
  const auto g = x.geometry(xWindow);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->viewable) << "shown before the first frame";

  struct Attribute {
    const char* name;
    int attribute, expected;
  } const attributes[] = {
      {"decorated", GLFW_DECORATED, GLFW_TRUE},
      {"resizable", GLFW_RESIZABLE, GLFW_TRUE},
      {"iconified", GLFW_ICONIFIED, GLFW_FALSE},
      {"client API", GLFW_CLIENT_API, GLFW_OPENGL_API},
      {"forward-compatible", GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE},
  };
  for (const Attribute& a : attributes) {
    EXPECT_EQ(glfwGetWindowAttrib(w, a.attribute), a.expected) << a.name;
  }
  EXPECT_NE(glfwGetWindowAttrib(w, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);

  // The context asked for, and the one given: Mesa answers a 2.1 request
  // with its newest compatibility profile.
  EXPECT_EQ(windowHints[GLFW_CONTEXT_VERSION_MAJOR], 2);
  EXPECT_EQ(windowHints[GLFW_CONTEXT_VERSION_MINOR], 1);
  EXPECT_NE(windowHints[GLFW_OPENGL_PROFILE], GLFW_OPENGL_CORE_PROFILE);
  const int major = glfwGetWindowAttrib(w, GLFW_CONTEXT_VERSION_MAJOR);
  const int minor = glfwGetWindowAttrib(w, GLFW_CONTEXT_VERSION_MINOR);
  EXPECT_TRUE(major > 2 || (major == 2 && minor >= 1)) << major << "." << minor;
  if (major > 3 || (major == 3 && minor >= 2)) {
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << profile;
    EXPECT_FALSE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << profile;
  }
  if (major >= 3) {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_FALSE(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) << flags;
  }

  // The default framebuffer that the context draws into.
  struct Buffer {
    const char* name;
    GLenum query;
    GLint expected;
  } const buffers[] = {
      {"depth bits", GL_DEPTH_BITS, 24},
      {"stencil bits", GL_STENCIL_BITS, 0},
      {"red bits", GL_RED_BITS, 8},
      {"green bits", GL_GREEN_BITS, 8},
      {"blue bits", GL_BLUE_BITS, 8},
      {"alpha bits", GL_ALPHA_BITS, 8},
      {"double-buffered", GL_DOUBLEBUFFER, GL_TRUE},
      {"stereo", GL_STEREO, GL_FALSE},
  };
  for (const Buffer& b : buffers) {
    GLint value = -1;
    glGetIntegerv(b.query, &value);
    EXPECT_EQ(value, b.expected) << b.name;
  }
  // Multisampling: 4 samples asked for; whether they are granted is the
  // system's (Debian 12's Mesa offers them on Xvfb, Debian 13's does not),
  // but what is granted is 4 or none.
  EXPECT_EQ(windowHints[GLFW_SAMPLES], 4) << "samples asked for";
  GLint samples = -1, sampleBuffers = -1;
  glGetIntegerv(GL_SAMPLES, &samples);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  EXPECT_TRUE((samples == 4 && sampleBuffers == 1) || (samples == 0 && sampleBuffers == 0))
      << samples << " samples in " << sampleBuffers << " sample buffers";
  std::printf("%d samples granted\n", samples);

  // Vertical sync: the interval asked of GLFW, and the drawable's own where
  // Mesa's GLX reports it (its llvmpipe on Xvfb has no swap control).
  EXPECT_EQ(swapInterval, 1) << "vertical sync";
  Display* dpy = glXGetCurrentDisplay();
  const char* glx = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
  if (glx && std::strstr(glx, "GLX_EXT_swap_control ")) {
    unsigned interval = 0;
    glXQueryDrawable(dpy, glXGetCurrentDrawable(), GLX_SWAP_INTERVAL_EXT, &interval);
    EXPECT_EQ(interval, 1u) << "the drawable's swap interval";
  } else {
    std::printf("GLX reports no swap interval; the interval asked for is checked\n");
  }

  // The first frame shows it.
  auto app = std::make_shared<ofBaseApp>();
  ofGetMainLoop()->run(app);
  EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_VISIBLE), GLFW_FALSE) << "shown by setup";
  ofGetMainLoop()->loopOnce();
  EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_VISIBLE), GLFW_TRUE);
  EXPECT_TRUE(waitForViewable(x, xWindow, true)) << "not shown by the first frame";
}

// A compositor that blends a window by its alpha (wlroots, kwin) shows the
// desktop through it wherever that alpha is below 1. Whatever the
// application blends, the frame the window presents is opaque, in the
// colours the blending gave: one layer of green at 10/255 over the black
// background, one of red at 128/255.
TEST(GlfwWindow, PresentsEveryPixelOpaqueInTheBlendedColours) {
  GLFWwindow* w = setUpTheProgramsWindow();
  ASSERT_TRUE(w);
  struct Translucent : ofBaseApp {
    void setup() override { ofBackground(0); }
    void draw() override {
      ofSetColor(0, 255, 0, 10);
      ofDrawRectangle(100, 100, 200, 200);
      ofSetColor(255, 0, 0, 128);
      ofDrawRectangle(500, 300, 100, 100);
    }
  };
  ofGetMainLoop()->run(std::make_shared<Translucent>());
  ofGetMainLoop()->loopOnce();
  ASSERT_EQ(presentedWidth, 1024);
  ASSERT_EQ(presentedHeight, 768);

  int translucent = 0;
  for (size_t i = 3; i < presented.size(); i += 4) translucent += presented[i] != 255;
  EXPECT_EQ(translucent, 0) << "pixels presented with alpha below 1";
  struct Probe {
    int x, y;  // from the top left
    int r, g, b;
  } const probes[] = {{200, 200, 0, 10, 0}, {550, 350, 128, 0, 0}, {800, 100, 0, 0, 0}};
  for (const Probe& p : probes) {
    const unsigned char* px =
        &presented[(static_cast<size_t>(presentedHeight - 1 - p.y) * presentedWidth + p.x) * 4];
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}),
              (std::vector<int>{p.r, p.g, p.b, 255}))
        << "at (" << p.x << ", " << p.y << ")";
  }
}

// A drag that leaves the window goes on reporting positions past its edges,
// and the backend passes them on unclipped, into lastMouseX and lastMouseY.
// The window sits at (100, 100) on the screen; the targets are in window
// coordinates, around each edge: -1, 0, w - 1, w, w + 1 and far outside.
TEST(GlfwWindow, DragPastTheEdgesReachesTheApplicationUnclipped) {
  GLFWwindow* w = setUpTheProgramsWindow();
  ASSERT_TRUE(w);
  auto app = std::make_shared<ofBaseApp>();
  const std::shared_ptr<ofMainLoop> loop = ofGetMainLoop();
  loop->run(app);
  loop->loopOnce();  // shows the window

  XClient x(displayName());
  const XClient::WindowId xWindow = x.findWindow(getpid());
  ASSERT_TRUE(waitForViewable(x, xWindow, true));
  constexpr int left = 100, top = 100;
  glfwSetWindowPos(w, left, top);
  const double placed = now() + patienceSeconds;
  for (auto g = x.geometry(xWindow); !(g && g->x == left && g->y == top); g = x.geometry(xWindow)) {
    ASSERT_LT(now(), placed) << "the window did not move";
    loop->loopOnce();
  }

  // Moves the pointer to (wx, wy) in the window and runs frames until GLFW
  // has reported it to the backend; by then the application has it.
  const auto pointTo = [&](int wx, int wy) -> testing::AssertionResult {
    const int sx = left + wx, sy = top + wy;
    if (runCommand({"xdotool", "mousemove", std::to_string(sx), std::to_string(sy)}) != 0) {
      return testing::AssertionFailure() << "xdotool mousemove";
    }
    const double deadline = now() + patienceSeconds;
    while (cursorReports == 0 || reportedX != wx || reportedY != wy) {
      if (now() > deadline) return testing::AssertionFailure() << "GLFW reported no move";
      loop->loopOnce();
    }
    if (app->lastMouseX == wx && app->lastMouseY == wy) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "GLFW reported (" << wx << ", " << wy << "); the application recorded ("
           << app->lastMouseX << ", " << app->lastMouseY << ")";
  };

  ASSERT_TRUE(pointTo(500, 300));
  ASSERT_EQ(runCommand({"xdotool", "mousedown", "1"}), 0);
  struct Target {
    int x, y;
  } const targets[] = {
      {-1, 300},  {0, 300},   {1023, 300}, {1024, 300}, {1025, 300}, {500, -1},
      {500, 767}, {500, 768}, {500, 769},  {-100, -90}, {1170, 900}, {1179, -100},
  };
  for (const Target& t : targets) EXPECT_TRUE(pointTo(t.x, t.y));
  ASSERT_EQ(runCommand({"xdotool", "mouseup", "1"}), 0);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(makeXvfbEnvironment());
  return RUN_ALL_TESTS();
}
