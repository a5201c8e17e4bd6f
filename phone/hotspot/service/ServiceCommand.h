#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdint>

class CommandPacket;

// Commands to the elevated service, which listens on UDP 127.0.0.1:7989 and injects input with
// rights this program lacks. The service takes a datagram only from a socket of its user (or
// root) that still exists when it looks the sender up, so byte commands leave from one socket on
// 127.0.0.1 kept for the program's life, and a JSON command from the socket its answer comes to.
// Nothing is sent unless the socket bound at the service's port belongs to this user or root:
// otherwise the service counts as not running. Any thread.

constexpr uint16_t kServiceCommandPort = 7989;
constexpr std::chrono::milliseconds kServiceReplyTimeout{30000};
// The service's answer is a short JSON text; longer datagrams are not its answers.
constexpr std::size_t kMaxServiceReply = 1500;

// Sends the packet's bytes unchanged as a byte command to the service.
bool ForwardByteCommandToService(const CommandPacket& packet, uint16_t servicePort = kServiceCommandPort);
// Sends `count` bytes behind the byte-command kind 0 to the service, from the program's command
// socket. False when it was not sent.
bool SendByteCommandToService(const uint8_t* bytes, std::size_t count, uint16_t servicePort = kServiceCommandPort);

// Sends the request as a JSON command, with "rport" set to the port on which this call waits for
// the answer, and parses the answer into `reply`; only an answer from the service's port counts. False when no answer came within the wait, or
// the answer could not be read; the reply is then left as it was. Blocks the caller for the wait.
bool SendServiceJsonCommand(Json::Value request, Json::Value& reply);
// The wait of the call above: kServiceReplyTimeout, unless a test shortened it.
std::chrono::milliseconds ServiceReplyTimeout();
void SetServiceReplyTimeoutForTesting(std::chrono::milliseconds wait);
bool SendServiceJsonCommand(Json::Value request, Json::Value& reply, uint16_t servicePort,
                            std::chrono::milliseconds wait);
