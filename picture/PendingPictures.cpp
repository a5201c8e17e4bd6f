#include "picture/PendingPictures.h"

#include <iterator>
#include <string>
#include <utility>

#include "phone/link/packet/DatagramScope.h"
#include "platform/log/Log.h"

PendingPictures::PendingPictures(Post post, Run run, Decode decode)
    : lane_(std::make_shared<Lane>()), run_(std::move(run)), decode_(std::move(decode)) {
  lane_->post = std::move(post);
}

PendingPictures::~PendingPictures() { Stop(); }

void PendingPictures::Begin(int place, const std::wstring& path, Show show, Answer answer) {
  Answer superseded;
  Decoding started;
  const bool datagram = DatagramScope::Active();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      return;
    }
    const bool decoding = decodings_.count(path) != 0;
    if (datagram && !decoding) {
      const Clock::time_point now = Clock::now();
      if (!datagrams_.Allows(now)) {
        uint64_t skipped = 0;
        if (droppedLog_.Admit(skipped)) {
          CLOG(WARNING) << "a datagram's picture dropped: the datagrams' decoding allowance is spent"
                        << (skipped == 0 ? std::string()
                                         : " (" + std::to_string(skipped) + " such lines left out before)");
        }
        return;
      }
      // The least is charged now, so that a burst cannot start more decodings than it allows.
      datagrams_.Charge(Clock::duration::zero(), now);
    }
    auto waiting = pending_.find(place);
    if (waiting != pending_.end()) {
      superseded = std::move(waiting->second.answer);
      const std::wstring before = std::move(waiting->second.path);
      waiting->second = {path, std::move(show), std::move(answer)};
      ReleaseUnlessWanted(before);
    } else {
      pending_.emplace(place, Pending{path, std::move(show), std::move(answer)});
    }
    if (!decoding) {
      started = {++lastDecoding_, std::make_shared<std::atomic<bool>>(true)};
      decodings_.emplace(path, started);
    }
  }
  if (superseded) {
    superseded(false);
  }
  if (started.wanted) {
    StartDecoding(path, started, datagram);
  }
}

void PendingPictures::StartDecoding(const std::wstring& path, const Decoding& decoding, bool datagram) {
  run_([this, lane = lane_, decode = decode_, path, id = decoding.id, wanted = decoding.wanted, datagram] {
    if (!wanted->load()) {
      return;
    }
    const Clock::time_point start = Clock::now();
    Photo photo = decode(path);
    const Clock::duration took = Clock::now() - start;
    std::lock_guard<std::mutex> lock(lane->mutex);
    if (!lane->post) {
      return;
    }
    if (!lane->post([this, path, id, photo, took, datagram] { Finished(path, id, photo, took, datagram); })) {
      Lost(path, id);
    }
  });
}

void PendingPictures::Finished(const std::wstring& path, uint64_t id, Photo photo, Clock::duration took,
                               bool datagram) {
  std::vector<Pending> served;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      return;
    }
    if (datagram && took > kDatagramDecodeLeast) {
      datagrams_.Charge(took - kDatagramDecodeLeast, Clock::now());
    }
    const auto decoding = decodings_.find(path);
    if (decoding != decodings_.end() && decoding->second.id == id) {
      decodings_.erase(decoding);
    }
    // A decoding given up while it ran still gives the file's photo to a show of it that came since.
    for (auto waiting = pending_.begin(); waiting != pending_.end();) {
      if (waiting->second.path == path) {
        served.push_back(std::move(waiting->second));
        waiting = pending_.erase(waiting);
      } else {
        ++waiting;
      }
    }
  }
  for (Pending& pending : served) {
    pending.answer(pending.show(photo));
  }
}

void PendingPictures::Lost(const std::wstring& path, uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto decoding = decodings_.find(path);
  if (decoding == decodings_.end() || decoding->second.id != id) {
    return;
  }
  decodings_.erase(decoding);
  for (auto waiting = pending_.begin(); waiting != pending_.end();) {
    waiting = waiting->second.path == path ? pending_.erase(waiting) : std::next(waiting);
  }
  CLOG(WARNING) << "a decoded picture was not taken by its lane: its shows are dropped";
}

void PendingPictures::ReleaseUnlessWanted(const std::wstring& path) {
  for (const auto& waiting : pending_) {
    if (waiting.second.path == path) {
      return;
    }
  }
  const auto decoding = decodings_.find(path);
  if (decoding != decodings_.end()) {
    decoding->second.wanted->store(false);
    decodings_.erase(decoding);
  }
}

void PendingPictures::SupersedeAll() {
  std::map<int, Pending> superseded;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    superseded.swap(pending_);
    for (auto& decoding : decodings_) {
      decoding.second.wanted->store(false);
    }
    decodings_.clear();
  }
  for (auto& waiting : superseded) {
    waiting.second.answer(false);
  }
}

void PendingPictures::Stop() {
  {
    std::lock_guard<std::mutex> lock(lane_->mutex);
    lane_->post = nullptr;
  }
  std::map<int, Pending> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  dropped.swap(pending_);
  for (auto& decoding : decodings_) {
    decoding.second.wanted->store(false);
  }
  decodings_.clear();
}
