// Preloaded into the program, this minimises its window on SIGUSR1 as a
// minimise button does: glfwIconifyWindow (on Wayland xdg_toplevel's
// set_minimized), called on the main thread after the program's next poll
// of GLFW. Test- and benchmark-only: the program itself is unchanged.
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <signal.h>

namespace {
volatile sig_atomic_t iconifyRequested = 0;

void requestIconify(int) { iconifyRequested = 1; }

__attribute__((constructor)) void installHandler() {
  struct sigaction action = {};
  action.sa_handler = &requestIconify;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
}
}  // namespace

extern "C" void glfwPollEvents() {
  static const auto poll = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glfwPollEvents"));
  poll();
  if (!iconifyRequested) return;
  iconifyRequested = 0;
  if (GLFWwindow* window = glfwGetCurrentContext()) glfwIconifyWindow(window);
}
