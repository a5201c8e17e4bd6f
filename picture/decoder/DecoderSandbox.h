#pragma once

#include <string>
#include <vector>

// What the decoding helper can still do once it has entered its sandbox, for good: read, never
// write, the files below the folders given (and what it holds open already: its picture, its reply
// pipe and shared memory); start no process and run no program; open no socket; send no signal
// to another process. Threads of its own stay allowed. The file rules need the kernel's Landlock;
// the rest is a system call filter (seccomp). Entered before the picture is read.
class DecoderSandbox {
 public:
  // What decoding reads: the libraries and image plugins below /usr, the configuration in /etc,
  // the processor count, the process's own /proc entries, the font caches and a user's own fonts
  // and font configuration (an SVG's texts).
  static std::vector<std::string> DecodingFolders();
  // False when the system call filter could not be set, or the file rules could not be set on a
  // kernel that has Landlock: the helper must then decode nothing. `filesLimited` tells whether the
  // file rules hold (a kernel without Landlock has none).
  static bool Enter(const std::vector<std::string>& readable, bool& filesLimited);
};
