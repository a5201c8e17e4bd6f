#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <string>

class CommandPacket;

// Commands to the elevated service, which takes them on an AF_UNIX datagram socket (the system
// service's, or one in the desktop user's runtime folder: ServiceEndpoint::Path()) and injects
// input with rights this program
// lacks. The kernel tells each side who sent a datagram: the service runs only commands of its
// desktop user or root, and this program takes an answer only from a socket of root or its own
// user. Nothing is sent unless the socket file belongs to this user or root: otherwise the service
// counts as not running. Byte commands leave from one socket kept for the program's life, a JSON
// command from the socket its answer comes back to. Any thread.
//
// `servicePath` names the service's socket file; empty: ServiceEndpoint::Path() at the call.

constexpr std::chrono::milliseconds kServiceReplyTimeout{30000};
// The service's answer is a short JSON text; longer datagrams are not its answers.
constexpr std::size_t kMaxServiceReply = 1500;

// Sends the packet's bytes unchanged as a byte command to the service.
bool ForwardByteCommandToService(const CommandPacket& packet, const std::string& servicePath = std::string());
// Sends `count` bytes behind the byte-command kind 0 to the service, from the program's command
// socket. False when it was not sent.
bool SendByteCommandToService(const uint8_t* bytes, std::size_t count, const std::string& servicePath = std::string());

// Sends a datagram that carries no command (a kind byte the service takes for none) from the
// program's command socket. A system service (ServiceEndpoint) starts at it, and serves its sender
// when that is the user of the machine's active local session. False when it was not sent.
bool WakeService(const std::string& servicePath = std::string());

// Sends the request as a JSON command and parses the answer into `reply`; only an answer from a
// socket of root or this user counts. False when no answer came within the wait, or the answer
// could not be read; the reply is then left as it was. Blocks the caller for the wait.
bool SendServiceJsonCommand(Json::Value request, Json::Value& reply);
// The wait of the call above: kServiceReplyTimeout, unless a test shortened it.
std::chrono::milliseconds ServiceReplyTimeout();
void SetServiceReplyTimeoutForTesting(std::chrono::milliseconds wait);
bool SendServiceJsonCommand(Json::Value request, Json::Value& reply, const std::string& servicePath,
                            std::chrono::milliseconds wait);
