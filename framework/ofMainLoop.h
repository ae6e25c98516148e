#pragma once

#include <memory>
#include <vector>

#include "ofEvents.h"
#include "ofStopCause.h"

class ofAppBaseWindow;
class ofBaseApp;

// The frame loop: a table of windows with their applications, the current
// window, a stop flag and a status. Every stop (Escape, a window's close
// request, a stop signal or console event, ofExit, a backend that cannot go
// on) is one call of stop(); the loop acts on it at its next test.
class ofMainLoop {
 public:
  ofMainLoop();
  ~ofMainLoop();

  // Enters the window in the table with no application; it becomes current.
  // Registers the Escape listener on its key-pressed event at priority 200
  // and takes the stops of its input.
  void addWindow(const std::shared_ptr<ofAppBaseWindow>& window);
  // Attaches the application to the current window, registers its event
  // forms at priority 100, makes the window current and sends setup.
  void run(const std::shared_ptr<ofBaseApp>& app);
  // Runs iterations until stopped or no window is left; returns the status.
  // The same as step() until it returns false, then finish().
  int loop();
  // The loop's test, then one iteration if it passed; false once stopped.
  bool step();
  // The exit step after the last iteration; returns the status.
  int finish();
  // One iteration: close, or update, show once, draw, swap, for each window
  // that wants a frame; then poll, or wait a bounded time if none drew.
  void loopOnce();
  // Ends the run: sets every window's close flag and sends its exit event
  // (once per window however many stops come), then the stop flag and the
  // status (a failure's status stays). What follows, the cause says.
  void stop(int status, ofStopCause cause = ofStopCause::Request);
  // Removes the applications' listeners, notifies exitEvent, empties the table.
  void exit();

  bool isStopping() const { return stop_ != Stop::None; }
  int getStatus() const { return status_; }
  ofAppBaseWindow* getCurrentWindow() const { return current_.get(); }

  bool escapeQuitsLoop = true;
  // Sent by the loop's exit step.
  ofEvent<ofEventArgs> exitEvent;

 private:
  struct Entry {
    std::shared_ptr<ofAppBaseWindow> window;
    std::shared_ptr<ofBaseApp> app;
    bool shown = false;
    bool exitSent = false;
  };

  // The loop's test: acts on a pending outside stop request, then checks the
  // flag and the table.
  bool keepRunning();
  void drawWindow(Entry& entry);
  // Closes the entry's window and takes it out of the table.
  void closeWindow(std::size_t index);
  void keyPressed(ofKeyEventArgs& key);

  std::vector<Entry> windows_;
  std::shared_ptr<ofAppBaseWindow> current_;
  // Polling is process-wide in a window system; this one is polled.
  std::shared_ptr<ofAppBaseWindow> pollTarget_;
  // The stop flag, with what it leaves to do: none yet; a close request
  // alone, so the next iteration closes the windows; a request, so no
  // iteration follows; a failure, as a request, whose status stays.
  enum class Stop { None, ClosingWindows, Requested, Failed };
  Stop stop_ = Stop::None;
  int status_ = 0;
};
