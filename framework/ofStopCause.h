#pragma once

// What asked the frame loop to stop, as its one stop call (ofMainLoop::stop)
// takes it beside the run's status.
enum class ofStopCause {
  // Escape, ofExit, a stop signal or console event: no further iteration
  // runs and the windows stay on the screen with their last frame.
  Request,
  // The window system's close request (the close button, a quit): the next
  // iteration closes the windows without a frame, then the run ends. A
  // request or a failure before the windows are closed keeps them.
  CloseRequest,
  // The backend cannot go on (its graphics or its display are gone): as a
  // request, and no later stop changes the status.
  Failure,
};
