// ofApp::update and ofApp::draw of the 500 squares, without a display: the
// pointer held at the centre of a 1024 x 768 window, after a warm-up that
// brings the swarm into its steady state (squares streaming in and being
// relocated at a constant rate).
#include <benchmark/benchmark.h>

#include <memory>

#include "NullRenderer.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofMainLoop.h"

namespace {
constexpr int warmUpUpdates = 1000;

// The framework started on the scripted window, drawing into a renderer
// that does nothing, with the application set up, as ofRunApp does before
// its loop, and the pointer at the centre.
struct SteadySwarm {
  SteadySwarm()
      : window(std::make_shared<ScriptedWindowDrawingNothing>()), app(std::make_shared<ofApp>()) {
    ofGLWindowSettings settings;
    ofSetupWindow(window, settings);
    ofGetMainLoop()->run(app);
    window->input().cursorMoved(512, 384);
    for (int i = 0; i < warmUpUpdates; ++i) app->update();
  }
  ~SteadySwarm() { ofExitCallback(); }

  std::shared_ptr<ScriptedWindowDrawingNothing> window;
  std::shared_ptr<ofApp> app;
};

void BM_Update(benchmark::State& state) {
  SteadySwarm swarm;
  for (auto _ : state) {
    swarm.app->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ofApp::squareCount);
}
BENCHMARK(BM_Update);

void BM_Draw(benchmark::State& state) {
  SteadySwarm swarm;
  for (auto _ : state) {
    swarm.app->draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ofApp::squareCount);
}
BENCHMARK(BM_Draw);
}  // namespace

BENCHMARK_MAIN();
