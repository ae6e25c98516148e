// Built into every binary of the sanitizer build.
//
// The window and its GL context stay alive until the process ends, as the
// window system's own shutdown is left to the end of the process. Mesa's
// GLX library keeps its per-display and per-context state until then, and
// newer Mesa releases still hold it when the leak check runs. That memory
// belongs to the GL implementation, not to this program.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa.so\n";
}

// A clean run stays silent: no table of the suppressions that matched.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
