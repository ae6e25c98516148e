#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "ScriptedRun.h"
#include "ofLog.h"

// The POSIX stop signals: SIGTERM, SIGQUIT, SIGINT, SIGHUP and SIGABRT.
namespace {
using Call = ScriptedWindow::Call;

const int stopSignals[] = {SIGTERM, SIGQUIT, SIGINT, SIGHUP, SIGABRT};

bool defaultAction(int sig) {
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

// Raises `sig` only while a handler is installed, so that a framework that
// failed to install one fails the test instead of killing the test binary.
void raiseHandled(int sig) {
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) {
    ADD_FAILURE() << "no handler installed for signal " << sig;
    return;
  }
  std::raise(sig);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Signal, StopTrigger,
                         testing::Values(StopCase{"Sigterm",
                                                  [](ScriptedWindow& w) {
                                                    w.queueAction([] { raiseHandled(SIGTERM); });
                                                  },
                                                  SIGTERM, 0}),
                         stopCaseName);

// A stop signal at any moment of a frame: that iteration completes, with its
// draw, swap and poll, and none follows; the status is the signal's number;
// exit runs once; all five signals have their default action again.
namespace {
enum class Moment { Update, Swap, Poll };
using SignalAt = std::tuple<int, Moment>;

class StopSignal : public testing::TestWithParam<SignalAt> {};

std::string signalAtName(const testing::TestParamInfo<SignalAt>& info) {
  static const char* const moments[] = {"InUpdate", "InSwap", "InPoll"};
  return std::string(sigabbrev_np(std::get<0>(info.param))) +
         moments[static_cast<int>(std::get<1>(info.param))];
}
}  // namespace

TEST_P(StopSignal, EndsTheRunAfterTheIterationUnderWay) {
  const auto [sig, moment] = GetParam();
  ScriptedRun run;
  const auto raise = [sig = sig] { raiseHandled(sig); };
  switch (moment) {
    case Moment::Update: run.at("update", 2, raise); break;
    case Moment::Swap:
      run.window->onSwap = [w = run.window.get(), raise] {
        if (w->swaps == 1) raise();
      };
      break;
    case Moment::Poll: run.at("draw", 2, [&run, raise] { run.window->queueAction(raise); }); break;
  }
  EXPECT_EQ(run(), sig);
  EXPECT_EQ(run.journal->count("update"), 2);
  EXPECT_EQ(run.journal->count("draw"), 2);
  EXPECT_EQ(run.window->swaps, 2);
  EXPECT_EQ(run.window->polls, 2);
  EXPECT_EQ(run.journal->count("exit"), 1);
  EXPECT_EQ(run.journal->count("destroyed"), 1);
  EXPECT_EQ(run.window->count(Call::Close), 0);
  for (int s : stopSignals) EXPECT_TRUE(defaultAction(s)) << s;
}

INSTANTIATE_TEST_SUITE_P(FiveSignals, StopSignal,
                         testing::Combine(testing::ValuesIn(stopSignals),
                                          testing::Values(Moment::Update, Moment::Swap,
                                                          Moment::Poll)),
                         signalAtName);

// A signal after the handlers are installed but before the loop's first test:
// setup still runs, no iteration, the window is never shown.
TEST(StopSignalBeforeTheLoop, SetupRunsAndNoFrameFollows) {
  // A window whose creation is interrupted by the signal.
  struct InterruptedWindow : ScriptedWindow {
    bool setup(const ofGLWindowSettings& settings) override {
      raiseHandled(SIGINT);
      return ScriptedWindow::setup(settings);
    }
  };
  enum When { CreatingTheWindow, BeforeRunApp, InSetup };
  for (When when : {CreatingTheWindow, BeforeRunApp, InSetup}) {
    SCOPED_TRACE(when);
    ScriptedRun run(when == CreatingTheWindow ? std::make_shared<InterruptedWindow>()
                                              : std::make_shared<ScriptedWindow>());
    ASSERT_TRUE(run.setUp);
    if (when == BeforeRunApp) raiseHandled(SIGINT);
    if (when == InSetup) run.at("setup", 1, [] { raiseHandled(SIGINT); });
    EXPECT_EQ(run(), SIGINT);
    EXPECT_EQ(run.journal->log, (Lines{"setup 1024x768 hidden", "exit", "destroyed"}));
    EXPECT_EQ(run.window->count(Call::Show), 0);
    EXPECT_EQ(run.window->swaps + run.window->polls, 0);
  }
}

TEST(StopSignalLog, IsWrittenOnlyAtVerboseLevel) {
  for (ofLogLevel level : {OF_LOG_NOTICE, OF_LOG_VERBOSE}) {
    ScriptedRun run;
    run.at("update", 1, [] { raiseHandled(SIGINT); });
    ofSetLogLevel(level);
    testing::internal::CaptureStdout();
    run();
    const std::string out = testing::internal::GetCapturedStdout();
    ofSetLogLevel(OF_LOG_NOTICE);
    EXPECT_EQ(out, level == OF_LOG_VERBOSE ? "[verbose] ofSignalHandler: Interrupt\n" : "");
  }
}

namespace {
// Stops a run with `first`, then sends `second`, which must end the process.
void stopThenSignalAgain(int first, int second) {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  {
    ScriptedRun run;
    run.at("update", 1, [first] { raiseHandled(first); });
    run();
  }
  std::raise(second);
  std::_Exit(0);
}

using SignalPair = std::tuple<int, int>;

class StopSignalDeathTest : public testing::TestWithParam<SignalPair> {};
}  // namespace

TEST_P(StopSignalDeathTest, ASecondSignalTakesTheDefaultAction) {
  const auto [first, second] = GetParam();
  EXPECT_EXIT(stopThenSignalAgain(first, second), testing::KilledBySignal(second), "");
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, StopSignalDeathTest,
    testing::Values(std::make_tuple(SIGINT, SIGINT), std::make_tuple(SIGTERM, SIGQUIT),
                    std::make_tuple(SIGQUIT, SIGINT), std::make_tuple(SIGINT, SIGHUP),
                    std::make_tuple(SIGHUP, SIGABRT), std::make_tuple(SIGABRT, SIGTERM)),
    [](const testing::TestParamInfo<SignalPair>& info) {
      return std::string(sigabbrev_np(std::get<0>(info.param))) + "Then" +
             sigabbrev_np(std::get<1>(info.param));
    });
