#include "ofPlatformWindows.h"

#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "ofPlatform.h"

// Windows: console control events as the outside stop requests, the console
// of the terminal the program was started from, the process id and name.
namespace {
// Written by the handler, which Windows runs on a thread of its own.
volatile LONG pendingRequest = 0;
// Signalled once the run has ended; the close, log-off and shut-down
// handlers wait for it, since the process ends when they return.
HANDLE runEndedEvent = nullptr;
// How long those handlers hold the process for the run to end; Windows
// itself ends it a few seconds after the event (5 s for a closed console).
constexpr DWORD runEndWaitMs = 4000;

// The counterpart of the POSIX signal for each event, as the loop's status.
int statusOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return SIGTERM;
    default: return 0;
  }
}

// Records the first request and hands every later event back to Windows'
// default, which ends the process at once. Only interlocked operations and
// kernel objects: the handler runs beside the main thread.
BOOL WINAPI onConsoleEvent(DWORD event) {
  const int status = statusOf(event);
  if (status == 0) return FALSE;
  if (InterlockedCompareExchange(&pendingRequest, status, 0) != 0) return FALSE;
  SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
  if (status == SIGTERM && runEndedEvent) {
    WaitForSingleObject(runEndedEvent, runEndWaitMs);
  }
  return TRUE;
}

// A GUI program (user32 loaded) gets no console events for log-off and
// shut-down: Windows asks its top-level windows instead. A hidden window of
// its own hears the end of the session during the loop's poll, so the frame
// under way is complete; the run ends at the loop's next test, right after.
LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENDSESSION && wParam) {
    InterlockedCompareExchange(&pendingRequest, SIGTERM, 0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void watchSession() {
  static HWND window = nullptr;
  if (window) return;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &onSessionMessage;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"swarm session";
  RegisterClassW(&windowClass);
  window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

bool validHandle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// A GUI program started from cmd or PowerShell has no console of its own
// and, unless they are redirected, no standard handles: its output would go
// nowhere. It attaches to the console of its parent, when there is one, so
// that Ctrl+C there reaches it, and writes there what is not redirected.
void attachParentConsole() {
  const bool out = validHandle(STD_OUTPUT_HANDLE);
  const bool err = validHandle(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out && std::freopen("CONOUT$", "w", stdout)) {
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
  }
  if (!err && std::freopen("CONOUT$", "w", stderr)) {
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
  }
}
}  // namespace

// Started from Explorer there is no parent console, so none is attached
// and none opens (swarm.exe is a GUI program). Pipes or files given as the
// standard handles (Wine's, a test's) are kept as they are.
void ofPlatform::start() { attachParentConsole(); }

void ofPlatform::installStopHandlers() {
  pendingRequest = 0;
  if (!runEndedEvent) runEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (runEndedEvent) ResetEvent(runEndedEvent);
  // Off first, so that a second start-up does not install it twice.
  SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
  SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

bool ofPlatform::stopRequestPending() {
  return InterlockedCompareExchange(&pendingRequest, 0, 0) != 0;
}

int ofPlatform::takeStopRequest() {
  return static_cast<int>(InterlockedExchange(&pendingRequest, 0));
}

std::string ofPlatform::stopRequestName(int status) {
  switch (status) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case SIGTERM: return "Console closed, log-off or shut-down";
    default: return "Unknown: " + std::to_string(status);
  }
}

void ofPlatform::runEnded() {
  if (runEndedEvent) SetEvent(runEndedEvent);
}

unsigned int ofPlatform::processId() { return static_cast<unsigned int>(GetCurrentProcessId()); }

const char* ofPlatform::programName() {
  static char name[MAX_PATH] = "";
  if (name[0]) return name;
  char path[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "swarm";
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  std::snprintf(name, sizeof name, "%s", base);
  if (char* dot = std::strrchr(name, '.'); dot && _stricmp(dot, ".exe") == 0) *dot = '\0';
  return name;
}

// One window system, nothing to choose; its connection cannot be lost, but
// the session can end.
void ofPlatform::beforeWindowSystemInit() {}
void ofPlatform::watchDisplay() { watchSession(); }
void ofPlatform::checkDisplay() {}
bool ofPlatform::onWayland() { return false; }
