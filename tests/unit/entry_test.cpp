// src/main.cpp itself runs here: it is compiled into this binary with main
// renamed to swarmMain and its two framework calls renamed to the doubles
// below, which run the real framework start-up and frame loop on a scripted
// window instead of a GLFW one. Every operator new of this binary hands out
// memory filled with garbage, so what main leaves uninitialised shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Emulator.h"
#include "ScriptedWindow.h"
#include "ofApp.h"
#include "ofAppRunner.h"

int swarmMain();
void entrySetupOpenGL(int width, int height, ofWindowMode mode);
int entryRunApp(ofBaseApp* app);

namespace {
constexpr unsigned char garbage = 0xA5;

void* allocate(std::size_t n) {
  if (n == 0) n = 1;
  void* p = std::malloc(n);
  if (p) std::memset(p, garbage, n);
  return p;
}

void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

// What main passed to the two framework calls, and the application's state
// at the moment main handed it over.
struct EntryRecord {
  bool setUpCalled = false;
  int width = 0, height = 0;
  ofWindowMode mode = OF_FULLSCREEN;
  bool windowSetUp = false;
  std::shared_ptr<ScriptedWindow> window;
  bool handedOver = false;
  int pointerX = -1, pointerY = -1;
  int nonZeroFloats = -1;  // array elements of the application not zero
  bool printFirstSquares = false;
} entry;

// How many elements of the four square arrays are not zero.
int nonZeroElements(const ofApp& app) {
  const float* arrays[] = {app.squareX, app.squareY, app.squareDist, app.squareSize};
  int n = 0;
  for (const float* a : arrays) {
    for (int i = 0; i < ofApp::squareCount; ++i) n += a[i] != 0;
  }
  return n;
}
}  // namespace

void* operator new(std::size_t n) { return orThrow(allocate(n)); }
void* operator new[](std::size_t n) { return orThrow(allocate(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
// Not inlined: the compiler would see free() on memory from operator new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

void entrySetupOpenGL(int width, int height, ofWindowMode mode) {
  entry.setUpCalled = true;
  entry.width = width;
  entry.height = height;
  entry.mode = mode;
  entry.window = std::make_shared<ScriptedWindow>(width, height);
  ofGLWindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.windowMode = mode;
  entry.windowSetUp = ofSetupWindow(entry.window, settings);
}

int entryRunApp(ofBaseApp* base) {
  const ofApp* app = dynamic_cast<const ofApp*>(base);
  entry.handedOver = app != nullptr;
  if (app) {
    entry.pointerX = app->lastMouseX;
    entry.pointerY = app->lastMouseY;
    entry.nonZeroFloats = nonZeroElements(*app);
  }
  if (app && entry.printFirstSquares) {
    // After setup and the first (frozen) update: where the run starts.
    entry.window->onSwap = [app] {
      if (entry.window->swaps > 0) return;
      for (int i = 0; i < 4; ++i) std::printf("%.9g %.9g\n", app->squareX[i], app->squareY[i]);
    };
  }
  // The close button after the first frame ends the run.
  if (entry.window) entry.window->queueClose();
  return ofRunApp(base);
}

TEST(Entry, TheGarbageFillShowsWhereNothingInitialises) {
  ofApp* app = new ofApp;  // default-initialised: the arrays keep the fill
  unsigned char bytes[sizeof app->squareX];
  std::memcpy(bytes, app->squareX, sizeof bytes);
  delete app;
  for (unsigned char b : bytes) ASSERT_EQ(b, garbage);
}

TEST(Entry, MainSetsUpTheWindowThenRunsAZeroFilledApplication) {
  EXPECT_EQ(swarmMain(), 0);
  EXPECT_TRUE(entry.setUpCalled);
  EXPECT_EQ(entry.width, 1024);
  EXPECT_EQ(entry.height, 768);
  EXPECT_EQ(entry.mode, OF_WINDOW);
  EXPECT_TRUE(entry.windowSetUp);
  ASSERT_TRUE(entry.handedOver) << "main handed an ofApp to ofRunApp";
  EXPECT_EQ(entry.nonZeroFloats, 0) << "main creates the application value-initialised";
  EXPECT_EQ(entry.pointerX, 0);
  EXPECT_EQ(entry.pointerY, 0);
  EXPECT_EQ(entry.window->swaps, 1) << "one frame, then the close request ended the run";
  EXPECT_TRUE(entry.window->closed);
}

// Each run seeds the generator at start-up from the time and its process id,
// so two runs of the program start from different squares.
TEST(Entry, TwoRunsStartWithDifferentSquares) {
  const std::string self = currentExecutable();
  ASSERT_FALSE(self.empty());
  // A cross-built binary runs itself again under its emulator.
  const std::vector<std::string> argv = underEmulator({self, "--first-squares"});
  std::string firstSquares[2];
  for (std::string& squares : firstSquares) {
    ChildProcess run;
    ASSERT_TRUE(run.start(argv));
    // A bound for a run that hangs, not a time it must keep.
    const auto status = run.wait(120);
    ASSERT_TRUE(status && exitCode(*status) == 0)
        << (status ? describeStatus(*status) : "still running") << "\n"
        << run.err();
    squares = run.out();
    int lines = 0;
    for (char c : squares) lines += c == '\n';
    ASSERT_EQ(lines, 4) << squares;
  }
  EXPECT_NE(firstSquares[0], firstSquares[1]);
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--first-squares") == 0) {
    entry.printFirstSquares = true;
    return swarmMain();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
