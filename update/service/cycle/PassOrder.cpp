#include "update/service/cycle/PassOrder.h"

#include <map>

#include "platform/log/Log.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"

namespace {

// Users' records of `files` by the user each belongs to, in listing order.
std::map<std::string, std::vector<std::string>> UsersRecords(const std::vector<std::string>& files,
                                                             std::vector<std::string>& roots) {
  std::map<std::string, std::vector<std::string>> byUser;
  for (const std::string& file : files) {
    std::string registeredBy;
    AppConfigFile::GetIniValue(file, AppConfigFile::kOwner, RecordOwner::kKey, registeredBy);
    if (registeredBy.empty() || registeredBy == "0") {
      roots.push_back(file);
    } else {
      byUser[registeredBy].push_back(file);
    }
  }
  return byUser;
}

}  // namespace

std::vector<std::string> PassOrder::InPassOrder(const std::vector<std::string>& files, size_t& roots) {
  std::vector<std::string> ordered;
  const auto byUser = UsersRecords(files, ordered);
  roots = ordered.size();
  for (size_t turn = 0, added = 1; added > 0; ++turn) {
    added = 0;
    for (const auto& [user, records] : byUser) {
      if (turn < records.size()) {
        ordered.push_back(records[turn]);
        ++added;
      }
    }
  }
  return ordered;
}

void PassOrder::Run(const std::vector<std::string>& files, const std::function<void(const std::string&)>& cycle,
                    Clock::duration usersTime, const std::function<Clock::time_point()>& now) {
  size_t roots = 0;
  const std::vector<std::string> ordered = InPassOrder(files, roots);
  for (size_t next = 0; next < roots; ++next) {
    cycle(ordered[next]);
  }
  const Clock::time_point usersBegan = now();
  for (size_t next = roots; next < ordered.size(); ++next) {
    if (now() - usersBegan >= usersTime) {
      CLOG(WARNING) << "users' records took their time of this pass; " << ordered.size() - next
                    << " wait for the next pass";
      return;
    }
    cycle(ordered[next]);
  }
}
