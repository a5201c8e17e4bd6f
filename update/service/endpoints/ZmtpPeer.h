#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One connection of the ZeroMQ endpoint as the bytes arrive, seen from the serving side: ZMTP 3
// with the NULL mechanism, the service acting as a ROUTER. libzmq itself would hold the parts of
// a multipart message out of sight until its last part came, however many there were; here a
// message is bounded as a whole (every frame's head and body counted) and the connection is given
// up as soon as a frame would pass the bound, before its body is kept. Only the first kKeptParts
// parts of a message are kept. One per connection, used on the endpoint's thread only.
class ZmtpPeer {
 public:
  static constexpr size_t kKeptParts = 2;

  explicit ZmtpPeer(size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

  // The service's greeting and READY, to send as soon as the connection is up.
  static std::string Opening();
  // The frames of one message.
  static std::string Frames(const std::vector<std::string>& parts);

  // Takes the bytes that arrived: whole messages go to `messages` (their kept parts), the answers
  // the protocol needs (a PONG) to `reply`. False, with the reason in `why`, when the peer broke the
  // protocol or passed the bound: drop the connection.
  bool Take(const char* data, size_t length, std::vector<std::vector<std::string>>& messages, std::string& reply,
            std::string& why);
  // The peer has not finished its greeting and READY, or a frame or a message it began.
  bool Unfinished() const { return stage_ != Stage::kTraffic || !input_.empty() || !parts_.empty(); }

 private:
  enum class Stage { kGreeting, kReady, kTraffic };

  // Handles the frame at taken_ when it is there whole; false when it is not
  // (`broken` tells whether the peer broke the protocol).
  bool TakeFrame(std::vector<std::vector<std::string>>& messages, std::string& reply, std::string& why, bool& broken);
  bool TakeCommand(const std::string& body, std::string& reply, std::string& why);

  const size_t maxMessageBytes_;
  Stage stage_ = Stage::kGreeting;
  // Bytes that arrived and are not yet handled, from taken_ on.
  std::string input_;
  size_t taken_ = 0;
  std::vector<std::string> parts_;
  uint64_t messageBytes_ = 0;
};
