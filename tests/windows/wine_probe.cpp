// What the Wine tests ask of Windows itself, from inside the tests' prefix.
// A console program of the tests; it answers on its standard output in
// UTF-8, one item a line.
//
//   wine_probe console attach|inherit PROGRAM [ARGS...]
//     The parent a shell would be: a console of its own, and PROGRAM started
//     in it with no standard handles, as cmd starts a GUI program. With
//     "attach" PROGRAM starts without a console, as a GUI program does on
//     Windows, and must attach itself to this one; with "inherit" it is
//     handed this console at its start, as Wine does. Once PROGRAM has
//     ended: "status N", then the console's rows, trailing blanks cut.
//   wine_probe ctrl-c
//     Has the running "wine_probe console" send Ctrl+C to its console, as
//     the keys pressed in a shell's window do.
//   wine_probe texts TITLE
//     Waits for a shown dialog window titled TITLE (a message box, an
//     installer's window, whose title may go on after a blank) and prints
//     the texts of the windows in it, in order.
//   wine_probe version FILE
//     The version resource of FILE: "FileVersion a.b.c.d", "ProductVersion
//     a.b.c.d", then "NAME=VALUE" for each string of its English block.
//   wine_probe end-session
//     Ends the session for the windows of class "swarm session" (swarm's
//     hidden window that hears it) as Windows does at log-off: asks each
//     (WM_QUERYENDSESSION), then tells it (WM_ENDSESSION); prints
//     "ended N", the number of windows told.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
HANDLE answers = INVALID_HANDLE_VALUE;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

void answer(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(answers, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

HANDLE consoleScreen() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console's rows up to the cursor's.
std::vector<std::wstring> consoleRows() {
  std::vector<std::wstring> rows;
  HANDLE screen = consoleScreen();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return rows;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read);
    std::wstring text = row.substr(0, read);
    text.erase(text.find_last_not_of(L' ') + 1);
    rows.push_back(text);
  }
  CloseHandle(screen);
  return rows;
}

// The event through which "wine_probe ctrl-c" asks for Ctrl+C.
const wchar_t* const ctrlCRequest = L"wine_probe ctrl-c";
BOOL WINAPI ignoreEvent(DWORD) { return TRUE; }

int console(const std::wstring& mode, int argc, wchar_t** argv) {
  const HANDLE request = CreateEventW(nullptr, FALSE, FALSE, ctrlCRequest);
  FreeConsole();
  if (!AllocConsole()) {
    answer("no console: " + std::to_string(GetLastError()));
    return 2;
  }
  // The probe takes Ctrl+C by a handler of its own: ignoring it with a null
  // handler would be inherited, and the program would ignore it too.
  SetConsoleCtrlHandler(&ignoreEvent, TRUE);
  // Wide enough that no log line wraps.
  const HANDLE screen = consoleScreen();
  SetConsoleScreenBufferSize(screen, COORD{400, 300});
  CloseHandle(screen);
  std::wstring command;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) command += L' ';
    command += L'"' + std::wstring(argv[i]) + L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // and all three none
  const DWORD flags = mode == L"attach" ? DETACHED_PROCESS : 0;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &process)) {
    answer("not started: " + std::to_string(GetLastError()));
    return 2;
  }
  // Every process of the console gets Ctrl+C; the probe ignores it.
  const HANDLE waits[] = {process.hProcess, request};
  while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  answer("status " + std::to_string(status));
  for (const std::wstring& row : consoleRows()) answer(utf8(row));
  return 0;
}

// WM_GETTEXT, not GetWindowText: a control of another process (the
// licence's rich edit) gives its text only when asked.
BOOL CALLBACK printText(HWND window, LPARAM) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  if (!text.empty()) answer(utf8(text));
  return TRUE;
}

struct Wanted {
  std::wstring title;
  HWND found = nullptr;
};

// A shown dialog whose title is the one wanted or begins with it and a
// blank (an installer's page adds one).
BOOL CALLBACK findDialog(HWND window, LPARAM wanted) {
  Wanted& w = *reinterpret_cast<Wanted*>(wanted);
  wchar_t name[64] = L"", title[512] = L"";
  GetClassNameW(window, name, 64);
  GetWindowTextW(window, title, 512);
  const std::wstring t = title;
  if (std::wstring(name) == L"#32770" && IsWindowVisible(window) &&
      (t == w.title || t.rfind(w.title + L" ", 0) == 0)) {
    w.found = window;
    return FALSE;
  }
  return TRUE;
}

int texts(const wchar_t* title) {
  Wanted wanted{title};
  // Bounded: 120 s, as long as the tests wait for a window.
  for (int tries = 0; tries < 1200 && !wanted.found; ++tries) {
    EnumWindows(&findDialog, reinterpret_cast<LPARAM>(&wanted));
    if (!wanted.found) Sleep(100);
  }
  if (!wanted.found) {
    answer("no window");
    return 1;
  }
  EnumChildWindows(wanted.found, &printText, 0);
  return 0;
}

std::string versionQuad(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

int version(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<char> info(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoW(file, 0, size, info.data()) ||
      !VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    answer("no version");
    return 1;
  }
  answer("FileVersion " + versionQuad(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  answer("ProductVersion " + versionQuad(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
                              L"ProductName", L"ProductVersion"}) {
    wchar_t* text = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) &&
        length > 0) {
      answer(utf8(name) + "=" + utf8(text));
    }
  }
  return 0;
}
int endSession() {
  int told = 0;
  for (HWND window = FindWindowExW(nullptr, nullptr, L"swarm session", nullptr); window;
       window = FindWindowExW(nullptr, window, L"swarm session", nullptr)) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                        &result);
    if (SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                            &result)) {
      ++told;
    }
  }
  answer("ended " + std::to_string(told));
  return told > 0 ? 0 : 1;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  answers = GetStdHandle(STD_OUTPUT_HANDLE);
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"console" && argc > 3) return console(argv[2], argc - 3, argv + 3);
  if (what == L"ctrl-c" && argc == 2) {
    const HANDLE request = OpenEventW(EVENT_MODIFY_STATE, FALSE, ctrlCRequest);
    return request && SetEvent(request) ? 0 : 1;
  }
  if (what == L"texts" && argc == 3) return texts(argv[2]);
  if (what == L"version" && argc == 3) return version(argv[2]);
  if (what == L"end-session" && argc == 2) return endSession();
  std::fputs(
      "usage: wine_probe console attach|inherit PROGRAM [ARGS...] | texts TITLE | "
      "version FILE | end-session\n",
      stderr);
  return 2;
}
