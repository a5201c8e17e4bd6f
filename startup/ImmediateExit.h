#pragma once

// While one lives, a library's exit() ends the program at once. Qt's X platform, and Xlib for a
// connection of a library's, call exit(1) from the GUI thread when the X server goes away (a
// log-out, a killed server). exit runs the process's destructors and then the libraries' own
// (libX11 frees its locks) while the program's other threads go on with their windows and X
// connections: they crash, or wait forever on what was torn down. So the program's own exit()
// takes every library's call: while an ImmediateExit lives it logs the end, runs the one step that
// must not be skipped (`lastStep`: telling the elevated service), and leaves with the status asked
// for, running nothing more; otherwise it is the C library's. The same step runs before the end a
// library's lost connection makes on a thread of its own (X11Errors). Built into the program alone, never
// into a library that tests link. Main thread; one at a time.
class ImmediateExit {
 public:
  explicit ImmediateExit(void (*lastStep)());
  ~ImmediateExit();
  ImmediateExit(const ImmediateExit&) = delete;
  ImmediateExit& operator=(const ImmediateExit&) = delete;
};
