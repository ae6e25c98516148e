// Endurance: the program in its window on a private Xvfb for SWARM_SOAK_SECONDS
// (5 unless given; make soak gives 60), and at least one whole round of the
// steps, while, round after round, the pointer sweeps the window and crosses
// its edges, rests on the left column (x = 0), drags past every edge with
// each button, the window shrinks to 1 x 1 and grows back to 1024 x 768, and
// is unmapped and mapped again. Then SIGTERM ends the run with status 0, and
// the program has printed nothing.
//
// Resident memory (VmRSS) is sampled after the steps, every 2 s (after each
// step in runs under 30 s), with the window back at full size and drawn there
// again. It is judged by its floor: the lowest sample in the last third of
// the run must not exceed the lowest sample of the second half of the
// settling time (the first 10 s, or the first third of a shorter run) by more
// than 1 MiB. A shorter run is divided by its samples' order instead of their
// times, so that a busy machine, which takes fewer steps in the time, still
// has samples in each part. A leak raises the floor; single samples that
// catch the GL driver's frame buffers between two sizes do not. Nor does the
// driver holding a second set of them for a while: a raised floor earns up to
// three more rounds of steps, judged again over the new last third, since a
// leak stays. A sample about 27 MiB short (the full-size frame buffers
// missing) is left out should one still occur. Sanitizer builds hold freed
// memory back: there the samples are printed but not judged.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SwarmRun.h"

namespace {
constexpr long maxGrowthKb = 1024;
// A sample without the full-size frame buffers (about 27 MiB) lies this far
// below the run's median.
constexpr long smallKb = 16384;
constexpr int extraRoundsAtMost = 3;

// The window is moved off the screen's corner so that the pointer can pass
// each of its edges; positions below are relative to its top-left corner.
constexpr int windowX = 128;
constexpr int windowY = 128;
constexpr int width = 1024;
constexpr int height = 768;

int soakSeconds() {
  const char* given = std::getenv("SWARM_SOAK_SECONDS");
  const int seconds = given ? std::atoi(given) : 5;
  return seconds > 0 ? seconds : 5;
}

// The process's resident memory in kB, or nullopt once it is gone.
std::optional<long> residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return std::nullopt;
}

struct Sample {
  double ms;  // since the run's start
  long kb;    // VmRSS
  double at;  // its place in the run, for the judgement
};

// The lowest sample of the reference part and of the last third, and the
// highest, leaving out samples that lack the full-size frame buffers.
struct Floors {
  std::optional<long> settle, late;
  long peak = 0;
  long small = 0;  // samples below this are left out
  long growth() const { return late.value_or(0) - settle.value_or(0); }
};

class Soak {
 public:
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;
  Soak(XSession& session, int seconds, bool judged)
      : s_(session),
        runMs_(seconds * 1000.0),
        byRank_(seconds < 30),
        settleMs_(seconds >= 30 ? 10000 : runMs_ / 3),
        sampleMs_(seconds >= 30 ? 2000 : 250),
        judged_(judged) {}

  void begin() { startMs_ = now() * 1000; }

  // Runs the steps, round after round, until `untilMs` have passed since the
  // start and at least `minSteps` more steps are done, or the program ends.
  testing::AssertionResult runSteps(double untilMs, int minSteps) {
    const int target = doneSteps_ + minSteps;
    for (;;) {
      for (const Step& step : steps_) {
        if ((elapsedMs() >= untilMs && doneSteps_ >= target) || !s_.app().alive()) {
          stepsEndMs_ = elapsedMs();
          return testing::AssertionSuccess();
        }
        if (!step.run()) return testing::AssertionFailure() << "step '" << step.name << "' failed";
        ++doneSteps_;
        sample();
      }
    }
  }
  testing::AssertionResult runRounds() { return runSteps(runMs_, steps()); }
  testing::AssertionResult oneMoreRound() { return runSteps(0, steps()); }

  int steps() const { return static_cast<int>(steps_.size()); }
  int doneSteps() const { return doneSteps_; }
  double stepsMs() const { return stepsEndMs_; }
  double settleMs() const { return settleMs_; }
  double lateMs() const { return stepsEndMs_ - stepsEndMs_ / 3; }

  // Each sample's place: its time, or in a shorter run its rank spread over
  // the run's length so far.
  std::vector<Sample> placed() const {
    std::vector<Sample> out = samples_;
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i].at = byRank_ ? (i + 0.5) * stepsEndMs_ / out.size() : out[i].ms;
    }
    return out;
  }

  Floors floors() const {
    Floors f;
    if (judged_ && !samples_.empty()) {
      std::vector<long> kb;
      for (const Sample& s : samples_) kb.push_back(s.kb);
      std::sort(kb.begin(), kb.end());
      f.small = kb[(kb.size() + 1) / 2 - 1] - smallKb;
    }
    for (const Sample& s : placed()) {
      if (s.kb < f.small) continue;
      if (s.at >= settleMs_ / 2 && s.at < settleMs_ && (!f.settle || s.kb < *f.settle)) {
        f.settle = s.kb;
      }
      if (s.at >= lateMs() && (!f.late || s.kb < *f.late)) f.late = s.kb;
      f.peak = std::max(f.peak, s.kb);
    }
    return f;
  }

 private:
  struct Step {
    const char* name;
    std::function<bool()> run;
  };

  double elapsedMs() const { return now() * 1000 - startMs_; }

  void sample() {
    const double t = elapsedMs();
    if (t - lastSampleMs_ < sampleMs_) return;
    if (const std::optional<long> kb = residentKb(s_.app().pid())) {
      samples_.push_back({t, *kb, t});
      lastSampleMs_ = t;
    }
  }

  std::string window() const { return std::to_string(s_.window()); }

  // Pointer moves in window coordinates, with a pause after each.
  bool moves(const char* pause, const std::vector<std::pair<int, int>>& points) {
    std::vector<std::string> args;
    for (const auto& [x, y] : points) {
      args.insert(args.end(), {"mousemove", std::to_string(windowX + x),
                               std::to_string(windowY + y), "sleep", pause});
    }
    return s_.xdotool(args);
  }

  // Rows along the top, middle and bottom, each crossing the left and right
  // edges at -1, 0, 1, w-2, w-1, w, w+1; then across the top and bottom.
  bool sweep() {
    std::vector<std::pair<int, int>> points;
    for (int y : {0, 1, height / 2, height - 2, height - 1}) {
      for (int x : {-1, 0, 1, width / 2, width - 2, width - 1, width, width + 1}) {
        points.push_back({x, y});
      }
    }
    for (int y : {-1, height, height + 1}) points.push_back({width / 3, y});
    return moves("0.01", points);
  }

  // x = 0 halts the swarm; it stays there a few frames.
  bool restOnLeftColumn() {
    return moves("0.1", {{0, height / 2}, {0, 0}, {0, height - 1}, {0, height / 2}});
  }

  // Pressed inside, then out past the left, top, right and bottom edges and
  // two corners; released outside, back inside.
  bool dragPastEdges(const char* button) {
    return moves("0.02", {{width / 2, height / 2}}) && s_.xdotool({"mousedown", button}) &&
           moves("0.03", {{-100, height / 2},
                          {width / 2, -100},
                          {width + 100, height / 2},
                          {width / 2, height + 100},
                          {-100, -100},
                          {width + 100, height + 100}}) &&
           s_.xdotool({"mouseup", button}) && moves("0.02", {{width / 2, height / 2}});
  }

  // Down to 1 x 1 and back with the pointer inside, the swarm moving; done
  // once a frame at full size is drawn and one more after it (the frame
  // under way may still be of the old size), so that the next sample sees
  // the program at full size. How soon the frame follows a resize is the
  // resize tests' to judge: here the tiny frames pile up faster than a busy
  // machine lets the test count them, so any number of them may come first.
  bool resize() {
    return moves("0.02", {{width / 2, height / 2}}) &&
           s_.xdotool({"windowsize", window(), "1", "1", "sleep", "0.1", "windowsize", window(),
                       std::to_string(width), std::to_string(height)}) &&
           s_.waitForFrameOfSize(width, height, std::numeric_limits<long>::max() / 2) &&
           s_.waitForFrames(1);
  }

  bool unmapAndMap() {
    return s_.xdotool(
        {"windowunmap", window(), "sleep", "0.15", "windowmap", window(), "sleep", "0.1"});
  }

  XSession& s_;
  const double runMs_;
  const bool byRank_;
  const double settleMs_;
  const double sampleMs_;
  const bool judged_;
  double startMs_ = 0;
  double stepsEndMs_ = 0;
  double lastSampleMs_ = -1e9;
  int doneSteps_ = 0;
  std::vector<Sample> samples_;
  // A resize every other step, so that even a short run sees several.
  const std::vector<Step> steps_{
      {"resize", [this] { return resize(); }},
      {"sweep", [this] { return sweep(); }},
      {"resize", [this] { return resize(); }},
      {"unmap and map", [this] { return unmapAndMap(); }},
      {"resize", [this] { return resize(); }},
      {"rest on the left column", [this] { return restOnLeftColumn(); }},
      {"resize", [this] { return resize(); }},
      {"drag past the edges with button 1", [this] { return dragPastEdges("1"); }},
      {"resize", [this] { return resize(); }},
      {"sweep", [this] { return sweep(); }},
      {"resize", [this] { return resize(); }},
      {"drag past the edges with button 3", [this] { return dragPastEdges("3"); }},
      {"resize", [this] { return resize(); }},
      {"drag past the edges with button 2", [this] { return dragPastEdges("2"); }},
  };
};

void printSamples(const Soak& soak, const Floors& f, bool judged) {
  std::printf("VmRSS samples (seconds since start, kB):\n");
  for (const Sample& s : soak.placed()) {
    std::string mark;
    if (judged) {
      mark = s.at < soak.settleMs() ? "  settling" : (s.at >= soak.lateMs() ? "  last third" : "");
      if (s.at >= soak.settleMs() / 2 && s.at < soak.settleMs()) mark += ", reference";
      if (s.kb < f.small) mark += "  (small frame buffers, left out)";
    }
    std::printf("  %6.1f s  %8ld kB%s\n", s.ms / 1000, s.kb, mark.c_str());
  }
}
}  // namespace

TEST(Soak, RunsThroughInputResizesAndUnmapsWithoutGrowingThenEndsCleanlyOnSigterm) {
  const int seconds = soakSeconds();
  const bool judged = SWARM_SOAK_JUDGES_MEMORY;
  XSession session;
  ASSERT_TRUE(session.start()) << "Xvfb did not start";
  // glibc raises its mmap threshold once a large block is freed, and then
  // puts the driver's frame buffers (12 MiB each, new at every resize) in the
  // heap, where their freed space can stay resident for many rounds: VmRSS
  // sits 9 to 25 MiB higher for tens of seconds. The threshold is held at its
  // default (128 KiB), so large blocks are mapped on their own and returned
  // when freed; a leaked block stays resident either way.
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const std::string threshold = "glibc.malloc.mmap_threshold=131072";
  ASSERT_TRUE(session.launch(
      swarmCommand(),
      {{"GLIBC_TUNABLES",
        tunables && *tunables ? std::string(tunables) + ":" + threshold : threshold}}));
  ASSERT_TRUE(session.waitForWindow()) << "no window appeared";
  ASSERT_TRUE(session.moveWindow(windowX, windowY));

  Soak soak(session, seconds, judged);
  soak.begin();
  ASSERT_TRUE(soak.runRounds());
  Floors floors = soak.floors();
  for (int round = 1; judged && floors.growth() > maxGrowthKb && round <= extraRoundsAtMost &&
                      session.app().alive();
       ++round) {
    std::printf("soak: VmRSS floor %ld kB above the reference; round %d of %d more\n",
                floors.growth(), round, extraRoundsAtMost);
    ASSERT_TRUE(soak.oneMoreRound());
    floors = soak.floors();
  }
  ASSERT_TRUE(session.app().alive())
      << "the program ended by itself during the run, "
      << describeStatus(session.app().wait(0).value_or(0)) << "\nstdout: [" << session.app().out()
      << "]\nstderr: [" << session.app().err() << "]";
  save(session.capture(), "end");

  std::printf("soak: %.0f s, %d steps (%d resizes)\n", soak.stepsMs() / 1000, soak.doneSteps(),
              soak.doneSteps() / 2);
  printSamples(soak, floors, judged);
  if (!judged) {
    std::printf("soak: VmRSS not judged; highest sample %ld kB\n", floors.peak);
  } else if (!floors.settle || !floors.late) {
    ADD_FAILURE() << "too few memory samples to judge";
  } else {
    std::printf(
        "soak: VmRSS floor %ld kB at the end of settling, %ld kB in the last third: growth %ld kB "
        "(limit %ld kB); highest sample %ld kB\n",
        *floors.settle, *floors.late, floors.growth(), maxGrowthKb, floors.peak);
    EXPECT_LE(floors.growth(), maxGrowthKb) << "resident memory grew over the run";
  }
  ASSERT_TRUE(session.app().signal(SIGTERM));
  EXPECT_TRUE(exitsCleanly(session.app(), patienceSeconds));
}
