#pragma once

#include <string>

enum ofLogLevel {
  OF_LOG_VERBOSE,
  OF_LOG_NOTICE,
  OF_LOG_WARNING,
  OF_LOG_ERROR,
  OF_LOG_FATAL_ERROR,
  OF_LOG_SILENT
};

// Messages below this level are discarded; the default is OF_LOG_NOTICE.
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// The level's name padded to seven characters, as it appears in a log line.
const char* ofGetLogLevelName(ofLogLevel level);

// Writes "[level  ] module: message" as one line; error and fatal lines go
// to standard error, the others to standard output. An empty module leaves
// out "module: ".
void ofLog(ofLogLevel level, const std::string& module, const std::string& message);
