// The PC side of sending the PC screen to the phone, for end-to-end tests: the phone link's servers
// and dispatcher with the real act 3 handler (capture of $DISPLAY, x264, the stream to the phone's
// TCP 7993, the bandwidth probe through the network manager). A stand-in login keeps the phone
// (act 1 cmd 1, answered with act 1 cmd 22). Commands on stdin, one per line:
//   PAINT   paint the root window in four quadrants (red, green, blue, yellow); prints "PAINTED"
//   AWAKE   prints "AWAKE <1|0>": whether the screen is kept awake
// Prints "ANNOTATION STOP" when the handler ends the screen annotation, "READY" once the phone
// link listens; runs until stdin closes.
#include <glog/logging.h>

#include <iostream>
#include <mutex>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "media/ZLMirrorActionProcessor.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "startup/PhoneFeatures.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>

namespace {

std::mutex outputMutex;

void Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
}

// Paints the quadrants; the connection stays open, since the server resets the screen when its
// last client leaves.
Display* Paint() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return nullptr;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  GC gc = XCreateGC(display, root, 0, nullptr);
  XSetSubwindowMode(display, gc, IncludeInferiors);
  const unsigned long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    XSetForeground(display, gc, colours[quadrant]);
    XFillRectangle(display, root, gc, (quadrant % 2) * width / 2, (quadrant / 2) * height / 2, width / 2, height / 2);
  }
  XFreeGC(display, gc);
  XSync(display, False);
  return display;
}

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  HostPhone phone;
  Singleton<ApplicationSetting>::Instance()->Init();
  Singleton<ClientController>::Instance();
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  PhoneFeatures::Join(*features, {PhoneFeatures::Feature::kMirror});
  // Without the screen annotation, the host tells when the mirror would end it.
  ZLMirrorActionProcessor* mirror = Singleton<ZLMirrorActionProcessor>::Instance();
  mirror->SetAnnotationStopper([] { Print("ANNOTATION STOP"); });
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1)) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  Print("READY");
  Display* painter = nullptr;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "PAINT") {
      if (painter == nullptr) {
        painter = Paint();
      }
      Print(painter != nullptr ? "PAINTED" : "NO DISPLAY");
    } else if (line == "AWAKE") {
      Print(std::string("AWAKE ") + (mirror->IsKeepingAwake() ? "1" : "0"));
    }
  }
  if (painter != nullptr) {
    XCloseDisplay(painter);
  }
  return 0;
}
