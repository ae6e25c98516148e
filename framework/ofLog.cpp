/*
 * Builds each log line in memory, writes it with one call and hands error lines to ofOs as well;
 * one process-wide level filters messages first.
 */
#include "ofLog.h"

#include <cstdio>

#include "ofOs.h"

namespace {
ofLogLevel currentLevel = OF_LOG_NOTICE;
}

void ofSetLogLevel(ofLogLevel level) { currentLevel = level; }

ofLogLevel ofGetLogLevel() { return currentLevel; }

const char* ofGetLogLevelName(ofLogLevel level) {
  switch (level) {
    case OF_LOG_VERBOSE: return "verbose";
    case OF_LOG_NOTICE: return "notice ";
    case OF_LOG_WARNING: return "warning";
    case OF_LOG_ERROR: return " error ";
    case OF_LOG_FATAL_ERROR: return " fatal ";
    case OF_LOG_SILENT: return "silent ";
  }
  return "unknown";
}

void ofLog(ofLogLevel level, const std::string& module, const std::string& message) {
  // A threshold of OF_LOG_SILENT drops even fatal lines, as every other level is smaller; a
  // message logged at OF_LOG_SILENT itself is dropped too.
  if (level < currentLevel || level == OF_LOG_SILENT) return;
  std::string line = "[";
  line += ofGetLogLevelName(level);
  line += "] ";
  if (!module.empty()) {
    line += module;
    line += ": ";
  }
  line += message;
  line += '\n';
  std::FILE* stream = level >= OF_LOG_ERROR ? stderr : stdout;
  std::fputs(line.c_str(), stream);
  std::fflush(stream);
  if (stream == stderr) ofOs::errorLogged(line);
}
