#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phone/link/dispatch/PhoneFeature.h"
#include "picture/viewer/PictureViewerController.h"

class BoundedBlockingQueue;
class CommandPacket;
class PendingPictures;
class PhoneCommandLane;
class TaskThread;
class ZLJsonPacket;

// The picture viewer's side of act 11 and the pen bytes 0xF4-0xF9. The phone's commands run one
// after the other on the handler's own command lane, so that a window being waited for never holds
// the packet worker; a picture is decoded off the lane (PendingPictures), so that it holds up no
// command. Each answer leaves once its command is done: those that show a picture (cmd 1, 11 and
// 12) once it shows or is known not to, so cmd 23 says whether the picture really shows; a later
// show in the same place, or a new window, answers a waiting one false at once. What the teacher
// does in a picture window on the PC goes back to the phone: JSON reports through a bounded queue
// that the handler's own sender thread drains into the phone's TCP 7991 (producers never wait for
// the network), pen strokes as byte commands to its UDP 7990. Reached through
// Singleton<PictureViewerProtocolHandler>::Instance; any thread.
class PictureViewerProtocolHandler : public PhoneFeature {
 public:
  // Commands (pen bytes among them) that may wait for the picture viewer's thread.
  static constexpr std::size_t kWaitingCommands = 1000;
  PictureViewerProtocolHandler();
  ~PictureViewerProtocolHandler() override;

  const char* Name() const override { return "picture viewer"; }
  Claims Takes() const override;
  // Hand the command to the lane and return.
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnByteCommand(const CommandPacket& packet) override;
  // Empties the preview thumbnail cache.
  void OnPhoneGone() override;

  // Carry a command out on the caller's thread (the lane's).
  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void ProcessBytePacket(const CommandPacket& packet);

  // Reports to the logged-in phone (act 11); dropped while none is logged in.
  void SendAnnotationEnabled(int type, bool enable);
  void SendAnnotationCleared();
  void SendPenColor(int color);
  void SendUndoStep(int step);
  void SendViewerClosed(int type);
  void SendViewerState(int state);
  void SendHistoryPosition(unsigned position, bool result);
  void SendMagnify(int type, float ratio, int x, int y);
  void SendFullPictureOpened(unsigned position);
  void SendPage(unsigned position);
  void SendRotation(unsigned position, int angle);

  // The PC's pen on a picture (kind 1: the multi-picture page, else the full-picture view), x and
  // y 0-65535 across the shown picture. False, and nothing sent, while no phone is logged in.
  bool SendPenDown(int kind, int x, int y);
  bool SendPenMove(int kind, int x, int y);
  bool SendPenUp(int kind, int x, int y);

  // Reports queued and not yet handed to the phone link.
  std::size_t PendingReports() const;

  // A colour of the phone (0xRRGGBB, the low 24 bits) as 0x00BBGGRR.
  static unsigned ToColorRef(int64_t color);

 private:
  // The phone's commands; each returns what its answer carries.
  int OnInitMultiPicture(const Json::Value& command);
  // The commands that show a picture start its decoding and return; the picture shows, and the
  // phone hears whether it does, once it is decoded.
  void OnSetPicture(const ZLJsonPacket& packet);
  void OnOpenHistory(const ZLJsonPacket& packet);
  void ShowHistoryPage(const ZLJsonPacket& packet, const PictureViewerController::HistoryPage& page);
  bool OnInsertFilesToWhiteboard(const Json::Value& names);
  bool OnInsertShownPicturesToWhiteboard();
  bool OnUndoRedo(int step);
  // The received file `fileName` names: a regular file inside the phone's receive folder. False
  // for a name that leaves the folder or a file that is not there.
  static bool ReceivedFilePath(const std::string& fileName, std::wstring& path);

  // Answers to `packet`'s sender, while a phone is logged in.
  void Reply(const ZLJsonPacket& packet, int cmd, std::initializer_list<std::pair<const char*, Json::Value>> members);
  void ReplyMultiPictureOpened(const ZLJsonPacket& packet, int opentype);
  void ReplyFullPictureOpened(const ZLJsonPacket& packet, bool result);
  void ReplySetPicture(const ZLJsonPacket& packet, bool result, const std::string& fileName, unsigned position);
  void ReplyRequestResult(const ZLJsonPacket& packet, int request, bool result);

  // The act-11 report `cmd` with `members`, queued while a phone is logged in.
  void Queue(int cmd, std::initializer_list<std::pair<const char*, Json::Value>> members);
  // `offset` from the down code: 0 down, 1 move, 2 up.
  bool SendPen(uint8_t offset, int kind, int x, int y);

  std::unique_ptr<BoundedBlockingQueue> queue_;
  bool whiteboardMode_ = false;  // the pictures of the last cmd 0 went to the whiteboard program
  std::unique_ptr<TaskThread> sender_;  // after the queue: it is stopped before the queue goes
  // Stopped right after the lane, before anything else goes.
  std::unique_ptr<PendingPictures> pictures_;
  std::unique_ptr<PhoneCommandLane> lane_;  // last: stopped first, before what its commands use
};
