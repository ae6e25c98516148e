// Whole frames of the real application in a real GLFW window with the GL
// renderer, against the cheapest way to put the same pixels on screen with
// this GL stack, and against a frame that only clears and swaps. Vertical
// sync is off, so every frame runs flat out; the buffer swap ends each
// frame's GL work, as in the program.
//
// Scenes, all on the same window, the pointer held at its centre:
//   swarm    one iteration of the frame loop: update, draw, swap, poll
//   batched  the same update, then the same squares at the same places as one
//            array of positions and colours and one glDrawArrays, with the
//            same clear, view and blending; swap and poll. (A position-only
//            array with the colour set once by glColor4f measured about 8%
//            slower on llvmpipe, so it is not the cheapest way.)
//   empty    clear and swap
//
// Usage: swarm_frame_bench [--warmup N] [--frames N] [--rounds N] [--label NAME]
// (a label, such as the window system it runs on, goes into every line printed)
// Each scene is warmed up (120 frames), then the scenes are timed in turn in
// short rounds (30 rounds of 20 frames, every other round in reverse
// order), each round of each scene starting from the same squares and the
// same random seed, so that all scenes draw the same frames and a change in
// the machine's load falls on all of them alike. A scene's line reports its median round; the ratio
// is the median over rounds of the ratio of the two scenes' rates in the same round.
#include <GL/glew.h>
// GLEW first: it must be included before any other GL header.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofApp.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofMainLoop.h"
#include "ofMath.h"
#include "ofOs.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int centreX = 512;
constexpr int centreY = 384;
constexpr int verticesPerSquare = 6;

struct Options {
  int warmup = 120;
  int frames = 20;
  int rounds = 30;
  std::string label;  // " (NAME)" when given
};

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--label") == 0 && i + 1 < argc) {
      o.label = std::string(" (") + argv[++i] + ")";
      continue;
    }
    int* target = nullptr;
    if (std::strcmp(argv[i], "--warmup") == 0) target = &o.warmup;
    if (std::strcmp(argv[i], "--frames") == 0) target = &o.frames;
    if (std::strcmp(argv[i], "--rounds") == 0) target = &o.rounds;
    if (!target || i + 1 >= argc) return false;
    *target = std::atoi(argv[++i]);
  }
  return o.warmup >= 0 && o.frames > 0 && o.rounds > 0;
}

struct Scene {
  const char* name;
  std::function<void()> frame;
  std::vector<double> msPerFrame;  // one entry per round
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class FrameBench {
 public:
  bool setup() {
    window_ = std::make_shared<ofAppGLFWWindow>();
    ofGLWindowSettings settings;
    if (!ofSetupWindow(window_, settings)) return false;
    loop_ = ofGetMainLoop();
    app_ = std::make_shared<ofApp>();
    loop_->run(app_);
    window_->setVerticalSync(false);
    holdPointer();
    return true;
  }

  // The pointer at the centre, through the path the GLFW callback takes.
  // Repeated before each timed stretch, since mapping the window under the
  // X pointer reports the X pointer's position once.
  void holdPointer() { window_->input().cursorMoved(centreX, centreY); }
  bool pointerHeld() const { return app_->lastMouseX == centreX && app_->lastMouseY == centreY; }

  // The squares and the random sequence: each timed stretch of a scene starts
  // from the same state, so the scenes draw the same frames.
  void saveState() {
    std::memcpy(saved_.x, app_->squareX, sizeof saved_.x);
    std::memcpy(saved_.y, app_->squareY, sizeof saved_.y);
    std::memcpy(saved_.dist, app_->squareDist, sizeof saved_.dist);
    std::memcpy(saved_.size, app_->squareSize, sizeof saved_.size);
  }
  void restoreState(int seed) {
    std::memcpy(app_->squareX, saved_.x, sizeof saved_.x);
    std::memcpy(app_->squareY, saved_.y, sizeof saved_.y);
    std::memcpy(app_->squareDist, saved_.dist, sizeof saved_.dist);
    std::memcpy(app_->squareSize, saved_.size, sizeof saved_.size);
    ofSeedRandom(seed);
  }

  void swarmFrame() { loop_->loopOnce(); }

  void batchedFrame() {
    app_->update();
    drawBatched();
    glfwSwapBuffers(window_->getGLFWWindow());
    glfwPollEvents();
  }

  void emptyFrame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(window_->getGLFWWindow());
  }

  // The application's squares as two triangles each in one array, in the
  // colour ofApp::draw computes, drawn with one call.
  void drawBatched() {
    const int w = window_->getWidth();
    const int h = window_->getHeight();
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int red = static_cast<int>(
        ofMap(static_cast<float>(app_->lastMouseY), 0, static_cast<float>(h), 0, 255, false));
    const int blue = static_cast<int>(
        ofMap(static_cast<float>(app_->lastMouseX), 0, static_cast<float>(w), 0, 255, false));
    const float r = red / 255.0f, g = 1.0f, b = blue / 255.0f, a = 10 / 255.0f;
    Vertex* v = vertices_;
    for (int i = 0; i < ofApp::squareCount; ++i) {
      const float hs = app_->squareSize[i] * 0.5f;
      const float x0 = app_->squareX[i] - hs, x1 = app_->squareX[i] + hs;
      const float y0 = app_->squareY[i] - hs, y1 = app_->squareY[i] + hs;
      *v++ = {x0, y0, r, g, b, a};
      *v++ = {x1, y0, r, g, b, a};
      *v++ = {x1, y1, r, g, b, a};
      *v++ = {x0, y0, r, g, b, a};
      *v++ = {x1, y1, r, g, b, a};
      *v++ = {x0, y1, r, g, b, a};
    }
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices_[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), &vertices_[0].r);
    glDrawArrays(GL_TRIANGLES, 0, ofApp::squareCount * verticesPerSquare);
  }

  // One still state drawn both ways must give the same pixels, and squares
  // must show, or the comparison is not of the same work.
  bool samePixels() {
    const int w = window_->getWidth();
    const int h = window_->getHeight();
    std::vector<unsigned char> viaApp(static_cast<size_t>(w) * h * 4);
    std::vector<unsigned char> direct(viaApp.size());
    glReadBuffer(GL_BACK);
    ofBaseRenderer* r = window_->renderer();
    r->startRender();
    r->viewport(w, h);
    r->clearToBackground();
    r->setupScreen(w, h);
    app_->draw();
    r->finishRender();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, viaApp.data());
    drawBatched();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, direct.data());
    bool drawn = false;  // some green over the black background
    for (size_t i = 1; i < viaApp.size(); i += 4) drawn = drawn || viaApp[i] != 0;
    return drawn && viaApp == direct;
  }

  std::shared_ptr<ofAppGLFWWindow> window_;
  std::shared_ptr<ofMainLoop> loop_;
  std::shared_ptr<ofApp> app_;
  struct Vertex {
    float x, y;
    float r, g, b, a;
  };
  Vertex vertices_[ofApp::squareCount * verticesPerSquare];
  struct {
    float x[ofApp::squareCount], y[ofApp::squareCount];
    float dist[ofApp::squareCount], size[ofApp::squareCount];
  } saved_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--warmup N] [--frames N] [--rounds N] [--label NAME]\n",
                 argv[0]);
    return 2;
  }
  static FrameBench bench;
  if (!bench.setup()) return 1;

  std::vector<Scene> scenes = {
      {"swarm", [] { bench.swarmFrame(); }, {}},
      {"batched", [] { bench.batchedFrame(); }, {}},
      {"empty", [] { bench.emptyFrame(); }, {}},
  };

  // The first frame of the loop shows the window; warm-ups follow.
  for (Scene& s : scenes) {
    for (int i = 0; i < options.warmup; ++i) s.frame();
  }
  glFinish();
  glfwPollEvents();
  bench.holdPointer();
  if (!bench.samePixels()) {
    std::fprintf(stderr, "frame bench: the batched scene draws other pixels than the app\n");
    return 1;
  }

  for (int round = 0; round < options.rounds; ++round) {
    bench.saveState();
    // Every other round in reverse order, so no scene always comes first.
    for (size_t k = 0; k < scenes.size(); ++k) {
      Scene& s = scenes[round % 2 ? scenes.size() - 1 - k : k];
      bench.holdPointer();
      bench.restoreState(round + 1);
      glFinish();
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < options.frames; ++i) s.frame();
      const Clock::time_point stop = Clock::now();
      const std::chrono::duration<double, std::milli> elapsed = stop - start;
      s.msPerFrame.push_back(elapsed.count() / options.frames);
      if (!bench.pointerHeld()) {
        std::fprintf(stderr, "frame bench: the pointer moved during the %s scene\n", s.name);
        return 1;
      }
      if (const int sig = ofOs::takeStopRequest()) return 128 + sig;
    }
  }
  if (const GLenum err = glGetError()) {
    std::fprintf(stderr, "frame bench: GL error 0x%x\n", err);
    return 1;
  }

  for (const Scene& s : scenes) {
    const double ms = median(s.msPerFrame);
    std::printf("frame %s%s: %.1f frames/s (%.3f ms/frame)\n", s.name, options.label.c_str(),
                1000.0 / ms, ms);
  }
  std::vector<double> ratios;
  for (int round = 0; round < options.rounds; ++round) {
    ratios.push_back(scenes[1].msPerFrame[round] / scenes[0].msPerFrame[round]);
  }
  std::printf("ratio swarm/batched%s: %.3f\n", options.label.c_str(), median(ratios));
  ofExitCallback();
  return 0;
}
