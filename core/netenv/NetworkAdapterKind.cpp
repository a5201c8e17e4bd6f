#include "core/netenv/NetworkAdapterKind.h"

#include <optional>

#include "core/utils/CommonUtils.h"

namespace {

std::optional<platform::Adapter> FindAdapter(const std::string& adapterName) {
  for (platform::Adapter& adapter : platform::Adapters::List()) {
    if (CommonUtils::WideToAnsi(CommonUtils::GuidToString(adapter.guid)) == adapterName) {
      return adapter;
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsEthernetAdapter(const std::string& adapterName) {
  const std::optional<platform::Adapter> adapter = FindAdapter(adapterName);
  return adapter && IsEthernetAdapter(*adapter);
}

bool IsEthernetAdapter(const platform::Adapter& adapter) {
  return !adapter.wireless && adapter.hardwareAddress.size() == 6;
}

bool IsPhysicalAdapter(const std::string& adapterName) {
  const std::optional<platform::Adapter> adapter = FindAdapter(adapterName);
  return adapter && IsPhysicalAdapter(*adapter);
}

bool IsPhysicalAdapter(const platform::Adapter& adapter) { return adapter.physical; }
