#pragma once

// The number of files and sockets the program may hold open at once.
class DescriptorLimit {
 public:
  // Raises the soft limit to the hard one, so that the phone's connections, the file transfers
  // and the log do not run out of descriptors at the small default. False when it cannot be read
  // or set (the old limit then stays).
  static bool RaiseToHard();
};
