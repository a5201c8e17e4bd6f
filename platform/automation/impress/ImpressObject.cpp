#include "platform/automation/impress/ImpressObject.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"
#include "platform/automation/impress/ImpressBridge.h"
#include "platform/text/TextCodec.h"

namespace platform::automation {

namespace {

const char* KindName(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::kGet:
      return "get";
    case InvokeKind::kPut:
      return "put";
    case InvokeKind::kCall:
      break;
  }
  return "call";
}

Json::Value ToJson(const Variant& value) {
  Json::Value out(Json::objectValue);
  if (value.IsEmpty()) return Json::Value();
  if (value.IsObject()) throw AutomationError::Com(hresult::kTypeMismatch);
  if (value.IsArray()) {
    Json::Value items(Json::arrayValue);
    for (const Variant& item : value.ToArray()) items.append(ToJson(item));
    out["a"] = items;
  } else if (value.IsText()) {
    out["s"] = TextCodec::Utf16ToUtf8(value.ToText());
  } else if (value.IsFloat()) {
    out["f"] = value.ToFloat();
  } else {
    out["i"] = value.ToInt();
  }
  return out;
}

}  // namespace

ImpressObject::ImpressObject(std::shared_ptr<ImpressBridge> bridge, Json::Value reference,
                             std::shared_ptr<ConnectionPointContainer> container)
    : bridge_(std::move(bridge)), reference_(std::move(reference)), container_(std::move(container)) {}

Variant ImpressObject::Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) {
  Json::Value request(Json::objectValue);
  request["ref"] = reference_;
  request["dispid"] = dispid;
  request["kind"] = KindName(kind);
  Json::Value list(Json::arrayValue);
  for (const Variant& arg : args) list.append(ToJson(arg));
  request["args"] = list;
  return FromJson(bridge_->Request(request));
}

int32_t ImpressObject::QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) {
  if (!container_) return Dispatch::QueryConnectionPointContainer(out);
  *out = container_;
  return hresult::kOk;
}

Variant ImpressObject::FromJson(const Json::Value& value) const {
  if (!value.isObject() || value.empty()) return Variant();
  if (value.isMember("i")) return Variant(static_cast<int32_t>(value["i"].asInt()));
  if (value.isMember("f")) return Variant(value["f"].asFloat());
  if (value.isMember("s")) return Variant(TextCodec::Utf8ToUtf16(value["s"].asString()));
  if (value.isMember("ref")) return Variant(DispatchPtr(std::make_shared<ImpressObject>(bridge_, value["ref"])));
  Variant::Array items;
  for (const Json::Value& item : value["a"]) items.push_back(FromJson(item));
  return Variant(items);
}

}  // namespace platform::automation
