#pragma once

// What the process asks of SDL before any of its subsystems starts. Any thread.
class SDLProcessSetup {
 public:
  // SDL would otherwise take SIGINT and SIGTERM for itself, and the program would outlive a
  // `kill -TERM`; the program's own handlers end it.
  static void BeforeInit();
};
