#pragma once

#include <memory>
#include <string>

#include "ofConstants.h"
#include "ofWindowSettings.h"

class ofAppBaseWindow;
class ofBaseApp;
class ofBaseRenderer;
class ofMainLoop;

// The framework's one-time start-up: sound standard streams, shutdown
// registered for process exit, stop-signal handlers, random seed, clock,
// working directory. Does nothing while the framework is initialised.
void ofInit();

// Start-up, then the main window: created hidden with its context current
// and the renderer set up. Where the window system, the window or the GL
// entry points fail, the failure is logged and the process ends with
// status 1 after an orderly shutdown.
void ofSetupOpenGL(int width, int height, ofWindowMode mode);

// The same on a given window backend; returns false where its setup failed.
bool ofSetupWindow(const std::shared_ptr<ofAppBaseWindow>& window,
                   const ofGLWindowSettings& settings);

// Takes ownership of the application, sends setup, runs the frame loop and
// shuts the framework down. Returns the loop's status: 0, or the number of
// the signal that stopped the run.
int ofRunApp(ofBaseApp* app);
int ofRunApp(std::shared_ptr<ofBaseApp> app);

// The framework shutdown; does its work only while initialised.
void ofExitCallback();

std::shared_ptr<ofMainLoop> ofGetMainLoop();
ofAppBaseWindow* ofGetCurrentWindow();
ofBaseRenderer* ofGetCurrentRenderer();

// The current window's drawing area in pixels; 0 without a window.
int ofGetWidth();
int ofGetHeight();
// ofRandom(0, ofGetWidth()) and ofRandom(0, ofGetHeight()), the size read now.
float ofRandomWidth();
float ofRandomHeight();

// Seconds since start-up.
float ofGetElapsedTimef();
unsigned long long ofGetFrameNum();
// The working directory at start-up, absolute.
std::string ofGetDefaultDirectory();

// Ends the run after the current iteration, with the given status.
void ofExit(int status = 0);
