#pragma once

// What differs between the window systems GLFW runs on, for ofAppGLFWWindow:
// the choice among them and the watch on their connection. One file per
// operating system, chosen by the build.
namespace ofGLFWDisplay {

// Before glfwInit: chooses among GLFW's window systems where there is a
// choice (X11 where no Wayland display is named), and asks the one GLFW will
// connect to whether it answers. False, with one error line, when it has not
// answered within a few seconds or a stop request came first: GLFW's own
// connection would wait for it for ever.
bool beforeInit();
// After glfwInit: starts watching the window system's connection. A lost
// connection ends the run with one error line and status 1: at once where
// the window system ends the process itself (Xlib), else through the loop.
void watch();
// After each poll: false once the connection has gone (the error line is
// then written, once); the window then ends the run with status 1.
bool connected();
// After the run, with its status: where the connection was lost, the process
// ends now with that status.
void runEnded(int status);
// Whether the window system is a Wayland compositor (no focus-on-show).
bool onWayland();
// With the context current: the longest side of a frame that the window
// system shows from it, where that is less than the context can draw; 0
// where the context's own limits are all.
int largestShownSide();

}  // namespace ofGLFWDisplay
