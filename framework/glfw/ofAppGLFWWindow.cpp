#include "ofAppGLFWWindow.h"

#include <GL/glew.h>
// GLEW first: it must be included before any other GL header.
#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>

#include "ofGLFWDisplay.h"
#include "ofLog.h"
#include "ofOs.h"

namespace {
const char* const logModule = "ofAppGLFWWindow";

// Whether the last error GLFW reported says that the OpenGL context could
// not be made: no OpenGL at all (no GLX, a driver without it), no pixel
// format with OpenGL, a version below the one asked for, or any other
// failure of the context's own interface, whose reports GLFW begins with
// its name.
bool contextFailed = false;

bool fromContext(int code, const char* description) {
  if (code == GLFW_API_UNAVAILABLE || code == GLFW_FORMAT_UNAVAILABLE ||
      code == GLFW_VERSION_UNAVAILABLE) {
    return true;
  }
  const std::string text = description ? description : "";
  for (const char* api : {"GLX:", "EGL:", "WGL:"}) {
    if (text.rfind(api, 0) == 0) return true;
  }
  return false;
}

bool loadGLEntryPoints() {
  static bool loaded = false;
  if (loaded) return true;
  GLenum err = glewInit();
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
  // On an EGL context (Wayland) GLEW's GL part succeeds and only its GLX
  // part finds no display: the GL entry points are loaded.
  if (err == GLEW_ERROR_NO_GLX_DISPLAY) err = GLEW_OK;
#endif
  if (err != GLEW_OK) {
    ofLog(OF_LOG_ERROR, "ofAppRunner",
          std::string("couldn't init GLEW: ") +
              reinterpret_cast<const char*>(glewGetErrorString(err)));
    return false;
  }
  loaded = true;
  return true;
}

// The largest drawing area the context can draw and the window system
// show, in pixels: the viewport's limit, the limit of the buffers behind a
// window, which drivers make as renderbuffers or textures, and what the
// window system shows of them. Beyond it a driver draws nothing, and Mesa's
// software path crashes in the swap of a window 32767 pixels square.
ofPixelScale::Size drawingLimit() {
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  GLint buffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &buffer);
  if (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object || GLEW_EXT_framebuffer_object) {
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    if (renderbuffer > 0 && (buffer <= 0 || renderbuffer < buffer)) buffer = renderbuffer;
  }
  const auto least = [](GLint a, GLint b) { return a > 0 && (b <= 0 || a < b) ? a : b; };
  const GLint shown = least(buffer, ofGLFWDisplay::largestShownSide());
  return {least(viewport[0], shown), least(viewport[1], shown)};
}
}  // namespace

// GLFW accepts an error callback before glfwInit, so a failing init is reported through it too.
ofAppGLFWWindow::ofAppGLFWWindow() { glfwSetErrorCallback(&ofAppGLFWWindow::onError); }

ofAppGLFWWindow::~ofAppGLFWWindow() {
  // The window is left to the end of the process, as the window system's
  // own shutdown is; only a window still open is released here.
  pacer_.detach();
  // close() sets window_ to null, so a window closed earlier is not destroyed twice.
  if (window_) glfwDestroyWindow(window_);
}

void ofAppGLFWWindow::onError(int code, const char* description) {
  contextFailed = fromContext(code, description);
  ofLog(OF_LOG_ERROR, logModule, std::to_string(code) + ": " + (description ? description : ""));
}

bool ofAppGLFWWindow::setup(const ofGLWindowSettings& s) {
  if (!ofGLFWDisplay::beforeInit() || !glfwInit()) {
    ofLog(OF_LOG_ERROR, logModule, "couldn't init GLFW");
    return false;
  }
  ofGLFWDisplay::watch();
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, s.glVersionMajor);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, s.glVersionMinor);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE);
  glfwWindowHint(GLFW_RED_BITS, s.redBits);
  glfwWindowHint(GLFW_GREEN_BITS, s.greenBits);
  glfwWindowHint(GLFW_BLUE_BITS, s.blueBits);
  glfwWindowHint(GLFW_ALPHA_BITS, s.alphaBits);
  glfwWindowHint(GLFW_DEPTH_BITS, s.depthBits);
  glfwWindowHint(GLFW_STENCIL_BITS, s.stencilBits);
  glfwWindowHint(GLFW_SAMPLES, s.numSamples);
  glfwWindowHint(GLFW_STEREO, s.stereo);
  glfwWindowHint(GLFW_DOUBLEBUFFER, s.doubleBuffering);
  glfwWindowHint(GLFW_VISIBLE, s.visible);
  glfwWindowHint(GLFW_DECORATED, s.decorated);
  glfwWindowHint(GLFW_RESIZABLE, s.resizable);
  glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
  // The program's name as its window class (X11) and app id (Wayland), so
  // that a desktop matches the window to the program's launcher.
  const char* name = ofOs::programName();
  glfwWindowHintString(GLFW_X11_CLASS_NAME, name);
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, name);
  glfwWindowHintString(GLFW_WAYLAND_APP_ID, name);
  // A Wayland client may not take the focus by itself; asking is an error.
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, ofGLFWDisplay::onWayland() ? GLFW_FALSE : GLFW_TRUE);

  GLFWmonitor* monitor = s.windowMode == OF_FULLSCREEN ? glfwGetPrimaryMonitor() : nullptr;
  contextFailed = false;
  window_ = glfwCreateWindow(s.width, s.height, s.title.c_str(), monitor, nullptr);
  if (!window_) {
    ofLog(OF_LOG_ERROR, logModule, "couldn't create GLFW window");
    // What to do, after the window system's own words, in the same words on
    // every platform.
    if (contextFailed) {
      ofLog(OF_LOG_ERROR, logModule,
            std::string(ofOs::programName()) + " needs OpenGL " + std::to_string(s.glVersionMajor) +
                "." + std::to_string(s.glVersionMinor) +
                " or later: update the graphics driver, or run it on a display that has "
                "OpenGL");
    }
    return false;
  }
  glfwSetWindowUserPointer(window_, this);
  glfwMakeContextCurrent(window_);
  if (!loadGLEntryPoints()) return false;
  ofLog(OF_LOG_VERBOSE, "",
        std::string("GL Version:") + reinterpret_cast<const char*>(glGetString(GL_VERSION)));

  if (const auto shrink = input().scale().windowCreated(windowSize(), framebufferSize(),
                                                        s.windowMode == OF_WINDOW)) {
    glfwSetWindowSize(window_, shrink->width, shrink->height);
  }
  input().limit().set(drawingLimit());
  tellSizeLimit();
  refreshSize();

  renderer_.setupGraphicDefaults();
  pacer_.attach(window_);
  setVerticalSync(s.verticalSync);

  glfwSetMouseButtonCallback(window_, &ofAppGLFWWindow::onMouseButton);
  glfwSetCursorPosCallback(window_, &ofAppGLFWWindow::onCursorPos);
  glfwSetCursorEnterCallback(window_, &ofAppGLFWWindow::onCursorEnter);
  glfwSetKeyCallback(window_, &ofAppGLFWWindow::onKey);
  glfwSetWindowSizeCallback(window_, &ofAppGLFWWindow::onWindowSize);
  glfwSetFramebufferSizeCallback(window_, &ofAppGLFWWindow::onFramebufferSize);
  glfwSetWindowIconifyCallback(window_, &ofAppGLFWWindow::onIconify);
  glfwSetWindowCloseCallback(window_, &ofAppGLFWWindow::onClose);
  glfwSetScrollCallback(window_, &ofAppGLFWWindow::onScroll);
  glfwSetDropCallback(window_, &ofAppGLFWWindow::onDrop);
  mapWatch_.start(window_);
  return true;
}

ofPixelScale::Size ofAppGLFWWindow::windowSize() const {
  ofPixelScale::Size size;
  glfwGetWindowSize(window_, &size.width, &size.height);
  return size;
}

ofPixelScale::Size ofAppGLFWWindow::framebufferSize() const {
  ofPixelScale::Size size;
  glfwGetFramebufferSize(window_, &size.width, &size.height);
  return size;
}

void ofAppGLFWWindow::makeCurrent() {
  if (window_) glfwMakeContextCurrent(window_);
}

void ofAppGLFWWindow::show() {
  if (!window_) return;
  glfwShowWindow(window_);
  mapWatch_.shown();
  input().scale().windowShown();
}

// The map watch and the pacer let go while the handle is still valid. Clearing window_ makes a
// second close() harmless and getWindowShouldClose() true.
void ofAppGLFWWindow::close() {
  if (!window_) return;
  mapWatch_.stop();
  pacer_.detach();
  glfwHideWindow(window_);
  glfwDestroyWindow(window_);
  window_ = nullptr;
}

// The framebuffer's alpha is the blending's, lowered wherever a translucent
// square was drawn; a compositor that blends the window by it (wlroots,
// kwin, XWayland) would show the desktop through the picture. So the alpha
// channel alone is set back to 1 before the swap: the colours stay as they
// are, and the renderer's next clear sets the clear colour again.
void ofAppGLFWWindow::swapBuffers() {
  if (!window_) return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  pacer_.beforeSwap();
  glfwSwapBuffers(window_);
}

void ofAppGLFWWindow::pollEvents() {
  glfwPollEvents();
  mapWatch_.update();
  checkConnection();
}

void ofAppGLFWWindow::checkConnection() {
  if (!ofGLFWDisplay::connected()) input().backendFailed(1);
}

bool ofAppGLFWWindow::wantsFrame() {
  return !input().isIconified() && mapWatch_.inSight() && pacer_.wantsFrame();
}

// A closed window has nothing to wait for: the loop is about to end. Where
// the pacer paces, its wait takes in the compositor's requests.
void ofAppGLFWWindow::waitEvents(double timeoutSeconds) {
  if (!window_) {
    pollEvents();
    return;
  }
  if (pacer_.wait(timeoutSeconds)) {
    glfwPollEvents();
  } else {
    glfwWaitEventsTimeout(timeoutSeconds);
  }
  mapWatch_.update();
  checkConnection();
}

bool ofAppGLFWWindow::getWindowShouldClose() {
  // The null test comes first because GLFW needs a valid handle.
  return window_ == nullptr || glfwWindowShouldClose(window_);
}

void ofAppGLFWWindow::setWindowShouldClose() {
  // This just raises GLFW's flag; the window stays open until close().
  if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void ofAppGLFWWindow::refreshSize() {
  if (!window_) return;
  int w = 0, h = 0;
  glfwGetWindowSize(window_, &w, &h);
  input().setStoredSize(w, h);
  keepWithinLimit(w, h);
}

// In screen units, for the pixel factor in force: told again when the
// factor is fixed after the show.
void ofAppGLFWWindow::tellSizeLimit() {
  const int k = input().pixelScale();
  if (k == toldScale_) return;
  toldScale_ = k;
  const ofPixelScale::Size units = input().limit().inScreenUnits(k);
  glfwSetWindowSizeLimits(window_, GLFW_DONT_CARE, GLFW_DONT_CARE,
                          units.width > 0 ? units.width : GLFW_DONT_CARE,
                          units.height > 0 ? units.height : GLFW_DONT_CARE);
}

void ofAppGLFWWindow::keepWithinLimit(int width, int height) {
  if (const auto shrink = input().limit().shrink({width, height}, input().pixelScale())) {
    glfwSetWindowSize(window_, shrink->width, shrink->height);
  }
}

// Where the pacer paces, a swap that waited for the compositor could wait
// forever for a window nobody sees; the swap interval stays 0 there.
void ofAppGLFWWindow::setVerticalSync(bool on) {
  if (!window_) return;
  pacer_.setEnabled(on);
  // With sync on, the interval is 1 if the pacer does not pace and 0 if it does; with sync off it
  // is 0. It applies to the current context, so this window's must be current.
  glfwSwapInterval(on && !pacer_.paces() ? 1 : 0);
}

// Valid only for windows whose user pointer setup() has stored.
ofAppGLFWWindow* ofAppGLFWWindow::from(GLFWwindow* w) {
  return static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w));
}

int ofAppGLFWWindow::translateButton(int glfwButton) {
  switch (glfwButton) {
    case GLFW_MOUSE_BUTTON_LEFT: return 0;
    case GLFW_MOUSE_BUTTON_RIGHT: return 2;
    case GLFW_MOUSE_BUTTON_MIDDLE: return 1;
    default: return glfwButton;
  }
}

int ofAppGLFWWindow::translateKey(int k, int mods) {
  switch (k) {
    case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
    case GLFW_KEY_TAB: return OF_KEY_TAB;
    case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
    case GLFW_KEY_DELETE: return OF_KEY_DEL;
    case GLFW_KEY_LEFT: return OF_KEY_LEFT;
    case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
    case GLFW_KEY_UP: return OF_KEY_UP;
    case GLFW_KEY_DOWN: return OF_KEY_DOWN;
    case GLFW_KEY_PAGE_UP: return OF_KEY_PAGE_UP;
    case GLFW_KEY_PAGE_DOWN: return OF_KEY_PAGE_DOWN;
    case GLFW_KEY_HOME: return OF_KEY_HOME;
    case GLFW_KEY_END: return OF_KEY_END;
    case GLFW_KEY_INSERT: return OF_KEY_INSERT;
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT: return OF_KEY_SHIFT;
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL: return OF_KEY_CONTROL;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT: return OF_KEY_ALT;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return OF_KEY_SUPER;
    default: break;
  }
  // GLFW numbers the function keys consecutively, so F5 becomes OF_KEY_F1 + 4. F13 and above match
  // no range below and end as OF_KEY_UNKNOWN.
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) return OF_KEY_F1 + (k - GLFW_KEY_F1);
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) {
    // GLFW's letter codes are the ASCII capitals: A is 65 and becomes 97 without shift. Caps lock
    // is not considered.
    return (mods & GLFW_MOD_SHIFT) ? k : k - GLFW_KEY_A + 'a';
  }
  // Codes 32 to 96 equal ASCII. Shift has no effect here, so shift with 1 still gives '1'. Keypad
  // digits lie above the range and come out unknown.
  if (k >= GLFW_KEY_SPACE && k <= GLFW_KEY_GRAVE_ACCENT) return k;
  return OF_KEY_UNKNOWN;
}

void ofAppGLFWWindow::onMouseButton(GLFWwindow* w, int button, int action, int) {
  from(w)->input().mouseButton(translateButton(button), action == GLFW_PRESS);
}

void ofAppGLFWWindow::onCursorPos(GLFWwindow* w, double x, double y) {
  from(w)->input().cursorMoved(x, y);
}

void ofAppGLFWWindow::onCursorEnter(GLFWwindow* w, int entered) {
  from(w)->input().cursorEntered(entered == GLFW_TRUE);
}

void ofAppGLFWWindow::onKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
  // A repeat counts as pressed and is also flagged as a repeat. GLFW's own key code and scancode
  // go along, so keys that translate to OF_KEY_UNKNOWN can still be told apart.
  from(w)->input().key(translateKey(key, mods), key, scancode, action != GLFW_RELEASE,
                       action == GLFW_REPEAT);
}

void ofAppGLFWWindow::onWindowSize(GLFWwindow* w, int width, int height) {
  ofAppGLFWWindow* self = from(w);
  self->input().resized(width, height);
  self->keepWithinLimit(width, height);
}

void ofAppGLFWWindow::onFramebufferSize(GLFWwindow* w, int width, int height) {
  ofAppGLFWWindow* self = from(w);
  if (const auto shrink =
          self->input().scale().framebufferResized(self->windowSize(), {width, height})) {
    glfwSetWindowSize(w, shrink->width, shrink->height);
    self->refreshSize();
  }
  self->tellSizeLimit();
}

// GLFW on Windows reports the minimise first, then a 0 x 0 window.
void ofAppGLFWWindow::onIconify(GLFWwindow* w, int iconified) {
  from(w)->input().iconified(iconified == GLFW_TRUE);
}

// GLFW has already set the close flag when it calls this, so getWindowShouldClose() is true by
// then.
void ofAppGLFWWindow::onClose(GLFWwindow* w) { from(w)->input().closeRequested(); }

void ofAppGLFWWindow::onScroll(GLFWwindow* w, double x, double y) {
  from(w)->input().scrolled(x, y);
}

// GLFW owns the paths and keeps them valid only until this callback returns.
void ofAppGLFWWindow::onDrop(GLFWwindow* w, int count, const char** paths) {
  from(w)->input().filesDropped(count, paths);
}
