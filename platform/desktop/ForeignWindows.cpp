#include "platform/desktop/ForeignWindows.h"

#include <unistd.h>

#include <cstring>

#include "platform/desktop/XcbReply.h"

namespace platform::desktop {

ForeignWindows::ForeignWindows(xcb_connection_t* connection, const xcb_screen_t& screen)
    : connection_(connection),
      root_(screen.root),
      rootWidth_(screen.width_in_pixels),
      rootHeight_(screen.height_in_pixels),
      ownPid_(static_cast<uint32_t>(::getpid())),
      pidAtom_(Atom("_NET_WM_PID")),
      stateAtom_(Atom("_NET_WM_STATE")),
      aboveAtom_(Atom("_NET_WM_STATE_ABOVE")) {}

bool ForeignWindows::Own(xcb_window_t window) {
  if (const auto pid = Pid(window)) {
    return *pid == ownPid_;
  }
  auto tree = TakeReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
  if (!tree) {
    return false;
  }
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (const auto pid = Pid(children[i])) {
      return *pid == ownPid_;
    }
  }
  return false;
}

bool ForeignWindows::MayLock(xcb_window_t window, const xcb_get_window_attributes_reply_t& attributes) {
  if (!attributes.override_redirect) {
    return false;
  }
  auto geometry = TakeReply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  return geometry && CoversTheScreen(geometry->x, geometry->y, geometry->width, geometry->height);
}

bool ForeignWindows::CoversTheScreen(int x, int y, int width, int height) const {
  return x <= 0 && y <= 0 && x + width >= rootWidth_ && y + height >= rootHeight_;
}

bool ForeignWindows::OnScreen(xcb_window_t window) {
  auto geometry = TakeReply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  const int border = geometry ? 2 * geometry->border_width : 0;
  return geometry && geometry->x + geometry->width + border > 0 && geometry->y + geometry->height + border > 0 &&
         geometry->x < rootWidth_ && geometry->y < rootHeight_;
}

// No request tells who holds the keyboard; one that tries to take it does. Taken, it is let go at
// once (the focused window hears a focus change of the grab mode, which toolkits pass over).
bool ForeignWindows::KeyboardHeldElsewhere() {
  auto grab = TakeReply(xcb_grab_keyboard_reply(
      connection_,
      xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
  if (!grab) {
    return false;
  }
  if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    return false;
  }
  return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED || grab->status == XCB_GRAB_STATUS_FROZEN;
}

bool ForeignWindows::AlwaysOnTop(xcb_window_t window) {
  const auto known = alwaysOnTop_.find(window);
  if (known != alwaysOnTop_.end()) {
    return known->second;
  }
  bool above = StateAbove(window);
  if (!above) {
    auto tree = TakeReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()) && !above; ++i) {
      above = StateAbove(children[i]);
    }
  }
  above = above && !Own(window);
  alwaysOnTop_[window] = above;
  return above;
}

void ForeignWindows::Changed(xcb_window_t window) { alwaysOnTop_.erase(window); }

std::optional<uint32_t> ForeignWindows::Pid(xcb_window_t window) {
  auto reply = TakeReply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
    return std::nullopt;
  }
  return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

bool ForeignWindows::StateAbove(xcb_window_t window) {
  // A window keeps a handful of states; more than this many is not one to trust.
  constexpr uint32_t kMostStates = 32;
  auto reply = TakeReply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, stateAtom_, XCB_ATOM_ATOM, 0, kMostStates), nullptr));
  if (!reply || reply->format != 32 || aboveAtom_ == XCB_ATOM_NONE) {
    return false;
  }
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (states[i] == aboveAtom_) {
      return true;
    }
  }
  return false;
}

xcb_atom_t ForeignWindows::Atom(const char* name) {
  auto reply = TakeReply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace platform::desktop
