#pragma once

#include <cstring>
#include <string>
#include <vector>

// Priorities at which the framework registers its own listeners.
constexpr int OF_EVENT_ORDER_APP = 100;
constexpr int OF_EVENT_ORDER_AFTER_APP = 200;

struct ofEventArgs {};

struct ofKeyEventArgs : ofEventArgs {
  enum Type { Pressed, Released };
  Type type = Pressed;
  int key = 0;      // the framework's key code (Escape is 27)
  int keycode = 0;  // the window system's own key code
  int scancode = 0;
  bool isRepeat = false;
};

struct ofMouseEventArgs : ofEventArgs {
  enum Type { Pressed, Moved, Released, Dragged, Scrolled, Entered, Exited };
  Type type = Moved;
  float x = 0;  // pixels of the drawing area, unclipped
  float y = 0;
  int button = 0;
  float scrollX = 0;
  float scrollY = 0;
};

struct ofResizeEventArgs : ofEventArgs {
  int width = 0;  // pixels
  int height = 0;
};

struct ofTouchEventArgs : ofEventArgs {
  int id = 0;
  float x = 0;
  float y = 0;
};

struct ofVec2f {
  float x = 0;
  float y = 0;
};

struct ofDragInfo {
  std::vector<std::string> files;
  ofVec2f position;
};

struct ofMessage {
  std::string message;
};

// An event with listeners ordered by ascending priority; equal priorities
// keep the order of registration. A listener is an object and one of its
// member functions; adding an equal listener again first removes the old one.
template <class Args>
class ofEvent {
 public:
  template <class Object>
  void add(Object* object, void (Object::*method)(Args&), int priority) {
    Listener listener = makeListener(object, method, priority);
    removeEqual(listener);
    auto pos = listeners_.begin();
    while (pos != listeners_.end() && pos->priority <= priority) ++pos;
    listeners_.insert(pos, listener);
  }

  template <class Object>
  void remove(Object* object, void (Object::*method)(Args&), int priority) {
    removeEqual(makeListener(object, method, priority));
  }

  // Calls every listener in order. A listener added or removed while the
  // event is being sent takes effect by position; nothing is skipped twice.
  void notify(Args& args) {
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      const Listener& l = listeners_[i];
      l.call(l.object, l.method, args);
    }
  }

  std::size_t size() const { return listeners_.size(); }
  bool empty() const { return listeners_.empty(); }
  void clear() { listeners_.clear(); }

 private:
  struct Listener {
    void* object;
    void (*call)(void* object, const unsigned char* method, Args& args);
    unsigned char method[2 * sizeof(void*)];
    int priority;
  };

  template <class Object>
  static void callMember(void* object, const unsigned char* method, Args& args) {
    void (Object::*m)(Args&);
    std::memcpy(&m, method, sizeof m);
    (static_cast<Object*>(object)->*m)(args);
  }

  template <class Object>
  static Listener makeListener(Object* object, void (Object::*method)(Args&), int priority) {
    static_assert(sizeof method <= sizeof(Listener::method), "member pointer too large");
    Listener l{};
    l.object = object;
    l.call = &callMember<Object>;
    std::memcpy(l.method, &method, sizeof method);
    l.priority = priority;
    return l;
  }

  // Equal: the same object, the same member function of the same class.
  void removeEqual(const Listener& l) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->object == l.object && it->call == l.call &&
          std::memcmp(it->method, l.method, sizeof l.method) == 0) {
        listeners_.erase(it);
        return;
      }
    }
  }

  std::vector<Listener> listeners_;
};

// The events of one window, through which all input and the frame's
// phases reach the application.
struct ofCoreEvents {
  ofEvent<ofEventArgs> setup;
  ofEvent<ofEventArgs> update;
  ofEvent<ofEventArgs> draw;
  ofEvent<ofEventArgs> exit;

  ofEvent<ofKeyEventArgs> keyPressed;
  ofEvent<ofKeyEventArgs> keyReleased;

  ofEvent<ofMouseEventArgs> mouseMoved;
  ofEvent<ofMouseEventArgs> mouseDragged;
  ofEvent<ofMouseEventArgs> mousePressed;
  ofEvent<ofMouseEventArgs> mouseReleased;
  ofEvent<ofMouseEventArgs> mouseScrolled;
  ofEvent<ofMouseEventArgs> mouseEntered;
  ofEvent<ofMouseEventArgs> mouseExited;

  ofEvent<ofResizeEventArgs> windowResized;
  ofEvent<ofMessage> messageEvent;
  ofEvent<ofDragInfo> fileDragEvent;

  ofEvent<ofTouchEventArgs> touchDown;
  ofEvent<ofTouchEventArgs> touchMoved;
  ofEvent<ofTouchEventArgs> touchUp;
  ofEvent<ofTouchEventArgs> touchDoubleTap;
  ofEvent<ofTouchEventArgs> touchCancelled;

  // Frames drawn so far: one more after every draw event.
  unsigned long long frameCount = 0;
};
