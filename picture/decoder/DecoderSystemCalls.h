#pragma once

// The decoding helper's system call filter (seccomp): a list of the calls decoding makes, each with
// its reason, every other refused (EPERM). Calls that could reach outside the helper are let
// through only with arguments that cannot: files are opened for reading only, no memory is both
// writable and executable, descriptors take no owner or signal, resource limits and signals concern
// the helper alone, new threads only (no processes), and no terminal control. Installed for every
// thread of the helper, for good; no-new-privileges must be set before.
class DecoderSystemCalls {
 public:
  // False when the filter could not be installed.
  static bool Filter();
};
