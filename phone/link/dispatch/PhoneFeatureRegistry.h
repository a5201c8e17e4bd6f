#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <vector>

#include "phone/link/dispatch/PhoneFeature.h"

class PhoneLink;

// The features of the phone link, by the acts and byte commands they take, and their order when
// every phone-driven module stops. Start-up fills it before the servers open; a claim that is
// taken already is refused, so no feature silently takes another's commands. Reads come from the
// packet worker and the session's threads; registration may come from any thread.
class PhoneFeatureRegistry {
 public:
  // The program's registry, on the program's link (NetworkPhoneLink); made on first use
  // (ProgramPhoneLink.cpp).
  static PhoneFeatureRegistry* Instance();

  explicit PhoneFeatureRegistry(PhoneLink& link);

  PhoneFeatureRegistry(const PhoneFeatureRegistry&) = delete;
  PhoneFeatureRegistry& operator=(const PhoneFeatureRegistry&) = delete;

  // Takes the feature's claims and gives it the link; `stopPlace` orders its OnPhoneGone among
  // the others (lower first). False, with nothing registered, when any claim is taken already.
  bool Register(PhoneFeature& feature, int stopPlace);

  // The feature that takes the command, or null.
  PhoneFeature* ForJson(int act, int cmd) const;
  PhoneFeature* ForByte(uint8_t code) const;

  // Every feature's OnPhoneLoggingIn, then OnPhoneGone, in the stop order.
  void PhoneLoggingIn() const;
  void StopAll() const;

  PhoneLink& Link() const { return *link_.load(); }
  // Puts another link in the registry's place for every feature, registered or to come: a host
  // that keeps the phone's session its own way.
  void UseLink(PhoneLink& link);

 private:
  struct ActEntry {
    PhoneFeature* whole = nullptr;
    std::map<int, PhoneFeature*> byCmd;
  };
  struct Stop {
    int place;
    PhoneFeature* feature;
  };

  // Null when the claims can all be taken; else the feature that holds one of them.
  const PhoneFeature* Conflict(const PhoneFeature::Claims& claims) const;
  std::vector<PhoneFeature*> InStopOrder() const;

  std::atomic<PhoneLink*> link_;
  mutable std::shared_mutex mutex_;
  std::map<int, ActEntry> acts_;
  std::array<PhoneFeature*, 256> bytes_{};
  std::vector<Stop> stops_;
};
