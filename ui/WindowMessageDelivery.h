#pragma once

#include <QObject>

#include <string>

#include "platform/winmsg/WindowMessageEndpoint.h"

// Hands the messages of a window's endpoint (which takes them only from this user's and root's
// processes) to the application's native event filters on the GUI thread, as the event type
// "windows_generic_MSG" with the platform::WindowMessage as the message. Lives on the GUI thread.
class WindowMessageDelivery : public QObject {
  Q_OBJECT

 public:
  explicit WindowMessageDelivery(QObject* parent = nullptr);
  ~WindowMessageDelivery() override;

  // Opens the endpoint of the window with this class and title; false when it cannot be bound.
  bool Open(const std::string& className, const std::string& title);
  void Close();

 private:
  void Deliver(const platform::WindowMessage& message);

  platform::WindowMessageEndpoint endpoint_;
};
