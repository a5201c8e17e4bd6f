#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <json/json.h>

#include "core/net/ConnectionGate.h"
#include "core/net/Ipv4Address.h"
#include "phone/features/netmgr/ListenerSlot.h"
#include "phone/features/netmgr/RecorderWorkItem.h"
#include "platform/log/LogRateLimit.h"

// The phone link's plain-socket servers: the file data server on TCP 7992 (one accepting thread,
// one thread per connection, each served by a ZLFileTransferManager), the Android phone's video
// stream on TCP 7994 and the recording receiver on a port of the system's choice (each an
// accepting thread with a work queue of 20 threads), and the short exchanges with the
// whiteboard program on 127.0.0.1:3123. Every phone-facing port serves only the logged-in
// phone's address, which anyone on the network may put on a connection: so each port serves a few
// connections at once (more are reset), a connection whose phone sends or takes nothing for the
// port's idle limit ends, and buffers grow with the bytes that arrive. Process-wide (GetInstance,
// never destroyed); start and stop calls come from the start-up thread, the packet worker or a
// host; the exchanges run on the caller's thread.
class ZLNetworkManager {
 public:
  static constexpr uint16_t kFileDataPort = 7992;
  static constexpr uint16_t kVideoStreamPort = 7994;
  static constexpr uint16_t kVeskNotePort = 3123;
  // A recording connection silent this long has ended.
  // The recording receiver listens on the first free one of these, which the installed firewall
  // definitions open, and on a port the system picks only when all three are taken.
  static constexpr uint16_t kRecordingPortFirst = 7997;
  static constexpr uint16_t kRecordingPortLast = 7999;
  static constexpr int kRecordingReceiveTimeoutMs = 5000;
  // Connections each port serves at once: from the phone's address, and in all.
  static constexpr std::size_t kFileDataConnections = 16;
  static constexpr std::size_t kStreamConnections = 4;
  // How long a file data or video stream connection may wait for the phone.
  static constexpr std::chrono::milliseconds kIdleLimit{60000};
  // How long StopRecordingReceiver waits for the recording to be saved.
  static constexpr int kRecordingSaveWaitMs = 10000;
  // How long the remux may take.
  static constexpr long kRemuxTimeoutMs = 8000;

  static ZLNetworkManager* GetInstance();

  // Listens on 0.0.0.0:`port` (0: a port of the system's choice) and starts the accepting
  // thread; 0, or -1 when the port cannot be opened (nothing then runs).
  int StartFileDataServer(uint16_t port = kFileDataPort);
  // The port listened on, 0 while the server is not running.
  uint16_t FileDataPort() const { return fileDataPort_; }
  // Closes the listening socket and every open connection, and waits for their threads: for
  // hosts and tests that end before the process does.
  void StopFileDataServer();

  // Listens on 0.0.0.0:`port` for the phone's video stream and starts the accepting thread,
  // which hands every unit to the video display; 0, or -1 when the port cannot be opened.
  int StartVideoStreamServer(uint16_t port = kVideoStreamPort);
  // The port listened on, 0 while the server is not running.
  uint16_t VideoStreamPort() const { return videoStreamPort_; }
  // Takes every unit of the video stream: 0 back when the player has stopped. Start-up hands in
  // the video display's before the server starts; without it a stream is closed at once.
  void SetStreamSink(RecorderWorkItem::StreamSink sink);
  // Stops accepting at once; streams being served end when the phone closes them or the display
  // has stopped.
  void StopVideoStreamServer();
  // The stream server's accepting thread and every stream it served have ended: for hosts and
  // tests; false after `timeoutMs`.
  bool WaitVideoStreamServerEnded(long timeoutMs);

  // Opens the recording port, tells the phone at `phoneIp` (from `localIp`) with act 7 cmd 24 and
  // saves what the phone sends there; 0, or -1 when no port could be opened.
  int StartRecordingReceiver(Ipv4Address phoneIp, Ipv4Address localIp);
  // Waits for the recording to be saved and moves it to the recording folder under `finalName`
  // (UTF-8, a plain file name). False, moving nothing, when the name is not plain, nothing was
  // saved in time, the remux failed (the raw stream then stays under its own name) or the move
  // failed.
  bool StopRecordingReceiver(const std::string& finalName);
  // Tests shorten the stop's wait; the program keeps kRecordingSaveWaitMs.
  void SetRecordingSaveWaitForTesting(int ms) { recordingSaveWaitMs_ = ms; }
  // `callback` hears of every finished save of the current recording, on the receiving thread:
  // the file it was kept in (UTF-8 path), empty when nothing was kept.
  void SetRecordingSavedCallback(std::function<void(const std::string& recording)> callback);
  // `source` names the recordings folder (the recordings handler's); start-up hands it in. Asked
  // for every recording connection and every stop; without it nothing is saved.
  void SetRecordFolderSource(std::function<std::filesystem::path()> source);

  // Sends `blocks` blocks of 1024 zero bytes to `phoneIp`:`port`, then closes; 0, or -1 when the
  // connection cannot be made (within a few seconds) or breaks. The PC address is not used.
  int SendProbeData(int blocks, Ipv4Address phoneIp, uint16_t port, Ipv4Address localIp);

  // Whether the whiteboard program can be used: the number it answered, 0 when unusable or
  // unreachable.
  int CheckVeskNoteCanBeenUse();
  // Sends the action with one text parameter; false when the program cannot be reached.
  bool sendToVeskNoteWithAction(int action, const std::string& text);
  // Sends message `id` with `value` as its body; false when the program cannot be reached.
  bool SendFilesToVeskNote(int id, const Json::Value& value);
  // Where the exchanges connect: the product's port unless a test moves it.
  void SetVeskNotePortForTesting(uint16_t port) { veskNotePort_ = port; }
  // Tests shorten the idle limit of the connections accepted from then on.
  void SetIdleLimitForTesting(std::chrono::milliseconds limit) { idleLimit_ = limit; }

 private:
  struct ConnectionRecord {
    int socket;
    Ipv4Address phoneIp;
    Ipv4Address localIp;
  };

  ZLNetworkManager() = default;
  // A place for `socket`, accepted from `peer`, when the logged-in phone (and `only`, when given)
  // sent it and `gate` has room; its waits for the phone then end after `idle`. Otherwise the
  // connection is reset (a log line, a few a second at most) and null returns.
  std::unique_ptr<ConnectionGate::Ticket> Admit(ConnectionGate& gate, int socket, Ipv4Address peer,
                                                std::chrono::milliseconds idle, Ipv4Address only = Ipv4Address());
  void AcceptFileData(int listener);
  void ServeFileData(ConnectionRecord record, std::unique_ptr<ConnectionGate::Ticket> ticket);
  void AcceptVideoStream(int listener);
  void AcceptRecording(int listener, Ipv4Address phoneIp, uint64_t generation);

  // The recording being saved by a work item of recording `generation`.
  void SetCurrentRecording(uint64_t generation, const std::filesystem::path& raw);
  // Ends recording `generation`: remuxes `raw` into MP4 beside it, deletes `raw` when that
  // worked, and marks the recording saved (or failed).
  void RecordingEnded(uint64_t generation, const std::filesystem::path& raw, bool received);
  // Runs ffmpeg on the current raw stream; 0 when `output` was made, -1 otherwise.
  int RemuxRecording(const std::filesystem::path& raw, const std::filesystem::path& output);
  void CloseRecordingListener() { recordingListener_.Stop(); }
  // The folder the source names; empty (with a log line) without a source.
  std::filesystem::path RecordFolder();

  // An open connection to the whiteboard program, or -1.
  int ConnectVeskNote();

  std::atomic<int> fileDataListener_{-1};
  std::atomic<uint16_t> fileDataPort_{0};
  std::thread fileDataAcceptor_;
  std::mutex connectionMutex_;
  std::condition_variable connectionsEnded_;
  std::set<int> connections_;

  std::atomic<bool> videoStreamRunning_{false};
  std::atomic<uint16_t> videoStreamPort_{0};
  ListenerSlot videoStreamListener_;
  std::mutex videoStreamMutex_;
  std::condition_variable videoStreamEnded_;
  int videoStreamAcceptors_ = 0;   // accepting threads not yet ended
  int videoStreamListening_ = 0;   // of those, the ones whose listening socket is still open
  RecorderWorkItem::StreamSink streamSink_;

  ListenerSlot recordingListener_;
  std::mutex recordingMutex_;
  std::condition_variable recordingSavedChanged_;
  uint64_t recordingGeneration_ = 0;
  bool recordingSaved_ = false;
  bool recordingOk_ = false;
  std::filesystem::path currentRecordingPath_;
  std::function<void(const std::string&)> recordingSavedCallback_;
  std::function<std::filesystem::path()> recordFolderSource_;
  std::atomic<int> recordingSaveWaitMs_{kRecordingSaveWaitMs};

  std::atomic<uint16_t> veskNotePort_{kVeskNotePort};

  std::atomic<std::chrono::milliseconds> idleLimit_{kIdleLimit};
  ConnectionGate fileDataGate_{kFileDataConnections, kFileDataConnections};
  ConnectionGate videoStreamGate_{kStreamConnections, kStreamConnections};
  ConnectionGate recordingGate_{kStreamConnections, kStreamConnections};
  platform::LogRateLimit refusalLog_{5, std::chrono::seconds(1)};
};
