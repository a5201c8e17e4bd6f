#include "platform/net/Wireless.h"

#include <mutex>

#include "platform/net/NetworkManagerWireless.h"

namespace platform {
namespace {

std::mutex g_providerMutex;
std::shared_ptr<WirelessProvider> g_provider;

}  // namespace

std::shared_ptr<WirelessProvider> Wireless::Provider() {
  std::lock_guard<std::mutex> lock(g_providerMutex);
  if (!g_provider) {
    g_provider = std::make_shared<NetworkManagerWireless>();
  }
  return g_provider;
}

void Wireless::SetProviderForTesting(std::shared_ptr<WirelessProvider> provider) {
  std::lock_guard<std::mutex> lock(g_providerMutex);
  g_provider = std::move(provider);
}

}  // namespace platform
