// The program (src/) is written against the framework's interface alone
// (ofMain.h): the window system and GL are the framework's backends' own.
#error "src/ may not include EGL/egl.h: use the framework (ofMain.h)"
