#include "ui/WindowMessageDelivery.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QMetaObject>

#include "platform/log/Log.h"

WindowMessageDelivery::WindowMessageDelivery(QObject* parent) : QObject(parent) {}

WindowMessageDelivery::~WindowMessageDelivery() { Close(); }

bool WindowMessageDelivery::Open(const std::string& className, const std::string& title) {
  return endpoint_.Open(className, title, [this](const platform::WindowMessage& message) {
    // From the endpoint's thread to the GUI thread; dropped if this object is gone by then.
    QMetaObject::invokeMethod(this, [this, message] { Deliver(message); }, Qt::QueuedConnection);
  });
}

void WindowMessageDelivery::Close() { endpoint_.Close(); }

void WindowMessageDelivery::Deliver(const platform::WindowMessage& message) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) {
    CLOG(WARNING) << "no event dispatcher; message " << message.message << " dropped";
    return;
  }
  platform::WindowMessage copy = message;
  long result = 0;
  dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &copy, &result);
}
