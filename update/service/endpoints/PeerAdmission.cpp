#include "update/service/endpoints/PeerAdmission.h"

#include <unistd.h>

#include "platform/session/ActiveSession.h"

namespace {

uid_t ActiveLocalUser() {
  platform::ActiveSession::Session session;
  return platform::ActiveSession::Find(session) ? session.uid : static_cast<uid_t>(-1);
}

}  // namespace

PeerAdmission::PeerAdmission(int perUser, int usersInAll, ScreenUser screenUser)
    : perUser_(perUser), usersInAll_(usersInAll), screenUser_(screenUser ? std::move(screenUser) : ActiveLocalUser) {}

bool PeerAdmission::Privileged(uid_t user) { return user == 0 || user == ::geteuid(); }

bool PeerAdmission::Admit(uid_t user, std::string& why) {
  if (Privileged(user)) {
    return true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const auto entry = held_.find(user);
  const int held = entry == held_.end() ? 0 : entry->second;
  if (held >= perUser_) {
    why = "user " + std::to_string(user) + " holds " + std::to_string(held) + " connections already";
    return false;
  }
  if (usersHeld_ >= usersInAll_ && !AtTheScreen(user)) {
    why = "users hold " + std::to_string(usersHeld_) + " connections in all";
    return false;
  }
  ++held_[user];
  ++usersHeld_;
  return true;
}

bool PeerAdmission::AtTheScreen(uid_t user) {
  const auto now = std::chrono::steady_clock::now();
  if (!askedOnce_ || now - asked_ >= kSessionRecheck) {
    atTheScreen_ = screenUser_();
    asked_ = now;
    askedOnce_ = true;
  }
  return user == atTheScreen_;
}

void PeerAdmission::Release(uid_t user) {
  if (Privileged(user)) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const auto entry = held_.find(user);
  if (entry == held_.end()) {
    return;
  }
  --usersHeld_;
  if (--entry->second <= 0) {
    held_.erase(entry);
  }
}
