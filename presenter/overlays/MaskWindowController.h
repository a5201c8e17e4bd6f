#pragma once

#include <memory>
#include <mutex>

#include "phone/link/dispatch/PhoneFeature.h"

class MaskWindow;

// The screen mask, at most one at a time. It stays when the phone goes; only the phone (or the end
// of the program) takes it down. Reached through Singleton<MaskWindowController>::Instance; any
// thread, one call at a time under its lock.
class MaskWindowController : public PhoneFeature {
 public:
  MaskWindowController();
  ~MaskWindowController() override;

  const char* Name() const override { return "screen mask"; }
  // Act 10 cmd 23: "status" true closes the mask, false shows it.
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;

  // Replaces any mask with a new one.
  void ShowMaskWindow();
  void CloseMaskWindow();

 private:
  std::recursive_mutex lock_;
  std::unique_ptr<MaskWindow> window_;
};
