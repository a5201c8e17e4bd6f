#pragma once

#include <functional>

struct _XDisplay;

namespace platform::desktop {

// Where the program's X connections are opened and closed, one at a time. Xlib serialises the use
// of each connection (XInitThreads), but the extension libraries built on libXext keep
// process-wide records of the connections that use an extension: a connection's first use of the
// extension adds one, its close removes it, and the generic-event extension frees its whole record
// when its last connection closes. Those steps share no lock (libXext 1.3.4): a connection opened,
// or using an extension for the first time, on one thread while another thread closes its own
// frees memory twice or reads it freed. Opening a connection also reads the X authority file, whose
// name libXau writes into a buffer of its own (XauFileName) for every caller at once. So every
// connection of the process is opened here (an XCB one through Alone), makes here the first use
// of each extension it will need, and is closed here. Its errors and its loss go through
// X11Errors. A shared library of the process, so that each process has one such lock. Any thread.
class DisplayConnections {
 public:
  // Runs on a new connection before any other thread may open or close one: queries each
  // extension (XShapeQueryExtension, XFixesQueryExtension...) that the connection will use. The
  // connection goes through X11Errors once it is set up: its loss during the setup ends the program.
  using Setup = std::function<void(_XDisplay* display)>;

  // A new connection to DISPLAY, set up by `setup`; null when the display cannot be opened.
  static _XDisplay* Open(const Setup& setup = {});
  // Closes a connection Open made; null is ignored. No other thread may use it any more.
  static void Close(_XDisplay* display);
  // Runs `work`, which opens or closes X connections otherwise (XCB's xcb_connect, SDL's video),
  // as Open and Close run: while no other thread opens or closes one.
  static void Alone(const std::function<void()>& work);
};

}  // namespace platform::desktop
