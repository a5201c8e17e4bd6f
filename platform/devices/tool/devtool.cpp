// devtool: the device tool the elevated service runs as "devtool enable <hardware id>" and
// "devtool update". Exit code 0 when the work was done, 1 when it failed, 2 for a bad command line.
#include <chrono>
#include <cstring>
#include <string>

#include <glog/logging.h>

#include "platform/devices/DeviceEnabler.h"

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging("devtool");
  platform::DeviceEnabler enabler("/sys", "/run/udev", std::chrono::seconds(8));
  if (argc == 3 && std::strcmp(argv[1], "enable") == 0) {
    return enabler.Enable(argv[2]) < 0 ? 1 : 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "update") == 0) {
    return enabler.Update() ? 0 : 1;
  }
  return 2;
}
