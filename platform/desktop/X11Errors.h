#pragma once

#include <memory>

struct _XDisplay;

namespace platform::desktop {

// The process's one handler of X errors and of broken X connections. Xlib keeps a single handler
// for the whole process; parts that set their own in turn, from several threads, leave the wrong
// one in place and take each other's errors. So this one is installed once and stays, and routes
// by connection: an error on a connection of the program's own (DisplayConnections) goes to the
// caller that expects it there (Expected) and is logged only when nobody does; a broken connection
// of the program's own is noted and logged once, and never ends the process from the thread that
// happened to use it (its owner sees Broken and winds down); errors and losses of other connections
// (Qt's) go to the handlers that were installed before. A shared library of the process. Any thread.
class X11Errors {
 public:
  // Installs the handlers. Again after a library has replaced them (Qt's X platform does when the
  // application object is made): what it installed then serves the connections that are not ours.
  static void Install();
  // A connection of the program's own, from its opening to its closing.
  static void Adopt(_XDisplay* display);
  static void Forget(_XDisplay* display);
  // Whether the connection to the X server broke.
  static bool Broken(_XDisplay* display);
  // What the program must still do when a library's connection, lost on a thread of its own, ends
  // it at once (telling another process that it ends): run there before the end. Null: nothing.
  static void SetLastStep(void (*step)());

  // While it lives, errors of the requests made on `display` (by any thread) are expected: noted
  // here, not logged. Make it before the requests and end it before the connection closes.
  class Expected {
   public:
    explicit Expected(_XDisplay* display);
    ~Expected();
    Expected(const Expected&) = delete;
    Expected& operator=(const Expected&) = delete;

    // Waits until the server has handled every request made so far; the code of the first error
    // of the requests made since this began, 0 when there was none (or no connection).
    int Sync();
    // The first error code noted so far, without waiting.
    int First() const;

    struct Range;

   private:
    _XDisplay* const display_;
    std::shared_ptr<Range> range_;
  };
};

}  // namespace platform::desktop
