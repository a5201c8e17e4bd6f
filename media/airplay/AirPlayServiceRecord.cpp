#include "media/airplay/AirPlayServiceRecord.h"

#include <json/json.h>

std::string AirPlayServiceRecord::TxtText(const AirPlayTxtItem* items, int count) {
  Json::Value value;
  for (int i = 0; items != nullptr && i < count; ++i) {
    if (items[i].key != nullptr) {
      value[items[i].key] = items[i].value != nullptr ? items[i].value : "";
    }
  }
  Json::StyledWriter writer;
  return writer.write(value);
}
