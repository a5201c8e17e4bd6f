#include "platform/desktop/EwmhWindows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace platform::desktop {

namespace {

// ICCCM WM_STATE values.
constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kIconicState = 3;
// Longer titles are cut; far more than a switcher shows.
constexpr uint32_t kMaxTitleBytes = 4096;
// More clients than any desktop holds; bounds what one reply may allocate.
constexpr uint32_t kMaxListItems = 65536;

}  // namespace

// XCB rather than Xlib: a failed request comes back as a value, where Xlib would hand it to the
// process-wide error handler, whose default ends the program.
struct EwmhWindows::Connection {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_NONE;
  std::map<std::string, xcb_atom_t> atoms;

  Connection() {
    int screenNumber = 0;
    DisplayConnections::Alone([&] { connection = xcb_connect(nullptr, &screenNumber); });
    if (xcb_connection_has_error(connection)) {
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) root = screens.data->root;
  }
  ~Connection() { xcb_disconnect(connection); }

  xcb_atom_t Atom(const std::string& name) {
    const auto known = atoms.find(name);
    if (known != atoms.end()) return known->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    if (atom != XCB_ATOM_NONE) atoms[name] = atom;
    return atom;
  }

  // The 32-bit items of a property of that type (any type with XCB_ATOM_ANY); empty when it is
  // missing, of another type or the window is gone.
  std::vector<uint32_t> Items32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> items;
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, kMaxListItems), &error);
    if (reply && reply->format == 32 && (type == XCB_ATOM_ANY || reply->type == type)) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    std::free(error);
    return items;
  }

  // The bytes of an 8-bit property and its type; empty when it is missing or the window is gone.
  std::string Text(xcb_window_t window, xcb_atom_t property, xcb_atom_t& type) {
    std::string text;
    type = XCB_ATOM_NONE;
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, kMaxTitleBytes / 4), &error);
    if (reply && reply->format == 8) {
      type = reply->type;
      text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                  static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    std::free(error);
    return text;
  }

  bool Succeeded(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
  }

  bool SendToWindowManager(xcb_window_t window, xcb_atom_t type, uint32_t value) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = value;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    return Succeeded(
        xcb_send_event_checked(connection, 0, root, mask, reinterpret_cast<const char*>(&message)));
  }
};

EwmhWindows::EwmhWindows() : x_(std::make_unique<Connection>()) {
  if (!Ok()) CLOG(WARNING) << "no X display";
}

EwmhWindows::~EwmhWindows() = default;

bool EwmhWindows::Ok() const { return x_->root != XCB_NONE; }

bool EwmhWindows::WindowManagerRuns() {
  if (!Ok()) return false;
  const xcb_atom_t check = x_->Atom("_NET_SUPPORTING_WM_CHECK");
  const std::vector<uint32_t> window = x_->Items32(x_->root, check, XCB_ATOM_WINDOW);
  return !window.empty() && window[0] != XCB_NONE && x_->Items32(window[0], check, XCB_ATOM_WINDOW) == window;
}

bool EwmhWindows::Supports(const std::string& atomName) {
  if (!WindowManagerRuns()) return false;
  const std::vector<uint32_t> supported = x_->Items32(x_->root, x_->Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
  return std::find(supported.begin(), supported.end(), x_->Atom(atomName)) != supported.end();
}

std::vector<WindowHandle> EwmhWindows::ClientList() {
  if (!WindowManagerRuns()) return {};
  const std::vector<uint32_t> clients = x_->Items32(x_->root, x_->Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
  return std::vector<WindowHandle>(clients.begin(), clients.end());
}

WindowHandle EwmhWindows::ActiveWindow() {
  if (!Ok()) return 0;
  const std::vector<uint32_t> active = x_->Items32(x_->root, x_->Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  return active.empty() ? 0 : active[0];
}

bool EwmhWindows::IsWithdrawn(WindowHandle window) {
  if (!Ok()) return true;
  const xcb_atom_t wmState = x_->Atom("WM_STATE");
  const std::vector<uint32_t> state = x_->Items32(static_cast<xcb_window_t>(window), wmState, wmState);
  return state.empty() || state[0] == kWithdrawnState;
}

bool EwmhWindows::IsIconic(WindowHandle window) {
  if (!Ok()) return false;
  const xcb_atom_t wmState = x_->Atom("WM_STATE");
  const std::vector<uint32_t> state = x_->Items32(static_cast<xcb_window_t>(window), wmState, wmState);
  return !state.empty() && state[0] == kIconicState;
}

WindowHandle EwmhWindows::TransientFor(WindowHandle window) {
  if (!Ok()) return 0;
  const std::vector<uint32_t> owner =
      x_->Items32(static_cast<xcb_window_t>(window), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
  return owner.empty() || owner[0] == x_->root ? 0 : owner[0];
}

std::string EwmhWindows::Title(WindowHandle window) {
  if (!Ok()) return std::string();
  xcb_atom_t type = XCB_ATOM_NONE;
  const auto handle = static_cast<xcb_window_t>(window);
  std::string title = x_->Text(handle, x_->Atom("_NET_WM_NAME"), type);
  if (!title.empty() && type == x_->Atom("UTF8_STRING")) return title;
  title = x_->Text(handle, XCB_ATOM_WM_NAME, type);
  return type == XCB_ATOM_STRING ? platform::TextCodec::Latin1ToUtf8(title) : title;
}

bool EwmhWindows::IsToolWindow(WindowHandle window) {
  if (!Ok()) return false;
  const auto handle = static_cast<xcb_window_t>(window);
  const std::vector<uint32_t> types = x_->Items32(handle, x_->Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
  const auto has = [](const std::vector<uint32_t>& list, xcb_atom_t atom) {
    return atom != XCB_ATOM_NONE && std::find(list.begin(), list.end(), atom) != list.end();
  };
  if (!types.empty() && !has(types, x_->Atom("_NET_WM_WINDOW_TYPE_NORMAL")) &&
      !has(types, x_->Atom("_NET_WM_WINDOW_TYPE_DIALOG"))) {
    return true;
  }
  const std::vector<uint32_t> states = x_->Items32(handle, x_->Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
  return has(states, x_->Atom("_NET_WM_STATE_SKIP_TASKBAR"));
}

bool EwmhWindows::Map(WindowHandle window) {
  if (!Ok()) return false;
  return x_->Succeeded(xcb_map_window_checked(x_->connection, static_cast<xcb_window_t>(window)));
}

bool EwmhWindows::RequestShowingDesktop(bool show) {
  if (!Supports("_NET_SHOWING_DESKTOP")) return false;
  return x_->SendToWindowManager(x_->root, x_->Atom("_NET_SHOWING_DESKTOP"), show ? 1 : 0);
}

bool EwmhWindows::ShowingDesktop() {
  if (!Ok()) return false;
  const std::vector<uint32_t> value =
      x_->Items32(x_->root, x_->Atom("_NET_SHOWING_DESKTOP"), XCB_ATOM_CARDINAL);
  return !value.empty() && value[0] == 1;
}

}  // namespace platform::desktop
