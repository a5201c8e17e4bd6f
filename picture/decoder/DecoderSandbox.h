#pragma once

#include <string>
#include <vector>

// What the decoding helper can still do once it has entered its sandbox, for good: read, never
// write, the files below the folders given (and what it holds open already: its picture, its reply
// and error pipes and the pixels' shared memory); make and change no file anywhere, nor a file's
// mode, owner or times; start no process and run no program; open no socket; reach no other
// process (signals, limits, priorities, memory, tracing); hold no memory outside its address space
// (no memfd, no System V memory). Threads of its own stay allowed. The file rules need the kernel's
// Landlock; the rest is the system call filter (DecoderSystemCalls), which also keeps every file
// open for reading only where the kernel has no Landlock. Entered before the picture is read.
class DecoderSandbox {
 public:
  // What decoding reads: the libraries and image plugins below /usr, the configuration in /etc,
  // the processor count, the process's own memory size, the font caches and a user's own fonts
  // and font configuration (an SVG's texts).
  static std::vector<std::string> DecodingFolders();
  // Sets no-new-privileges, then the file rules, then the filter. False when one of them could not
  // be set (the file rules only where the kernel has Landlock): the helper must then decode nothing.
  // `filesLimited` tells whether the file rules hold (a kernel without Landlock has none).
  static bool Enter(const std::vector<std::string>& readable, bool& filesLimited);
  // Whether this kernel has Landlock, and so whether the helper's file rules can hold.
  static bool KernelLimitsFiles();
};
