// Codec of the update protocol's messages for the Python round-trip tests. One request a line on
// the standard input, one JSON answer a line on the standard output:
//   encode <Type> <fields as JSON>  ->  {"hex": "<wire form>"}
//   decode <Type> <wire form in hex> ->  {"parsed": bool, "fields": {...}}
// Fields are named as in the message file: bytes as hex, enums as numbers, booleans as booleans,
// repeated messages as arrays of objects; a field that is not set is absent.
#include <json/json.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Hex.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"

namespace {

namespace app = veskupdate::server::app;

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// One field of message type M, reached through the generated accessors (the messages are built for
// the lite runtime, which has no reflection).
template <class M>
struct Field {
  const char* name;
  std::function<bool(const M&)> has;
  std::function<Json::Value(const M&)> get;
  std::function<void(M&, const Json::Value&)> set;
};

template <class M>
const std::vector<Field<M>>& FieldsOf();

template <class M>
void Fill(const Json::Value& fields, M& message) {
  for (const Field<M>& field : FieldsOf<M>()) {
    if (fields.isMember(field.name)) {
      field.set(message, fields[field.name]);
    }
  }
}

template <class M>
Json::Value Fields(const M& message) {
  Json::Value fields(Json::objectValue);
  for (const Field<M>& field : FieldsOf<M>()) {
    if (field.has(message)) {
      fields[field.name] = field.get(message);
    }
  }
  return fields;
}

template <class M>
Field<M> Bytes(const char* name, bool (M::*has)() const, const std::string& (M::*get)() const,
               std::string* (M::*edit)()) {
  return {name, [has](const M& m) { return (m.*has)(); },
          [get](const M& m) { return Json::Value(corvane::test::Hex((m.*get)())); },
          [edit](M& m, const Json::Value& v) { *(m.*edit)() = FromHex(v.asString()); }};
}

template <class M, class E>
Field<M> Enum(const char* name, bool (M::*has)() const, E (M::*get)() const, void (M::*set)(E)) {
  return {name, [has](const M& m) { return (m.*has)(); },
          [get](const M& m) { return Json::Value(static_cast<int>((m.*get)())); },
          [set](M& m, const Json::Value& v) { (m.*set)(static_cast<E>(v.asInt())); }};
}

template <>
const std::vector<Field<app::AppInfo>>& FieldsOf() {
  using M = app::AppInfo;
  static const std::vector<Field<M>> fields = {
      Bytes<M>("appKey", &M::has_appkey, &M::appkey, &M::mutable_appkey),
      Bytes<M>("version", &M::has_version, &M::version, &M::mutable_version),
      Bytes<M>("platform", &M::has_platform, &M::platform, &M::mutable_platform),
      Bytes<M>("upperAppKey", &M::has_upperappkey, &M::upperappkey, &M::mutable_upperappkey)};
  return fields;
}

template <>
const std::vector<Field<app::RequestMessage>>& FieldsOf() {
  using M = app::RequestMessage;
  static const std::vector<Field<M>> fields = {
      Bytes<M>("appKey", &M::has_appkey, &M::appkey, &M::mutable_appkey),
      Bytes<M>("appName", &M::has_appname, &M::appname, &M::mutable_appname),
      Bytes<M>("version", &M::has_version, &M::version, &M::mutable_version),
      Bytes<M>("platform", &M::has_platform, &M::platform, &M::mutable_platform),
      Bytes<M>("installDir", &M::has_installdir, &M::installdir, &M::mutable_installdir),
      Enum<M>("updateType", &M::has_updatetype, &M::updatetype, &M::set_updatetype),
      Bytes<M>("upperAppKey", &M::has_upperappkey, &M::upperappkey, &M::mutable_upperappkey),
      Bytes<M>("ip", &M::has_ip, &M::ip, &M::mutable_ip),
      {"app", [](const M& m) { return m.app_size() > 0; },
       [](const M& m) {
         Json::Value apps(Json::arrayValue);
         for (const app::AppInfo& info : m.app()) {
           apps.append(Fields(info));
         }
         return apps;
       },
       [](M& m, const Json::Value& v) {
         for (const Json::Value& element : v) {
           Fill(element, *m.add_app());
         }
       }}};
  return fields;
}

template <>
const std::vector<Field<app::ConfirmMessage>>& FieldsOf() {
  using M = app::ConfirmMessage;
  static const std::vector<Field<M>> fields = {{"updateConfirm", [](const M& m) { return m.has_updateconfirm(); },
                                                [](const M& m) { return Json::Value(m.updateconfirm()); },
                                                [](M& m, const Json::Value& v) { m.set_updateconfirm(v.asBool()); }},
                                               Bytes<M>("appKey", &M::has_appkey, &M::appkey, &M::mutable_appkey)};
  return fields;
}

template <>
const std::vector<Field<app::UpdateMessage>>& FieldsOf() {
  using M = app::UpdateMessage;
  static const std::vector<Field<M>> fields = {
      Enum<M>("updateCode", &M::has_updatecode, &M::updatecode, &M::set_updatecode),
      Bytes<M>("appKey", &M::has_appkey, &M::appkey, &M::mutable_appkey),
      Bytes<M>("updateVersion", &M::has_updateversion, &M::updateversion, &M::mutable_updateversion),
      Bytes<M>("updateFileName", &M::has_updatefilename, &M::updatefilename, &M::mutable_updatefilename),
      Enum<M>("updateFileType", &M::has_updatefiletype, &M::updatefiletype, &M::set_updatefiletype),
      Bytes<M>("fileMd5", &M::has_filemd5, &M::filemd5, &M::mutable_filemd5),
      Bytes<M>("platform", &M::has_platform, &M::platform, &M::mutable_platform)};
  return fields;
}

template <class M>
Json::Value AnswerFor(const std::string& verb, const std::string& argument) {
  M message;
  Json::Value answer(Json::objectValue);
  if (verb == "encode") {
    Json::Value fields;
    std::istringstream text(argument);
    text >> fields;
    Fill(fields, message);
    answer["hex"] = corvane::test::Hex(ProtocolMessage::Serialize(message));
  } else {
    answer["parsed"] = ProtocolMessage::Parse(FromHex(argument), message);
    answer["fields"] = Fields(message);
  }
  return answer;
}

Json::Value Answer(const std::string& line) {
  std::istringstream words(line);
  std::string verb, type, argument;
  words >> verb >> type;
  std::getline(words >> std::ws, argument);
  if (type == "AppInfo") return AnswerFor<app::AppInfo>(verb, argument);
  if (type == "RequestMessage") return AnswerFor<app::RequestMessage>(verb, argument);
  if (type == "ConfirmMessage") return AnswerFor<app::ConfirmMessage>(verb, argument);
  if (type == "UpdateMessage") return AnswerFor<app::UpdateMessage>(verb, argument);
  Json::Value answer(Json::objectValue);
  answer["error"] = "unknown type " + type;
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
