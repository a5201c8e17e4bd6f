#pragma once

#include <cstdint>

// The main program's side of the elevated service program "CorvaneService", which runs beside it
// with administrator rights. Any thread.
class ElevatedService {
 public:
  static constexpr char kProgramName[] = "CorvaneService";
  static constexpr uint16_t kCommandPort = 7989;

  // True when the service runs or was started through the elevation command; logs
  // "Start Service Fail" when it could not be started. Does not wait for the service.
  static bool LaunchCorvaneService();

  // The exit notice, the byte command 00 FF, in one datagram to 127.0.0.1:`port`. Errors are not
  // examined: the service may be gone already.
  static void SendExitNotice(uint16_t port = kCommandPort);
};
