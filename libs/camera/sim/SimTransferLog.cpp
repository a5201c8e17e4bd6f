#include "libs/camera/sim/SimTransferLog.h"

Json::Value SimTransferLog::ToJson(std::size_t first) const {
  Json::Value list(Json::arrayValue);
  for (std::size_t i = first; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    Json::Value item(Json::objectValue);
    item["call"] = e.call;
    item["device"] = static_cast<Json::UInt>(e.device);
    item["done"] = e.done;
    if (e.page.empty()) {
      item["control"] = e.control;
      item["bytes"] = e.bytes;
    } else {
      item["page"] = e.page;
      item["property"] = e.control;
      item["value"] = e.value;
      item["flags"] = e.flags;
    }
    list.append(item);
  }
  return list;
}
