#pragma once

#include <QObject>
#include <functional>
#include <mutex>

// A tool window's opening or closing, asked for from any thread and carried out on the thread of
// the object that owns the window. Each request replaces whatever the one before it would have
// done, so only the latest request still waiting runs: a phone that toggles a tool faster than the
// GUI thread builds windows costs that thread one window, not a backlog of them, and an end that
// drains the event queue carries out one request at most. Any thread.
class LatestCall {
 public:
  // `owner` lives on the thread the calls run on and outlives this object's use; a pass still
  // waiting when it goes is dropped with it.
  explicit LatestCall(QObject* owner);

  // On the owner's thread `call` runs at once; elsewhere it waits for the one queued pass, posted
  // when none is waiting already, and replaces the request waiting before it.
  void Want(std::function<void()> call);

 private:
  void RunWaiting();

  QObject* owner_;
  std::mutex lock_;
  std::function<void()> waiting_;
};
