#include <gtest/gtest.h>

#include <string>

#include "ofLog.h"

// One line per message: "[", the level padded to seven, "] ", "module: "
// unless the module is empty, the message. Errors and fatals to standard
// error, the rest to standard output; verbose discarded at the default level.
TEST(Log, LineFormatStreamAndDefaultLevel) {
  ASSERT_EQ(ofGetLogLevel(), OF_LOG_NOTICE);
  struct {
    ofLogLevel level;
    const char* module;
    const char* message;
    const char* out;
    const char* err;
  } const cases[] = {
      {OF_LOG_ERROR, "ofAppGLFWWindow", "couldn't init GLFW", "",
       "[ error ] ofAppGLFWWindow: couldn't init GLFW\n"},
      {OF_LOG_FATAL_ERROR, "m", "gone", "", "[ fatal ] m: gone\n"},
      {OF_LOG_WARNING, "m", "careful", "[warning] m: careful\n", ""},
      {OF_LOG_NOTICE, "", "msg", "[notice ] msg\n", ""},
      {OF_LOG_NOTICE, "ofAppRunner", "", "[notice ] ofAppRunner: \n", ""},
      {OF_LOG_VERBOSE, "", "GL Version:2.1", "", ""},
      {OF_LOG_VERBOSE, "ofSignalHandler", "Interrupt", "", ""},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ofLog(c.level, c.module, c.message);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.message;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.message;
  }
}
