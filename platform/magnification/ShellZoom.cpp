#include "platform/magnification/ShellZoom.h"

#include <X11/Xlib.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QList>
#include <QVariant>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace {

const char kService[] = "org.gnome.Magnifier";
const char kMagnifierPath[] = "/org/gnome/Magnifier";
const char kMagnifier[] = "org.gnome.Magnifier";
const char kZoomRegion[] = "org.gnome.Magnifier.ZoomRegion";
constexpr int kCallLimitMs = 3000;

QList<int> Rectangle(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

}  // namespace

std::unique_ptr<ShellZoom> ShellZoom::Open() {
  // The process's one connection to the session bus, made at its first use: where none can be
  // reached, libdbus leaks a little at each failed try (its autolaunch), so the bus is tried once,
  // not at every start of the magnifier.
  QDBusConnection bus = QDBusConnection::sessionBus();
  bool present = false;
  if (bus.isConnected()) {
    QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner");
    ask << QString(kService);
    const QDBusReply<bool> owned = bus.call(ask, QDBus::Block, kCallLimitMs);
    present = owned.isValid() && owned.value();
  }
  Display* display = present ? platform::desktop::DisplayConnections::Open() : nullptr;
  if (display == nullptr) {
    return nullptr;
  }
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  platform::desktop::DisplayConnections::Close(display);
  return std::unique_ptr<ShellZoom>(new ShellZoom(bus, width, height));
}

ShellZoom::ShellZoom(const QDBusConnection& bus, int width, int height) : bus_(bus), width_(width), height_(height) {}

ShellZoom::~ShellZoom() { Hide(); }

bool ShellZoom::Call(const QString& path, const char* interface, const char* method, const QVariantList& arguments,
                     QVariantList* results) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(arguments);
  const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallLimitMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    LOG(WARNING) << "ShellZoom::Call: " << method << " failed: " << reply.errorMessage().toStdString();
    return false;
  }
  if (results != nullptr) {
    *results = reply.arguments();
  }
  return true;
}

bool ShellZoom::Show(double factor, int x, int y) {
  const QVariant interest = QVariant::fromValue(
      Rectangle(x, y, x + static_cast<int>(width_ / factor), y + static_cast<int>(height_ / factor)));
  if (!region_.isEmpty()) {
    return Call(region_, kZoomRegion, "setMagFactor", {factor, factor}) &&
           Call(region_, kZoomRegion, "setRoi", {interest});
  }
  QVariantList made;
  if (!Call(kMagnifierPath, kMagnifier, "createZoomRegion",
            {factor, factor, interest, QVariant::fromValue(Rectangle(0, 0, width_, height_))}, &made) ||
      made.size() != 1 || !made.front().canConvert<QDBusObjectPath>()) {
    return false;
  }
  const QDBusObjectPath region = made.front().value<QDBusObjectPath>();
  if (!Call(kMagnifierPath, kMagnifier, "addZoomRegion", {QVariant::fromValue(region)}) ||
      !Call(kMagnifierPath, kMagnifier, "setActive", {true})) {
    return false;
  }
  region_ = region.path();
  return true;
}

void ShellZoom::Hide() {
  if (!region_.isEmpty()) {
    region_.clear();
    Call(kMagnifierPath, kMagnifier, "setActive", {false});
    Call(kMagnifierPath, kMagnifier, "clearAllZoomRegions", {});
  }
}
