#include "update/service/tests/ZipFixture.h"

#include <json/writer.h>

#include "platform/process/Process.h"

namespace corvane::test {

namespace {

constexpr char kZipScript[] = R"PY(
import json, os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as archive:
    for entry in json.loads(sys.argv[2]):
        info = zipfile.ZipInfo(entry["name"])
        if entry.get("link"):
            info.create_system = 3
            info.external_attr = 0o120777 << 16
        archive.writestr(info, entry["data"])
if sys.argv[3] == "truncate":
    os.truncate(sys.argv[1], os.path.getsize(sys.argv[1]) // 2)
if sys.argv[3] == "corrupt":
    with open(sys.argv[1], "r+b") as damaged:
        damaged.seek(100)
        damaged.write(b"X" * 100)
)PY";

}  // namespace

bool MakeZip(const std::string& path, const Json::Value& entries, ZipDamage damage) {
  const char* damageName = damage == ZipDamage::kTruncate ? "truncate" : damage == ZipDamage::kCorrupt ? "corrupt" : "";
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  pid_t pid = 0;
  if (!platform::Process::Start("/usr/bin/python3", {"-c", kZipScript, path, Json::writeString(builder, entries),
                                                     damageName},
                                pid)) {
    return false;
  }
  int exitCode = -1;
  return platform::Process::Wait(pid, 60000, exitCode) == platform::Process::WaitResult::kExited && exitCode == 0;
}

}  // namespace corvane::test
