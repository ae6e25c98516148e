// ofApp::update and ofApp::draw of the 500 squares per frame, timed with a
// plain clock so that the same source runs natively and as wasm under node:
// the pointer held at the centre after a warm-up, on the scripted window
// drawing into a renderer that does nothing. Prints the medians of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "NullRenderer.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofMainLoop.h"

namespace {
constexpr int warmUpUpdates = 1000;
constexpr int callsPerRound = 20000;
constexpr int rounds = 7;

volatile float sink;

// Microseconds per call of `f`, the median of the rounds.
template <typename F>
double perCall(ofApp& app, F f) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < callsPerRound; ++i) {
      f();
      sink = app.squareX[i % ofApp::squareCount];
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count() / callsPerRound);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  const char* label = argc > 1 ? argv[1] : "native";
  auto window = std::make_shared<ScriptedWindowDrawingNothing>();
  auto app = std::make_shared<ofApp>();
  ofGLWindowSettings settings;
  ofSetupWindow(window, settings);
  ofGetMainLoop()->run(app);
  window->input().cursorMoved(512, 384);
  for (int i = 0; i < warmUpUpdates; ++i) app->update();
  const double update = perCall(*app, [&] { app->update(); });
  const double draw = perCall(*app, [&] { app->draw(); });
  std::printf("update + draw (%s): %.2f + %.2f = %.2f us per frame\n", label, update, draw,
              update + draw);
  ofExitCallback();
  return 0;
}
