#pragma once

#include <map>
#include <memory>
#include <mutex>

// Handles of one kind of library object. A handle's setup is replaced whole by its init call and
// read as a shared copy, so a call that renders never holds the lock and never sees a half-made
// setup; everything is freed with the table when the library is unloaded.
template <typename Setup>
class HandleTable {
 public:
  int Create() {
    std::lock_guard<std::mutex> lock(mutex_);
    const int handle = next_++;
    setups_[handle] = nullptr;
    return handle;
  }

  // False for a handle this table never gave out.
  bool Set(int handle, std::shared_ptr<const Setup> setup) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = setups_.find(handle);
    if (it == setups_.end()) return false;
    it->second = std::move(setup);
    return true;
  }

  // Null for an unknown handle or one not initialised yet.
  std::shared_ptr<const Setup> Get(int handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = setups_.find(handle);
    return it == setups_.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<const Setup>> setups_;
  int next_ = 0;
};
