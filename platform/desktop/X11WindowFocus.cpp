#include "platform/desktop/X11WindowFocus.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

// XCB rather than Xlib: a failed request comes back as a value here, where Xlib would hand it to
// the process-wide error handler, whose default ends the program.
class Connection {
 public:
  Connection() {
    int screenNumber = 0;
    DisplayConnections::Alone([&] { connection_ = xcb_connect(nullptr, &screenNumber); });
    if (xcb_connection_has_error(connection_)) {
      CLOG(WARNING) << "no X display";
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) root_ = screens.data->root;
  }
  ~Connection() { xcb_disconnect(connection_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Ok() const { return root_ != XCB_NONE; }
  xcb_window_t Root() const { return root_; }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  // The first 32-bit item of a property of that type; nothing when it is missing or the window is gone.
  std::optional<uint32_t> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1), &error);
    std::optional<uint32_t> value;
    if (reply && reply->format == 32 && reply->type == type && xcb_get_property_value_length(reply) >= 4) {
      value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    std::free(error);
    return value;
  }

  // The window's parent; XCB_NONE when the window is gone.
  xcb_window_t Parent(xcb_window_t window) {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    const xcb_window_t parent = reply ? reply->parent : XCB_NONE;
    std::free(reply);
    return parent;
  }

  xcb_window_t InputFocus() {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
  }

  // Waits for the request's outcome; true when the server carried it out. A refusal (the window
  // gone meanwhile) is the caller's to tell.
  bool Succeeded(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
  }

  xcb_connection_t* Get() const { return connection_; }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
};

// An EWMH window manager names a check window on the root that names itself; a stale name left by
// one that ended does not count.
bool WindowManagerRuns(Connection& x) {
  const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
  const std::optional<uint32_t> window = x.Property32(x.Root(), check, XCB_ATOM_WINDOW);
  return window && *window != XCB_NONE && x.Property32(*window, check, XCB_ATOM_WINDOW) == window;
}

// Deep enough for any toolkit's nesting; ends the walk should the tree change under it.
constexpr int kMaxAncestors = 32;

}  // namespace

WindowHandle X11WindowFocus::ActiveWindow() {
  Connection x;
  if (!x.Ok()) return 0;
  if (WindowManagerRuns(x)) {
    return x.Property32(x.Root(), x.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW).value_or(XCB_NONE);
  }
  const xcb_window_t focus = x.InputFocus();
  return focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == x.Root() ? XCB_NONE : focus;
}

uint32_t X11WindowFocus::OwnerProcessId(WindowHandle window) {
  Connection x;
  if (!x.Ok()) return 0;
  const xcb_atom_t pid = x.Atom("_NET_WM_PID");
  xcb_window_t current = static_cast<xcb_window_t>(window);
  for (int depth = 0; depth < kMaxAncestors && current != XCB_NONE && current != x.Root(); ++depth) {
    if (const std::optional<uint32_t> owner = x.Property32(current, pid, XCB_ATOM_CARDINAL)) return *owner;
    current = x.Parent(current);
  }
  return 0;
}

bool X11WindowFocus::Activate(WindowHandle handle) {
  Connection x;
  const xcb_window_t window = static_cast<xcb_window_t>(handle);
  if (!x.Ok() || window == XCB_NONE || handle != window) return false;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  if (!x.Succeeded(xcb_configure_window_checked(x.Get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above))) {
    return false;
  }
  xcb_client_message_event_t activate{};
  activate.response_type = XCB_CLIENT_MESSAGE;
  activate.format = 32;
  activate.window = window;
  activate.type = x.Atom("_NET_ACTIVE_WINDOW");
  activate.data.data32[0] = 2;  // from a pager-like tool: honoured without a user time stamp
  activate.data.data32[1] = XCB_CURRENT_TIME;
  const uint32_t toWindowManager = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  if (!x.Succeeded(xcb_send_event_checked(x.Get(), 0, x.Root(), toWindowManager,
                                          reinterpret_cast<const char*>(&activate)))) {
    return false;
  }
  if (WindowManagerRuns(x)) return true;
  return x.Succeeded(xcb_set_input_focus_checked(x.Get(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
}

}  // namespace platform::desktop
