#pragma once

// Tells whether the PC is connected to a network through one of its connections, as Windows'
// "connected through a LAN" does: an interface that is up, with its link running, holds an IPv4
// address other than a loopback or link-local one. Whether that network leads on to the Internet
// is not asked: a classroom network without a way out serves the phone all the same, and what
// needs the Internet (downloads, updates) tells of its own failures. Owned by the main panel; safe
// from any thread.
class InternetConnectionChecker {
 public:
  bool IsLanConnected() const;
};
