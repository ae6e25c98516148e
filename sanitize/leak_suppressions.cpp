// Built into every binary of the sanitizer build.
//
// The window and its GL context stay alive until the process ends, as the
// window system's own shutdown is left to the end of the process. Mesa's
// GLX library and its driver library (libgallium-VERSION.so from Mesa 25,
// Debian 13's) keep their per-display and per-context state until then,
// and newer Mesa releases still hold it when the leak check runs. That memory
// belongs to the GL implementation, not to this program. Likewise on
// Wayland with GLFW 3.4: libdecor's decoration plugin reads the desktop's
// settings over D-Bus and its fonts through fontconfig, and both libraries
// drop blocks of their own that are never freed. GLFW 3.4 makes a new
// compose state of libxkbcommon at each keymap the compositor sends and
// drops the one before unreleased: mutter sends more than one keymap.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa.so\n"
         "leak:libgallium-\n"
         "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libxkbcommon.so\n";
}

// A clean run stays silent: no table of the suppressions that matched.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
