#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofMainLoop.h"

// The framework set up on a scripted window (a 1024 x 768 window asked
// for), for driving the frame loop one iteration at a time: start() does
// what ofRunApp does before its loop.
struct Harness {
  explicit Harness(int width = 1024, int height = 768, int pixelScale = 1)
      : Harness(std::make_shared<ScriptedWindow>(width, height, pixelScale)) {}
  explicit Harness(std::shared_ptr<ScriptedWindow> w) : window(std::move(w)) {
    setUp = ofSetupWindow(window, ofGLWindowSettings{});
    loop = ofGetMainLoop();
  }
  ~Harness() { ofExitCallback(); }

  void start(const std::shared_ptr<ofBaseApp>& app) { loop->run(app); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) loop->loopOnce();
  }

  std::shared_ptr<ScriptedWindow> window;
  std::shared_ptr<ofMainLoop> loop;
  bool setUp = false;  // what ofSetupWindow returned
};

// What an application was called with, in order; shared with the
// application so that it outlives it. Each line of `log` is one call:
// "setup 1024x768 hidden", "update 0 0 1024x768" (the pointer fields, then
// ofGetWidth() x ofGetHeight()), "mouseDragged 15 6 2" (the arguments),
// "exit", "destroyed". `trace` holds the same lines, each preceded by the calls
// that the window ("window: Show RefreshSize") and its renderer ("renderer:
// StartRender Viewport 1024x768 ...") received since the previous line. The
// two are recorded apart: within one group their relative order is unknown.
struct CallJournal {
  explicit CallJournal(std::shared_ptr<ScriptedWindow> w)
      : window(std::move(w)),
        windowSeen(window->calls.size()),
        rendererSeen(window->recorder.calls.size()) {}

  void note(const std::string& line) {
    sync();
    log.push_back(line);
    trace.push_back(line);
    if (onCall) onCall(line);
  }
  // Appends to `trace` the window's and the renderer's calls not yet in it.
  void sync() {
    // Names in the order of ScriptedWindow::Call and RecordingRenderer::Op.
    static const char* const windowCalls[] = {"Setup", "MakeCurrent", "Show",        "Close",
                                              "Swap",  "Poll",        "RefreshSize", "Wait"};
    static const char* const rendererOps[] = {"SetupDefaults", "StartRender",   "FinishRender",
                                              "Viewport",      "SetupScreen",   "Clear",
                                              "SetColor",      "DrawRectangle", "Flush"};
    std::string w, r;
    for (; windowSeen < window->calls.size(); ++windowSeen) {
      w += std::string(" ") + windowCalls[static_cast<int>(window->calls[windowSeen])];
    }
    const auto& ops = window->recorder.calls;
    for (; rendererSeen < ops.size(); ++rendererSeen) {
      const RecordingRenderer::Call& c = ops[rendererSeen];
      r += std::string(" ") + rendererOps[static_cast<int>(c.op)];
      if (c.op == RecordingRenderer::Op::Viewport || c.op == RecordingRenderer::Op::SetupScreen) {
        r += " " + std::to_string(static_cast<int>(c.a)) + "x" +
             std::to_string(static_cast<int>(c.b));
      }
    }
    if (!w.empty()) trace.push_back("window:" + w);
    if (!r.empty()) trace.push_back("renderer:" + r);
  }
  // Whether `line` notes a call of `word` ("draw" for "draw 0 0 1024x768").
  static bool isCallOf(const std::string& line, const std::string& word) {
    return line == word || line.rfind(word + " ", 0) == 0;
  }
  // How many lines of `log` note a call of `word`.
  int count(const std::string& word) const {
    int n = 0;
    for (const std::string& line : log) n += isCallOf(line, word);
    return n;
  }

  std::shared_ptr<ScriptedWindow> window;
  std::size_t windowSeen;
  std::size_t rendererSeen;
  std::vector<std::string> log;
  std::vector<std::string> trace;
  // Called after each line is noted, e.g. to raise a signal at a given call.
  std::function<void(const std::string& line)> onCall;
};

// An application that notes every call it receives in a journal.
class TracingApp : public ofBaseApp {
 public:
  explicit TracingApp(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
  ~TracingApp() override { journal_->note("destroyed"); }
  const std::shared_ptr<CallJournal>& journal() const { return journal_; }

  void setup() override {
    journal_->note("setup " + size() + (journal_->window->visible ? " shown" : " hidden"));
  }
  void update() override { journal_->note("update " + pointer() + " " + size()); }
  void draw() override { journal_->note("draw " + pointer() + " " + size()); }
  void exit() override { journal_->note("exit"); }
  void windowResized(int w, int h) override { note("windowResized", {w, h}); }
  void keyPressed(int key) override { note("keyPressed", {key}); }
  void keyReleased(int key) override { note("keyReleased", {key}); }
  void mouseMoved(int x, int y) override { note("mouseMoved", {x, y}); }
  void mouseDragged(int x, int y, int button) override { note("mouseDragged", {x, y, button}); }
  void mousePressed(int x, int y, int button) override { note("mousePressed", {x, y, button}); }
  void mouseReleased(int x, int y, int button) override { note("mouseReleased", {x, y, button}); }
  void mouseScrolled(int x, int y, float scrollX, float scrollY) override {
    std::ostringstream line;
    line << "mouseScrolled " << x << ' ' << y << ' ' << scrollX << ' ' << scrollY;
    journal_->note(line.str());
  }
  void mouseEntered(int x, int y) override { note("mouseEntered", {x, y}); }
  void mouseExited(int x, int y) override { note("mouseExited", {x, y}); }

 private:
  void note(const char* name, std::initializer_list<int> values) {
    std::string line = name;
    for (int v : values) line += " " + std::to_string(v);
    journal_->note(line);
  }
  std::string pointer() const {
    return std::to_string(lastMouseX) + " " + std::to_string(lastMouseY);
  }
  static std::string size() {
    return std::to_string(ofGetWidth()) + "x" + std::to_string(ofGetHeight());
  }

  std::shared_ptr<CallJournal> journal_;
};

// A TracingApp, with a journal of its own, started on the harness.
inline std::shared_ptr<TracingApp> startTracingApp(Harness& harness) {
  auto app = std::make_shared<TracingApp>(std::make_shared<CallJournal>(harness.window));
  harness.start(app);
  return app;
}
