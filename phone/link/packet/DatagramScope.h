#pragma once

// Marks the thread as carrying out a command that came in a datagram, for as long as the scope
// lives. Anyone may write the phone's address on a datagram, so the link bounds what such a command
// can make it do: the connections it opens to the phone (NetworkController). Scopes nest; each
// thread has its own mark.
class DatagramScope {
 public:
  // `datagram` false leaves the mark as it is.
  explicit DatagramScope(bool datagram = true);
  ~DatagramScope();
  DatagramScope(const DatagramScope&) = delete;
  DatagramScope& operator=(const DatagramScope&) = delete;

  // Whether the calling thread carries out a datagram's command.
  static bool Active();

 private:
  bool before_;
};
