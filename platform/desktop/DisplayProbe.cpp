#include "platform/desktop/DisplayProbe.h"

#include <xcb/xcb.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/log/Log.h"

namespace platform::desktop {

bool DisplayProbe::Reachable(const std::string& display, std::chrono::milliseconds limit) {
  // A server that accepts the socket but never answers would block xcb_connect for good, so the
  // connection is opened on a thread of its own, which is left behind when it does not return.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> reachable = answer->get_future();
  std::thread([answer, display] {
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    answer->set_value(ok);
  }).detach();
  if (reachable.wait_for(limit) != std::future_status::ready) {
    CLOG(WARNING) << "the X display does not answer within " << limit.count() << " ms";
    return false;
  }
  return reachable.get();
}

}  // namespace platform::desktop
