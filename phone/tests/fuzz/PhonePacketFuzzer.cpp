// libFuzzer target: packet parsing and dispatch.
#include <glog/logging.h>

#include "phone/tests/fuzz/PhonePacketEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines are still built (and so fuzzed), only not written.
  FLAGS_minloglevel = google::GLOG_FATAL;
  FLAGS_logtostderr = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DispatchFuzzInput(data, size);
  return 0;
}
