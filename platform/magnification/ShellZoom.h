#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <memory>

#include "platform/magnification/ScreenZoom.h"

// The desktop shell's own full-screen magnifier, driven over the session bus through GNOME Shell's
// magnifier interface (org.gnome.Magnifier): one zoom region over the whole screen whose region of
// interest is the enlarged part, on the process's one session-bus connection. Every call waits at
// most a few seconds for the shell.
class ShellZoom : public ScreenZoom {
 public:
  // The shell's magnifier when a service of that name is on the session bus and the screen's size
  // is known (from the X display); null otherwise.
  static std::unique_ptr<ShellZoom> Open();
  ~ShellZoom() override;

  bool Show(double factor, int x, int y) override;
  void Hide() override;

 private:
  ShellZoom(const QDBusConnection& bus, int width, int height);

  // Calls `method` of the shell's object at `path`; false, with a log line, when it fails. The
  // reply's arguments go to `results` when given.
  bool Call(const QString& path, const char* interface, const char* method, const QVariantList& arguments,
            QVariantList* results = nullptr);

  QDBusConnection bus_;
  const int width_;
  const int height_;
  // The zoom region made for the current showing; empty while hidden.
  QString region_;
};
