#include "phone/link/dispatch/PhoneFeatureRegistry.h"

#include <algorithm>
#include <mutex>

#include "platform/log/Log.h"

PhoneFeatureRegistry::PhoneFeatureRegistry(PhoneLink& link) : link_(&link) {}

void PhoneFeatureRegistry::UseLink(PhoneLink& link) {
  link_ = &link;
  for (PhoneFeature* feature : InStopOrder()) {
    feature->UsePhone(link);
  }
}

const PhoneFeature* PhoneFeatureRegistry::Conflict(const PhoneFeature::Claims& claims) const {
  for (const PhoneFeature::ActClaim& claim : claims.acts) {
    const auto entry = acts_.find(claim.act);
    if (entry == acts_.end()) {
      continue;
    }
    if (claim.cmds.empty() && entry->second.whole != nullptr) {
      return entry->second.whole;
    }
    for (int cmd : claim.cmds) {
      const auto taken = entry->second.byCmd.find(cmd);
      if (taken != entry->second.byCmd.end()) {
        return taken->second;
      }
    }
  }
  for (const PhoneFeature::ByteRange& range : claims.bytes) {
    for (int code = range.first; code <= range.last; ++code) {
      if (bytes_[code] != nullptr) {
        return bytes_[code];
      }
    }
  }
  return nullptr;
}

bool PhoneFeatureRegistry::Register(PhoneFeature& feature, int stopPlace) {
  const PhoneFeature::Claims claims = feature.Takes();
  {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    if (const PhoneFeature* holder = Conflict(claims)) {
      CLOG(ERROR) << feature.Name() << " claims a command that " << holder->Name() << " takes already";
      return false;
    }
    for (const PhoneFeature::ActClaim& claim : claims.acts) {
      ActEntry& entry = acts_[claim.act];
      if (claim.cmds.empty()) {
        entry.whole = &feature;
      }
      for (int cmd : claim.cmds) {
        entry.byCmd[cmd] = &feature;
      }
    }
    for (const PhoneFeature::ByteRange& range : claims.bytes) {
      for (int code = range.first; code <= range.last; ++code) {
        bytes_[code] = &feature;
      }
    }
    // Stable: features of the same place stop in the order they registered.
    const auto after = std::upper_bound(stops_.begin(), stops_.end(), stopPlace,
                                        [](int place, const Stop& stop) { return place < stop.place; });
    stops_.insert(after, Stop{stopPlace, &feature});
  }
  feature.UsePhone(Link());
  CLOG(INFO) << "phone feature " << feature.Name() << " registered";
  return true;
}

PhoneFeature* PhoneFeatureRegistry::ForJson(int act, int cmd) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const auto entry = acts_.find(act);
  if (entry == acts_.end()) {
    return nullptr;
  }
  const auto byCmd = entry->second.byCmd.find(cmd);
  return byCmd != entry->second.byCmd.end() ? byCmd->second : entry->second.whole;
}

PhoneFeature* PhoneFeatureRegistry::ForByte(uint8_t code) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return bytes_[code];
}

std::vector<PhoneFeature*> PhoneFeatureRegistry::InStopOrder() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  std::vector<PhoneFeature*> features;
  for (const Stop& stop : stops_) {
    features.push_back(stop.feature);
  }
  return features;
}

// The hooks run without the lock: a feature may look up another while it stops.
void PhoneFeatureRegistry::PhoneLoggingIn() const {
  for (PhoneFeature* feature : InStopOrder()) {
    feature->OnPhoneLoggingIn();
  }
}

void PhoneFeatureRegistry::StopAll() const {
  for (PhoneFeature* feature : InStopOrder()) {
    feature->OnPhoneGone();
  }
}
