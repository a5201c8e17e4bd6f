#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class CommandPacket;
class PhoneLink;
class ZLJsonPacket;

// A feature the phone drives. It names the acts and byte commands it takes, receives them on the
// packet worker, hears when a phone logs in and when the phone is gone, and answers through the
// PhoneLink it is given when it registers (PhoneFeatureRegistry). The link never names a feature.
class PhoneFeature {
 public:
  // An act, or only some of its cmds. A cmd claim wins over a claim of the whole act.
  struct ActClaim {
    int act = 0;
    std::vector<int> cmds;  // empty: every cmd of the act
  };
  // Byte commands by their first byte, `first` to `last` inclusive.
  struct ByteRange {
    uint8_t first = 0;
    uint8_t last = 0;
  };
  struct Claims {
    std::vector<ActClaim> acts;
    std::vector<ByteRange> bytes;
  };

  virtual ~PhoneFeature() = default;

  // For the log.
  virtual const char* Name() const = 0;
  virtual Claims Takes() const = 0;

  // A JSON command of a claimed act from the logged-in phone (act 1 also from others).
  virtual void OnJsonCommand(const ZLJsonPacket& packet) {}
  // A byte command of a claimed range from the logged-in phone.
  virtual void OnByteCommand(const CommandPacket& packet) {}
  // A phone is logging in: called before the previous phone is let go and the new one recorded.
  virtual void OnPhoneLoggingIn() {}
  // The phone is gone (or every phone-driven module is stopped): stop what it started.
  virtual void OnPhoneGone() {}

  // The link given at registration; before it, none (NoPhoneLink: sends are dropped).
  PhoneLink& Phone() const;
  void UsePhone(PhoneLink& link) { link_ = &link; }

 private:
  std::atomic<PhoneLink*> link_{nullptr};
};
