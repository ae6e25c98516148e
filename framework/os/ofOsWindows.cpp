#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ofOs.h"

// Windows: console control events and the end of the session as the outside
// stop requests, the console of the terminal the program was started from, a
// message box for a failed start where no terminal shows it, the process id
// and name.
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
// its own hears the end of the session during the loop's poll (or its wait,
// while the window is minimised), so the frame under way is complete; the
// run ends at the loop's next test, right after.
// The same window takes a close request from another program (the
// installer, taskkill without /F) as a request to end, and stays.
LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_ENDSESSION && wParam) || message == WM_CLOSE) {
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
  // The program's installer finds a running program by this class.
  windowClass.lpszClassName = L"" OF_PROGRAM_NAME " session";
  RegisterClassW(&windowClass);
  window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

bool validHandle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// Points the C runtime's `stream` (descriptor `fd`) and the standard handle
// `which` at the console's output.
bool toConsole(std::FILE* stream, int fd, DWORD which) {
  if (!std::freopen("CONOUT$", "w", stream)) {
#ifdef _UCRT
    return false;
#else
    // Wine's C runtime reopens no stream that has no descriptor, as a GUI
    // program's have when it starts without handles: the console gets the
    // stream's own descriptor instead.
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    if (opened < 0) {
      CloseHandle(console);
      return false;
    }
    const bool moved = opened == fd || _dup2(opened, fd) == 0;
    if (opened != fd) _close(opened);
    if (!moved) return false;
    stream->_file = fd;
#endif
  }
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  return true;
}

// A GUI program started from cmd or PowerShell has no console of its own
// and, unless they are redirected, no standard handles: its output would go
// nowhere. It attaches to the console of its parent, when there is one, so
// that Ctrl+C there reaches it, and writes there what is not redirected.
// Wine hands a GUI program its parent's console at the start already;
// AttachConsole then says one is attached (ERROR_ACCESS_DENIED).
void attachParentConsole() {
  const bool out = validHandle(STD_OUTPUT_HANDLE);
  const bool err = validHandle(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
  if (!out) toConsole(stdout, 1, STD_OUTPUT_HANDLE);
  if (!err && toConsole(stderr, 2, STD_ERROR_HANDLE)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

std::wstring wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  }
  return out;
}

// Whether anyone sees standard error: a console, a pipe or a file. Started
// from Explorer, the Start menu or a shortcut, a GUI program has none.
bool errorsSeen = true;
// The error lines where they are not seen, for the message box; bounded.
std::string unseenErrors;
constexpr std::size_t unseenErrorsMax = 8192;
}  // namespace

// Started from Explorer there is no parent console, so none is attached
// and none opens (the program is a GUI program). Pipes or files given as the
// standard handles (Wine's, a test's) are kept as they are.
void ofOs::start() {
  attachParentConsole();
  errorsSeen = validHandle(STD_ERROR_HANDLE);
  unseenErrors.clear();
}

void ofOs::errorLogged(const std::string& line) {
  if (!errorsSeen && unseenErrors.size() + line.size() <= unseenErrorsMax) unseenErrors += line;
}

// Where the error lines reach nobody, a message box says them, what to do
// included; the program ends once it is closed. Never where they are seen,
// so that a script or a test never waits on a box.
void ofOs::startFailed() {
  if (errorsSeen) return;
  const std::string name = programName();
  MessageBoxW(nullptr, wide(unseenErrors).c_str(), wide(name).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void ofOs::installStopHandlers() {
  pendingRequest = 0;
  if (!runEndedEvent) runEndedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (runEndedEvent) ResetEvent(runEndedEvent);
  // Off first, so that a second start-up does not install it twice.
  SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
  SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
  watchSession();
}

bool ofOs::stopRequestPending() { return InterlockedCompareExchange(&pendingRequest, 0, 0) != 0; }

int ofOs::takeStopRequest() { return static_cast<int>(InterlockedExchange(&pendingRequest, 0)); }

std::string ofOs::stopRequestName(int status) {
  switch (status) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case SIGTERM: return "Console closed, log-off, shut-down or a close request";
    default: return "Unknown: " + std::to_string(status);
  }
}

void ofOs::runEnded() {
  if (runEndedEvent) SetEvent(runEndedEvent);
}

unsigned int ofOs::processId() { return static_cast<unsigned int>(GetCurrentProcessId()); }

const char* ofOs::programName() {
  static char name[MAX_PATH] = "";
  if (name[0]) return name;
  char path[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return OF_PROGRAM_NAME;
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  std::snprintf(name, sizeof name, "%s", base);
  if (char* dot = std::strrchr(name, '.'); dot && _stricmp(dot, ".exe") == 0) *dot = '\0';
  return name;
}
