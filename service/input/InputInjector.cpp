#include "service/input/InputInjector.h"

#include "core/notify/Singleton.h"
#include "platform/log/Log.h"
#include "service/ServiceCommandPacket.h"

InputInjector* InputInjector::Instance() { return Singleton<InputInjector>::Instance(); }

bool InputInjector::HandleByteCommand(const ServiceCommandPacket& packet) {
  // The phone sends a stream of pointer moves: say it now and then, not for every one.
  LOG_EVERY_N(INFO, 100) << platform::QualifiedFunctionName(__PRETTY_FUNCTION__)
                         << " not available: input command " << static_cast<int>(packet.Payload()[0]) << " dropped";
  return false;
}
