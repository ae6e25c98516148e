#pragma once

#include <string>

// What the framework needs of the operating system. Each operating system
// has one implementation file, chosen by the build; the shared framework
// files include this header and never test the platform themselves. It
// includes nothing of the framework: every layer above may use it.
namespace ofOs {

// Makes the standard streams sound before anything opens: connected where
// the system needs it, so that log lines reach the terminal the program was
// started from; a closed one opened on the null device, so that no
// connection the program opens later takes its number; a write to a pipe
// nobody reads fails instead of ending the process. Called first by the
// framework's start-up.
void start();
// A log line of error level or above, as written to standard error. Where
// nobody sees standard error (Windows, started from Explorer, the Start menu
// or a shortcut) the system's file keeps it for startFailed.
void errorLogged(const std::string& line);
// The window could not be made: the program ends with status 1. Where
// nobody sees standard error the system shows the error lines itself
// (Windows: a message box, closed by the user); elsewhere the lines on
// standard error are all.
void startFailed();

// Installs the handlers of the system's outside stop requests: POSIX's
// SIGTERM, SIGQUIT, SIGINT, SIGHUP and SIGABRT; Windows' console control
// events and the end of the session (log-off, shut-down, another program's
// close request). A handler only records the request and restores the
// system's default, so that a second request ends the process at once; the
// frame loop acts on the record on the main thread.
void installStopHandlers();
// The recorded request as the loop's status (the signal's number), 0 when
// there is none; taking it clears the record.
int takeStopRequest();
// Whether a request is recorded and not yet taken, for a wait that must
// not outlast one.
bool stopRequestPending();
// The request's name for the log, e.g. "Terminated" for SIGTERM.
std::string stopRequestName(int status);
// The run has ended and the framework has shut down: a handler that holds
// the process for the run to end (Windows' close, log-off and shut-down
// events) may let it go now.
void runEnded();

// The process id, for the random seed.
unsigned int processId();
// The program's name without directory or extension (the window's class):
// its file's name, or where there is none the name the build gives
// (OF_PROGRAM_NAME).
const char* programName();

}  // namespace ofOs
