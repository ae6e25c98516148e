#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>
#include <string>
#include <vector>

#include "Clock.h"
#include "ScriptedRun.h"
#include "ofLog.h"
#include "ofOs.h"

// Windows' console control events: Ctrl+C, Ctrl+Break, the console closed,
// log-off and shut-down. They are delivered as Windows delivers them: on a
// new thread running the console's control routine, which calls the
// registered handlers newest first and ends the process when none of them
// handles the event.
namespace {
using Call = ScriptedWindow::Call;

struct ConsoleEvent {
  const char* name;
  DWORD event;
  int status;
  bool holdsTheProcess;  // Windows ends the process when its handler returns
};
void PrintTo(const ConsoleEvent& c, std::ostream* os) { *os << c.name; }
const ConsoleEvent consoleEvents[] = {
    {"CtrlC", CTRL_C_EVENT, SIGINT, false},
    {"CtrlBreak", CTRL_BREAK_EVENT, SIGBREAK, false},
    {"ConsoleClosed", CTRL_CLOSE_EVENT, SIGTERM, true},
    {"LogOff", CTRL_LOGOFF_EVENT, SIGTERM, true},
    {"ShutDown", CTRL_SHUTDOWN_EVENT, SIGTERM, true},
};

// The handler next in line after the framework's: the events the framework
// leaves to Windows' default (which would end the test binary) end here.
volatile LONG eventsPassedOn = 0;
BOOL WINAPI nextHandler(DWORD) {
  InterlockedIncrement(&eventsPassedOn);
  return TRUE;
}
// Registered before any framework start-up, so it is called after ours.
[[maybe_unused]] const bool nextHandlerInstalled = SetConsoleCtrlHandler(&nextHandler, TRUE);

LONG passedOn() { return InterlockedCompareExchange(&eventsPassedOn, 0, 0); }

// Starts the delivery of `event`; the thread ends when the handlers return.
HANDLE deliver(DWORD event) {
  static const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine")));
  if (!routine) {
    ADD_FAILURE() << "kernelbase.dll has no CtrlRoutine";
    return nullptr;
  }
  HANDLE thread = CreateThread(nullptr, 0, routine,
                               reinterpret_cast<void*>(static_cast<DWORD_PTR>(event)), 0, nullptr);
  if (!thread) ADD_FAILURE() << "CreateThread failed: " << GetLastError();
  return thread;
}

bool ended(HANDLE thread, double seconds) {
  return thread && WaitForSingleObject(thread, static_cast<DWORD>(seconds * 1000)) == WAIT_OBJECT_0;
}

// Delivers `event` and waits until the framework has recorded it or the
// event has gone past it; the thread is left running when a handler holds it.
HANDLE deliverAndWait(DWORD event) {
  const LONG before = passedOn();
  HANDLE thread = deliver(event);
  const double deadline = now() + 10;
  while (!ofOs::stopRequestPending() && passedOn() == before && now() < deadline) {
    if (ended(thread, 0.001) && !ofOs::stopRequestPending()) break;
  }
  return thread;
}

// This process's session window: the tests that ctest runs at the same time
// under one wineserver have one each.
HWND ownSessionWindow() {
  for (HWND window = FindWindowExW(nullptr, nullptr, L"swarm session", nullptr); window;
       window = FindWindowExW(nullptr, window, L"swarm session", nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return window;
  }
  return nullptr;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    ConsoleEvent, StopTrigger,
    testing::Values(StopCase{"CtrlC",
                             [](ScriptedWindow&) { CloseHandle(deliverAndWait(CTRL_C_EVENT)); },
                             SIGINT, 0},
                    StopCase{"CtrlBreak",
                             [](ScriptedWindow&) { CloseHandle(deliverAndWait(CTRL_BREAK_EVENT)); },
                             SIGBREAK, 0},
                    StopCase{"ConsoleClosed",
                             [](ScriptedWindow&) { CloseHandle(deliverAndWait(CTRL_CLOSE_EVENT)); },
                             SIGTERM, 0}),
    stopCaseName);

namespace {
class ConsoleStop : public testing::TestWithParam<ConsoleEvent> {};
std::string consoleEventName(const testing::TestParamInfo<ConsoleEvent>& info) {
  return info.param.name;
}
}  // namespace

// The first event is recorded by the framework and handled (it goes no
// further); the run ends after the iteration under way with the event's
// status; a Ctrl+C after it is no longer ours: it goes on to the next
// handler, which is Windows' default in the program. The handler of an
// event after which Windows ends the process returns only once the run has
// ended.
TEST_P(ConsoleStop, TheFirstIsRecordedAndTheNextCtrlCIsNotOurs) {
  const ConsoleEvent& c = GetParam();
  ScriptedRun run;
  HANDLE first = nullptr;
  HANDLE second = nullptr;
  LONG passedBefore = 0;
  bool heldAtTheEnd = false;
  run.at("update", 2, [&] {
    passedBefore = passedOn();
    first = deliverAndWait(c.event);
    EXPECT_TRUE(ofOs::stopRequestPending()) << "the event was recorded";
    EXPECT_EQ(passedOn(), passedBefore) << "the framework handled the event";
    second = deliver(CTRL_C_EVENT);
  });
  // The application is destroyed at the end of the run, before it is over.
  // A handler that holds the process still holds it a second later; one that
  // does not has returned by then (its thread ends within the bound).
  run.journal->onCall = [&, onCall = run.journal->onCall](const std::string& line) {
    if (onCall) onCall(line);
    if (line == "destroyed") heldAtTheEnd = first && !ended(first, c.holdsTheProcess ? 1 : 10);
  };
  ofSetLogLevel(OF_LOG_VERBOSE);
  testing::internal::CaptureStdout();
  const int status = run();
  const std::string out = testing::internal::GetCapturedStdout();
  ofSetLogLevel(OF_LOG_NOTICE);

  EXPECT_EQ(status, c.status);
  EXPECT_EQ(out, "[verbose] ofSignalHandler: " + ofOs::stopRequestName(c.status) + "\n");
  EXPECT_EQ(run.journal->count("update"), 2);
  EXPECT_EQ(run.journal->count("draw"), 2);
  EXPECT_EQ(run.journal->count("exit"), 1);
  EXPECT_EQ(run.window->count(Call::Close), 0);
  EXPECT_EQ(heldAtTheEnd, c.holdsTheProcess) << "the handler returns once the run has ended";
  EXPECT_TRUE(ended(first, 2)) << "the handler lets the process go when the run has ended";
  EXPECT_TRUE(ended(second, 10));
  EXPECT_EQ(passedOn(), passedBefore + 1) << "the second Ctrl+C went past the framework";
  EXPECT_FALSE(ofOs::stopRequestPending());
  for (HANDLE h : {first, second}) {
    if (h) CloseHandle(h);
  }
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleStop, testing::ValuesIn(consoleEvents), consoleEventName);

// Without the run's end the handler holds the process a few seconds, not
// indefinitely: Windows would end it after 5 s anyway.
TEST(ConsoleCloseHandler, GivesUpAfterItsBound) {
  Harness harness;
  const double start = now();
  HANDLE thread = deliverAndWait(CTRL_CLOSE_EVENT);
  EXPECT_TRUE(ofOs::stopRequestPending());
  EXPECT_FALSE(ended(thread, 2)) << "the handler waits for the run to end";
  EXPECT_TRUE(ended(thread, 8)) << "the handler gives up";
  EXPECT_LT(now() - start, 6.5);
  EXPECT_EQ(ofOs::takeStopRequest(), SIGTERM);
  CloseHandle(thread);
}

TEST(ConsoleStopRequestName, IsReadable) {
  EXPECT_EQ(ofOs::stopRequestName(SIGINT), "Ctrl+C");
  EXPECT_EQ(ofOs::stopRequestName(SIGBREAK), "Ctrl+Break");
  EXPECT_EQ(ofOs::stopRequestName(SIGTERM),
            "Console closed, log-off, shut-down or a close request");
}

// A GUI program hears log-off and shut-down as its windows' end of the
// session (user32 suppresses those two console events): the framework's
// hidden window records it as a stop request, as the console events do.
TEST(SessionEnd, IsRecordedAsAStopRequest) {
  Harness harness;
  ofOs::installStopHandlers();
  const HWND window = ownSessionWindow();
  // Wine makes windows only with an X display: make windows-test starts one.
  ASSERT_TRUE(window) << "the session window was not made: " << GetLastError();
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_FALSE(ofOs::stopRequestPending()) << "a cancelled end of the session is no request";
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(ofOs::takeStopRequest(), SIGTERM);
}

// Another program's close request to that window (the uninstaller, taskkill
// without /F) is a stop request too; the window stays for the session's end.
TEST(SessionWindow, TakesACloseRequestAsAStopRequest) {
  Harness harness;
  ofOs::installStopHandlers();
  const HWND window = ownSessionWindow();
  ASSERT_TRUE(window) << "the session window was not made: " << GetLastError();
  EXPECT_FALSE(ofOs::stopRequestPending());
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(ofOs::takeStopRequest(), SIGTERM);
  EXPECT_TRUE(IsWindow(window)) << "closed by the request";
}
