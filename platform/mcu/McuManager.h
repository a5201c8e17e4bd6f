#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// The panel's microcontroller. The panel's HID device is reached through the vendor's library on
// the panel; here the MCU is a SOCK_SEQPACKET socket "mcu" in this session's private pipe folder,
// one packet per message. Only a server of this user or root is taken for it; without one the PC
// is not inside a panel.
//
// Received packets go to the callback on the manager's own receive thread, one call per packet.
// SendData may be called from any thread (sends are serialised). A link that breaks is given up;
// the arrival of a HID device (OnAnyHidDevAdd, from the device-notification thread) tries it again
// when Start had succeeded once.
class McuManager {
 public:
  using RecvCallback = std::function<void(const unsigned char* data, unsigned length)>;

  // The size of every packet in both directions.
  static constexpr unsigned kPacketSize = 64;

  McuManager();
  virtual ~McuManager();
  McuManager(const McuManager&) = delete;
  McuManager& operator=(const McuManager&) = delete;

  // Opens the MCU; false when none was found. True at once when it is open.
  bool Start();
  // Sends one packet; the number of bytes taken (0 when the MCU is not open or the send failed).
  unsigned SendData(const unsigned char* data, unsigned length);
  // Set before Start.
  void SetOnRecvDataCallback(RecvCallback callback);

  void OnAnyHidDevAdd(const std::string& devicePath);
  void OnAnyHidDevRemove(const std::string& devicePath);

  // The socket path the MCU is looked for at.
  static std::string SocketPath();

 private:
  // Called with connectMutex_ held: opens the link unless it is open.
  bool Connect();
  void ReceiveLoop(int descriptor, RecvCallback callback);

  std::mutex connectMutex_;  // serialises opening and closing; guards the members up to the next
  bool started_ = false;     // Start succeeded once
  std::thread receiver_;
  RecvCallback callback_;

  std::mutex mutex_;  // guards the descriptor and serialises the sends
  int descriptor_ = -1;
};

}  // namespace platform
