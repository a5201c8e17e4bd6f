#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdint>

class CommandPacket;

// Commands to the elevated service, which listens on UDP 127.0.0.1:7989 and injects input with
// rights this program lacks. Any thread; each call has its own sockets.

constexpr uint16_t kServiceCommandPort = 7989;
constexpr std::chrono::milliseconds kServiceReplyTimeout{30000};
// The service's answer is a short JSON text; longer datagrams are not its answers.
constexpr std::size_t kMaxServiceReply = 1500;

// Sends the packet's bytes unchanged as a byte command to the service.
bool ForwardByteCommandToService(const CommandPacket& packet, uint16_t servicePort = kServiceCommandPort);

// Sends the request as a JSON command, with "rport" set to the port on which this call waits for
// the answer, and parses the answer into `reply`. False when no answer came within the wait, or
// the answer could not be read; the reply is then left as it was. Blocks the caller for the wait.
bool SendServiceJsonCommand(Json::Value request, Json::Value& reply);
bool SendServiceJsonCommand(Json::Value request, Json::Value& reply, uint16_t servicePort,
                            std::chrono::milliseconds wait);
