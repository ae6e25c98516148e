#pragma once

// Whether a window system answers, asked before GLFW connects to it, so that
// a display that takes the connection and never answers cannot hold the
// start for ever. The connection is made first in a child process, exactly
// as the window system's own library makes it (its authorisation included),
// and the child is abandoned when it has no answer within the bound or when
// a stop request comes first.
namespace ofGLFWDisplayProbe {

enum class Answer {
  Answered,  // connected, and the window system answered
  Failed,    // no connection: GLFW's own attempt then says why
  Silent,    // no answer within the bound
  Stopped,   // a stop request came before the answer
};

// Runs `connect` in a child process; it returns 0 once the window system has
// answered. Waits at most `seconds` for the child, ending the wait at once on
// a stop request. The child's standard error goes to the null device, since
// GLFW's own attempt writes the same complaints again.
Answer ask(int (*connect)(), double seconds);

}  // namespace ofGLFWDisplayProbe
