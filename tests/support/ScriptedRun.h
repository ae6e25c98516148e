#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"

using Lines = std::vector<std::string>;

// The framework on a scripted window, run through ofRunApp as main runs it.
struct ScriptedRun : Harness {
  explicit ScriptedRun(int pixelScale = 1) : Harness(1024, 768, pixelScale) {}
  explicit ScriptedRun(std::shared_ptr<ScriptedWindow> w) : Harness(std::move(w)) {}

  // Runs a TracingApp to the end and returns ofRunApp's status. A run still
  // going after `maxFrames` frames is stopped with status -1, so that a
  // missed stop fails the test instead of hanging it.
  int operator()(int maxFrames = 100) {
    std::function<void()> onSwap = window->onSwap;
    ScriptedWindow* w = window.get();
    window->onSwap = [w, onSwap, maxFrames] {
      if (onSwap) onSwap();
      if (w->swaps + 1 >= maxFrames) ofExit(-1);
    };
    const int status = ofRunApp(new TracingApp(journal));
    journal->sync();
    return status;
  }

  // Runs `action` right after the journal notes its `nth` line of `word`.
  void at(const std::string& word, int nth, std::function<void()> action) {
    CallJournal& j = *journal;
    journal->onCall = [&j, word, nth, action](const std::string& line) {
      if (CallJournal::isCallOf(line, word) && j.count(word) == nth) action();
    };
  }

  std::shared_ptr<CallJournal> journal = std::make_shared<CallJournal>(window);
};

// The lines of `log` from the last one that begins with `word` on.
inline Lines fromLast(const Lines& log, const std::string& word) {
  for (std::size_t i = log.size(); i-- > 0;) {
    if (log[i].rfind(word, 0) == 0) {
      return Lines(log.begin() + static_cast<std::ptrdiff_t>(i), log.end());
    }
  }
  return {};
}

// Every way to stop: the status, exit once, the application destroyed once
// and before the shutdown, the shutdown's work done once, the listeners
// removed, and nothing printed. Each platform's outside stop requests add
// their own cases to this suite.
struct StopCase {
  const char* name;
  std::function<void(ScriptedWindow&)> trigger;  // run in the second frame's draw
  int status;
  int closes;
};
inline void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
inline std::string stopCaseName(const testing::TestParamInfo<StopCase>& info) {
  return info.param.name;
}

class StopTrigger : public testing::TestWithParam<StopCase> {};
