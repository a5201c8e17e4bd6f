#pragma once

#include <atomic>

#include "phone/link/dispatch/PhoneFeature.h"

class VNController;
class ZLJsonPacket;

// The phone's remote commands to the whiteboard program's quiz (act 15), and the remote state
// the phone is told. Reached through Singleton<VNRemoteProtocolHandler>::Instance. Commands run
// on the packet worker and wait for the whiteboard program's answers; the unasked remote state
// comes from the whiteboard link's thread and leaves it through the phone link's send thread.
class VNRemoteProtocolHandler : public PhoneFeature {
 public:
  // The link the commands go to; Singleton<VNController> unless a test gives its own.
  void UseWhiteboard(VNController& whiteboard) { whiteboard_ = &whiteboard; }

  const char* Name() const override { return "whiteboard remote"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;

  void ProcessCommand(const ZLJsonPacket& packet);
  void SendRemoteStateToPhone(int state, int version);
  // The whiteboard program's own answer 58: 2 and any state but 1 change what the phone shows.
  void OnUnaskedRemoteState(int whiteboardState);

 private:
  VNController& Whiteboard();
  // After a request failed: the phone learns the remote state instead.
  void ReportRemoteState();
  void SendMax();
  void SendStudents();
  void SendSolutions(int mode, int index);

  std::atomic<VNController*> whiteboard_{nullptr};
};
