#pragma once

#include <memory>
#include <string>

class ofAppBaseWindow;

// What the framework needs of the operating system and of the window
// system's connection. Each platform has one implementation file, chosen
// by the build; the shared framework files include this header and never
// test the platform themselves.
namespace ofPlatform {

// Connects the standard streams where the platform needs it, so that log
// lines reach the terminal the program was started from. Called first by
// the framework's start-up.
void start();
// A log line of error level or above, as written to standard error. Where
// nobody sees standard error (Windows, started from Explorer, the Start menu
// or a shortcut) the platform keeps it for startFailed.
void errorLogged(const std::string& line);
// The window could not be made: the program ends with status 1. Where
// nobody sees standard error the platform shows the error lines itself, with
// what to do (Windows: a message box, closed by the user); elsewhere the
// lines on standard error are all.
void startFailed();

// Installs the handlers of the platform's outside stop requests: POSIX's
// SIGTERM, SIGQUIT, SIGINT, SIGHUP and SIGABRT; Windows' console control
// events. A handler only records the request and restores the platform's
// default, so that a second request ends the process at once; the frame
// loop acts on the record on the main thread.
void installStopHandlers();
// The recorded request as the loop's status (the signal's number), 0 when
// there is none; taking it clears the record.
int takeStopRequest();
// The request's name for the log, e.g. "Terminated" for SIGTERM.
std::string stopRequestName(int status);
// The run has ended and the framework has shut down: a handler that holds
// the process for the run to end (Windows' close, log-off and shut-down
// events) may let it go now.
void runEnded();

// The process id, for the random seed.
unsigned int processId();
// The program's name without directory or extension (the window's class).
const char* programName();

// Before the window system is initialised: chooses among its backends
// where there is a choice (X11 where no Wayland display is named).
void beforeWindowSystemInit();
// After the window system is up: starts watching its connection. A lost
// connection ends the run with one error line and status 1.
void watchDisplay();
// After each poll: ends the run as above if the connection has gone.
void checkDisplay();
// Whether the window system is a Wayland compositor (no focus-on-show).
bool onWayland();

// Drives the frame loop: calls iterate(context) until it returns false,
// then returns finish(context). On the desktop this is a plain loop on the
// calling thread, the buffer swap its only wait. In the browser it runs one
// iteration per animation frame and gives the thread back to the browser
// in between; there finish runs after the last frame and runLoop does not
// return to its caller.
int runLoop(bool (*iterate)(void*), int (*finish)(void*), void* context);

// The platform's window backend, not yet set up: GLFW on the desktop, the
// page's canvas in the browser.
std::shared_ptr<ofAppBaseWindow> makeWindow();

}  // namespace ofPlatform
