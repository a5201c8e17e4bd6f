#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "presenter/overlays/SyncEvent.h"

class WindowLoop;
struct _XDisplay;

// An X window id (Xlib's Window), kept out of this header so that Xlib's macros stay out of its users.
using XWindowId = unsigned long;

// A native window on Xlib that runs its own message loop on a thread of its own: the thread opens
// its own X connection, creates the window on the 32-bit ARGB visual, pumps X events and the
// messages other threads post or send, and ends when the window is destroyed. A concrete window
// gives its class name (WM_CLASS), background, styles and window procedure.
//
// Create and FinishWindow come from any thread but the window thread; ShowWindow, MoveWindow,
// SetForeground, PostMessage and SendMessage from any thread (they become messages to the window
// thread, which alone uses its connection). WindowProc runs on the window thread.
class WindowTemplate {
 public:
  // Messages of the window procedure.
  static constexpr unsigned kDestroy = 0x0002;
  static constexpr unsigned kPaint = 0x000F;  // the window was exposed: draw it again
  static constexpr unsigned kClose = 0x0010;
  static constexpr unsigned kXEvent = 0x00FF;  // any other X event of the window, as XEvent* in lparam
  static constexpr unsigned kTimer = 0x0113;   // a timer of SetTimer is due; wparam its id
  static constexpr unsigned kUser = 0x0400;

  // Styles (GetStyle) and extended styles (GetExStyle).
  static constexpr unsigned kStylePopup = 0x80000000u;
  static constexpr unsigned kStyleChild = 0x40000000u;
  static constexpr unsigned kStyleVisible = 0x10000000u;
  static constexpr unsigned kExStyleTopmost = 0x00000008u;    // override-redirect, raised, above
  static constexpr unsigned kExStyleLayered = 0x00080000u;    // per-pixel alpha

  WindowTemplate() = default;
  virtual ~WindowTemplate();
  WindowTemplate(const WindowTemplate&) = delete;
  WindowTemplate& operator=(const WindowTemplate&) = delete;

  // Creates the window and returns when it exists (true) or its creation failed (false). Without
  // a parent on a new window thread; with one on the parent's connection and thread, as a child
  // window that carries `id`. A window is made at least 1 x 1, the least X allows.
  bool Create(int x, int y, int width, int height, const std::wstring& title, bool visible,
              WindowTemplate* parent, unsigned id);
  // Closes the window (kClose with `closeParam`) and returns when its thread has ended.
  void FinishWindow(uintptr_t closeParam);
  // Brings the window to the front and gives it the keyboard focus.
  void SetForeground();
  // The X id of the window; 0 when there is none.
  XWindowId GetHwnd() const { return window_; }

  void ShowWindow(bool show);
  void MoveWindow(int x, int y, int width, int height);
  bool PostMessage(unsigned message, uintptr_t wparam, intptr_t lparam);
  // The procedure's result; 0 when the window thread is gone or did not answer within its limit.
  intptr_t SendMessage(unsigned message, uintptr_t wparam, intptr_t lparam);
  // Runs `task` on the window thread and waits for it as SendMessage does; false when the thread is
  // gone or did not answer in time (the task may still run later: it owns what it uses).
  bool SendTask(std::function<void()> task);

 protected:
  virtual const char* GetWindowClassName() const = 0;
  // The background as a premultiplied ARGB pixel; none leaves the window's pixels undefined until
  // it draws them.
  virtual std::optional<uint32_t> GetBackgroundBrush() const = 0;
  virtual unsigned GetExStyle() const = 0;
  virtual unsigned GetStyle() const = 0;
  // A window that draws nothing and only takes input (X's InputOnly class): no visual, background
  // or paint, so no desktop can ever show it.
  virtual bool IsInputOnly() const { return false; }
  // Contract: destroy the window at kClose (DestroyWindow), post the quit at kDestroy
  // (PostQuitMessage) and hand every other message to DefWindowProc.
  virtual intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) = 0;

  intptr_t DefWindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam);
  // On the window thread: destroys the window and delivers kDestroy.
  void DestroyWindow();
  // On the window thread: ends the message loop of a top-level window.
  void PostQuitMessage();
  // On the window thread: kTimer with `id` every `period` until KillTimer or the window's end.
  void SetTimer(unsigned id, std::chrono::milliseconds period);
  void KillTimer(unsigned id);
  // The window thread's connection; window thread only.
  _XDisplay* GetDisplay() const;
  const std::string& TitleUtf8() const { return title_; }

 private:
  intptr_t WindowProcProxy(unsigned message, uintptr_t wparam, intptr_t lparam);
  bool CreateNativeWindow(int x, int y, int width, int height, bool visible, XWindowId parent, unsigned id);
  void WindowThreadProc(int x, int y, int width, int height, bool visible, unsigned id);
  void ForegroundOnWindowThread();
  std::shared_ptr<WindowLoop> Loop() const;

  WindowTemplate* parent_ = nullptr;
  std::atomic<XWindowId> window_{0};
  unsigned childId_ = 0;
  std::atomic<bool> loopRunning_{false};
  std::thread windowThread_;
  std::mutex threadLock_;
  SyncEvent creationEvent_;
  bool created_ = false;
  std::string title_;
  mutable std::mutex loopLock_;
  std::shared_ptr<WindowLoop> loop_;
  bool ownsLoop_ = false;
  unsigned long colormap_ = 0;
  // Whether the window thread last mapped the window or unmapped it.
  bool shown_ = false;
};
