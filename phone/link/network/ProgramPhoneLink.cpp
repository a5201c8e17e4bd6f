// The program's link, feature registry and dispatcher, made on first use and never destroyed.
// They sit together here so that the dispatcher and the registry build without the session and
// the network (the packet fuzzer and the thread tests build them from their sources).
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/NetworkPhoneLink.h"

NetworkPhoneLink* NetworkPhoneLink::Instance() {
  static NetworkPhoneLink* const link = new NetworkPhoneLink();
  return link;
}

PhoneFeatureRegistry* PhoneFeatureRegistry::Instance() {
  static PhoneFeatureRegistry* const registry = new PhoneFeatureRegistry(*NetworkPhoneLink::Instance());
  return registry;
}

ZLProtocolHandler* ZLProtocolHandler::Instance() {
  static ZLProtocolHandler* const instance = new ZLProtocolHandler(*PhoneFeatureRegistry::Instance());
  return instance;
}
