#include "core/utils/PhoneMessage.h"

Json::Value PhoneMessage::Make(int act, int cmd) {
  Json::Value message;
  message["act"] = act;
  message["cmd"] = cmd;
  return message;
}
