// Codec of the update protocol's messages for the Python round-trip tests. One request a line on
// the standard input, one JSON answer a line on the standard output:
//   encode <Type> <fields as JSON>  ->  {"hex": "<wire form>"}
//   decode <Type> <wire form in hex> ->  {"parsed": bool, "fields": {...}}
// Fields are named as in the message file: bytes as hex, enums as numbers, booleans as booleans,
// repeated messages as arrays of objects; a field that is not set is absent.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <json/json.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/Hex.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::unique_ptr<Message> NewMessage(const std::string& type) {
  namespace app = veskupdate::server::app;
  if (type == "AppInfo") return std::make_unique<app::AppInfo>();
  if (type == "RequestMessage") return std::make_unique<app::RequestMessage>();
  if (type == "ConfirmMessage") return std::make_unique<app::ConfirmMessage>();
  if (type == "UpdateMessage") return std::make_unique<app::UpdateMessage>();
  return nullptr;
}

void Fill(const Json::Value& fields, Message& message) {
  const auto* descriptor = message.GetDescriptor();
  const auto* reflection = message.GetReflection();
  for (const auto& name : fields.getMemberNames()) {
    const FieldDescriptor* field = descriptor->FindFieldByName(name);
    const Json::Value& value = fields[name];
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_STRING:
        reflection->SetString(&message, field, FromHex(value.asString()));
        break;
      case FieldDescriptor::CPPTYPE_BOOL:
        reflection->SetBool(&message, field, value.asBool());
        break;
      case FieldDescriptor::CPPTYPE_ENUM:
        reflection->SetEnumValue(&message, field, value.asInt());
        break;
      case FieldDescriptor::CPPTYPE_MESSAGE:
        for (const auto& element : value) {
          Fill(element, *reflection->AddMessage(&message, field));
        }
        break;
      default:
        break;
    }
  }
}

Json::Value Fields(const Message& message) {
  const auto* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> present;
  reflection->ListFields(message, &present);
  Json::Value fields(Json::objectValue);
  for (const FieldDescriptor* field : present) {
    Json::Value& out = fields[field->name()];
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_STRING:
        out = corvane::test::Hex(reflection->GetString(message, field));
        break;
      case FieldDescriptor::CPPTYPE_BOOL:
        out = reflection->GetBool(message, field);
        break;
      case FieldDescriptor::CPPTYPE_ENUM:
        out = reflection->GetEnumValue(message, field);
        break;
      case FieldDescriptor::CPPTYPE_MESSAGE:
        out = Json::Value(Json::arrayValue);
        for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
          out.append(Fields(reflection->GetRepeatedMessage(message, field, i)));
        }
        break;
      default:
        break;
    }
  }
  return fields;
}

Json::Value Answer(const std::string& line) {
  std::istringstream words(line);
  std::string verb, type, argument;
  words >> verb >> type;
  std::getline(words >> std::ws, argument);
  Json::Value answer(Json::objectValue);
  auto message = NewMessage(type);
  if (!message) {
    answer["error"] = "unknown type " + type;
    return answer;
  }
  if (verb == "encode") {
    Json::Value fields;
    std::istringstream text(argument);
    text >> fields;
    Fill(fields, *message);
    answer["hex"] = corvane::test::Hex(ProtocolMessage::Serialize(*message));
  } else {
    answer["parsed"] = ProtocolMessage::Parse(FromHex(argument), *message);
    answer["fields"] = Fields(*message);
  }
  return answer;
}

}  // namespace

int main() {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << Json::writeString(writer, Answer(line)) << std::endl;
  }
  return 0;
}
