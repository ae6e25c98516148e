#include <GL/glew.h>
// GLEW first: it must be included before any other GL header.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "CountingAllocator.h"
#include "GLDriver.h"
#include "XvfbServer.h"
#include "ofApp.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofMainLoop.h"
// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {
constexpr int warmUpFrames = 20;
constexpr int countedFrames = 100;

// The swarm on the real GLFW window and GL renderer, driven frame by frame
// through the frame loop, with the X pointer moved between frames by a
// connection of the test's own so that the backend's callbacks deliver it.
class RealFrames : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = std::make_shared<ofAppGLFWWindow>();
    if (!ofSetupWindow(window, ofGLWindowSettings{})) return;
    keepGLDriverLoaded();
    app = std::make_shared<ofApp>();
    ofGetMainLoop()->run(app);
    pointer = XOpenDisplay(nullptr);
  }
  static void TearDownTestSuite() {
    if (pointer) XCloseDisplay(pointer);
    app.reset();
    ofExitCallback();
  }

  // A pointer circling the centre at 200 to 300 pixels: squares both chase
  // it and jump away from it.
  static void movePointer(int frame) {
    const double t = 0.05 * frame;
    x = static_cast<int>(512 + 300 * std::cos(t));
    y = static_cast<int>(384 + 200 * std::sin(t));
    int left = 0, top = 0;
    glfwGetWindowPos(window->getGLFWWindow(), &left, &top);
    XWarpPointer(pointer, 0, DefaultRootWindow(pointer), 0, 0, 0, 0, left + x, top + y);
    XSync(pointer, False);
  }

  // `frames` iterations of the frame loop, the allocations of each counted
  // when `counted`; the pointer moves between them, outside the count.
  // `delivered` counts the iterations whose poll gave the application the
  // pointer's new position.
  static AllocationCounts run(int frames, bool counted) {
    AllocationCounts total;
    ofMainLoop& loop = *ofGetMainLoop();
    for (int i = 0; i < frames; ++i) {
      movePointer(++frameNumber);
      if (!counted) {
        loop.loopOnce();
        continue;
      }
      const AllocationCounts c = countDuring([&loop] { loop.loopOnce(); });
      total.news += c.news;
      total.mallocs += c.mallocs;
      total.ownMallocs += c.ownMallocs;
      delivered += app->lastMouseX == x && app->lastMouseY == y;
    }
    return total;
  }

  static std::shared_ptr<ofAppGLFWWindow> window;
  static std::shared_ptr<ofApp> app;
  static Display* pointer;
  static int frameNumber;
  static int x, y;  // where the pointer was moved last, in the window
  static int delivered;
};

std::shared_ptr<ofAppGLFWWindow> RealFrames::window;
std::shared_ptr<ofApp> RealFrames::app;
Display* RealFrames::pointer = nullptr;
int RealFrames::frameNumber = 0;
int RealFrames::x = 0;
int RealFrames::y = 0;
int RealFrames::delivered = 0;
}  // namespace

// What is counted, on the main thread only (the driver's rasterizer threads
// are its own): every operator new, from whatever code, and the mallocs that
// the framework and the application request, directly or through the C and
// C++ runtime. Not counted: the mallocs that the X libraries and the GL driver
// make inside the calls the backend and the renderer must make (polling,
// swapping, drawing); they are printed as a figure.
TEST_F(RealFrames, FramesOfTheGLRendererAndTheGLFWBackendAllocateNothingOfTheirOwn) {
  ASSERT_TRUE(window->getGLFWWindow() && pointer) << "no GL window or X connection";
  run(warmUpFrames, false);
  forgetCountedCallers();
  const AllocationCounts c = run(countedFrames, true);
  EXPECT_EQ(c.news, 0) << describeCountedCallers();
  if (mallocIsCounted) {
    EXPECT_EQ(c.ownMallocs, 0) << describeCountedCallers();
    std::printf("X and GL libraries' own mallocs, not counted: %.1f per frame\n",
                static_cast<double>(c.mallocs) / countedFrames);
  }
  // The backend's input path ran while counted: most moves arrived in time
  // for the next poll.
  EXPECT_GT(delivered, countedFrames / 2);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(makeXvfbEnvironment());
  return RUN_ALL_TESTS();
}
