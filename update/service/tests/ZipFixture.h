#pragma once

#include <json/value.h>

#include <string>

namespace corvane::test {

// Writes a zip archive at `path` with Python's zipfile. Each element of `entries` is an object
// with "name" and "data", and "link": true for a symbolic-link entry whose target is "data".
// Entries are stored uncompressed. kTruncate keeps only the archive's first half; kCorrupt
// overwrites bytes 100 to 199 and keeps the rest. True when it was written.
enum class ZipDamage { kNone, kTruncate, kCorrupt };
bool MakeZip(const std::string& path, const Json::Value& entries, ZipDamage damage = ZipDamage::kNone);

}  // namespace corvane::test
