#pragma once

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>

#include <chrono>

namespace corvane::test {

// The bytes of the bitmaps (images of depth 1, as shape masks go up) that every client of DISPLAY
// sends to the server, from the object's making until Stop, seen through the RECORD extension on
// connections of its own. Include after gtest and Qt: Xlib's macros clash with their names.
class BitmapTraffic {
 public:
  BitmapTraffic() : control_(XOpenDisplay(nullptr)), data_(XOpenDisplay(nullptr)) {
    int major = 0;
    int minor = 0;
    if (control_ == nullptr || data_ == nullptr || !XRecordQueryVersion(control_, &major, &minor)) {
      return;
    }
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = X_PutImage;
    range->core_requests.last = X_PutImage;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control_, False);
    recording_ = context_ != 0 && XRecordEnableContextAsync(data_, context_, &BitmapTraffic::Take,
                                                            reinterpret_cast<XPointer>(this)) != 0;
  }
  ~BitmapTraffic() {
    if (context_ != 0) {
      XRecordFreeContext(control_, context_);
    }
    if (data_ != nullptr) {
      XCloseDisplay(data_);
    }
    if (control_ != nullptr) {
      XCloseDisplay(control_);
    }
  }
  BitmapTraffic(const BitmapTraffic&) = delete;
  BitmapTraffic& operator=(const BitmapTraffic&) = delete;

  bool Recording() const { return recording_; }

  // Ends the recording once the server has handed over all it recorded; the bytes, or -1 when the
  // end did not come within 20 s.
  long Stop() {
    if (!recording_) {
      return -1;
    }
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{ConnectionNumber(data_), POLLIN, 0};
      ::poll(&fd, 1, 100);
      XRecordProcessReplies(data_);
    }
    recording_ = false;
    return ended_ ? bytes_ : -1;
  }

 private:
  static void Take(XPointer self, XRecordInterceptData* data) {
    auto* traffic = reinterpret_cast<BitmapTraffic*>(self);
    if (data->category == XRecordFromClient && data->data_len * 4 >= sizeof(xPutImageReq)) {
      const auto* request = reinterpret_cast<const xPutImageReq*>(data->data);
      if (request->reqType == X_PutImage && request->depth == 1) {
        traffic->bytes_ += static_cast<long>(data->data_len) * 4;
      }
    } else if (data->category == XRecordEndOfData) {
      traffic->ended_ = true;
    }
    XRecordFreeData(data);
  }

  Display* control_;
  Display* data_;
  XRecordContext context_ = 0;
  bool recording_ = false;
  bool ended_ = false;
  long bytes_ = 0;
};

}  // namespace corvane::test
