#include <cstdio>

#include "core/utils/CommonUtils.h"
#include "platform/net/Adapters.h"

namespace CommonUtils {

std::wstring GuidToString(const platform::Guid& guid) {
  char text[39];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return Utf8ToWide(text);
}

std::set<std::wstring> GetNetworkConnectionGuidsW() {
  std::set<std::wstring> guids;
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    guids.insert(GuidToString(adapter.guid));
  }
  return guids;
}

std::set<std::string> GetNetworkConnectionGuids() {
  std::set<std::string> guids;
  for (const auto& [guid, adapter] : GetNetworkConnections()) {
    guids.insert(guid);
  }
  return guids;
}

std::map<std::string, platform::Adapter> GetNetworkConnections() {
  std::map<std::string, platform::Adapter> connections;
  for (platform::Adapter& adapter : platform::Adapters::List()) {
    std::string guid = WideToAnsi(GuidToString(adapter.guid));
    connections.emplace(std::move(guid), std::move(adapter));
  }
  return connections;
}

std::string AdapterMacText(const platform::Adapter& adapter, const std::string& separator) {
  if (adapter.hardwareAddress.size() != 6) {
    return std::string();
  }
  std::string text;
  for (size_t i = 0; i < 6; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof(pair), "%02X", adapter.hardwareAddress[i]);
    text += (i == 0 ? "" : separator) + pair;
  }
  return text;
}

std::string GetAdapterMacAddress(const std::string& adapterName, const std::string& separator) {
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    if (WideToAnsi(GuidToString(adapter.guid)) == adapterName) {
      return AdapterMacText(adapter, separator);
    }
  }
  return std::string();
}

}  // namespace CommonUtils
