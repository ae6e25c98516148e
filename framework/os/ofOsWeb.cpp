#include <emscripten.h>

#include <string>

#include "ofOs.h"

// The browser: the page is the process. There are no outside stop requests
// (the tab's own close ends everything) and no process id.
void ofOs::start() {}
// The page's console shows standard error, and the status line the failure.
void ofOs::errorLogged(const std::string&) {}
void ofOs::startFailed() {}

void ofOs::installStopHandlers() {}

int ofOs::takeStopRequest() { return 0; }

bool ofOs::stopRequestPending() { return false; }

std::string ofOs::stopRequestName(int status) { return "Unknown: " + std::to_string(status); }

void ofOs::runEnded() {}

// A page has no process id: the seed takes a value of the browser's own
// random generator instead, so that two pages (or two loads) still differ.
unsigned int ofOs::processId() {
  return static_cast<unsigned int>(emscripten_random() * 4294967296.0);
}

// A page has no file name of its own: the name the build gives.
const char* ofOs::programName() { return OF_PROGRAM_NAME; }
