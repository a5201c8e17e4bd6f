#include "platform/session/ActiveSession.h"

#include <systemd/sd-login.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr char kSeat[] = "seat0";

// sd-login's strings are ours to free.
std::string Take(char* text) {
  std::string value = text != nullptr ? text : "";
  std::free(text);
  return value;
}

}  // namespace

bool ActiveSession::Find(Session& session) {
  char* id = nullptr;
  uid_t uid = 0;
  if (sd_seat_get_active(kSeat, &id, &uid) < 0 || id == nullptr) {
    std::free(id);
    return false;
  }
  session.id = Take(id);
  session.uid = uid;
  char* sessionClass = nullptr;
  if (sd_session_is_remote(session.id.c_str()) != 0 || sd_session_get_class(session.id.c_str(), &sessionClass) < 0 ||
      Take(sessionClass) != "user") {
    return false;
  }
  char* display = nullptr;
  session.display = sd_session_get_display(session.id.c_str(), &display) < 0 ? (std::free(display), "") : Take(display);
  char* type = nullptr;
  session.textConsole = sd_session_get_type(session.id.c_str(), &type) >= 0 && Take(type) == "tty";
  return true;
}

bool ActiveSession::IsActiveLocalUser(uid_t uid) {
  Session session;
  return Find(session) && session.uid == uid;
}

}  // namespace platform
