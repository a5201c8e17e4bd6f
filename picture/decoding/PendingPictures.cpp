#include "picture/decoding/PendingPictures.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/log/Log.h"

PendingPictures::PendingPictures(Post post, Run run, Decode decode, DatagramAllowance::Now now)
    : lane_(std::make_shared<Lane>()), run_(std::move(run)), decode_(std::move(decode)), now_(std::move(now)) {
  lane_->post = std::move(post);
}

PendingPictures::~PendingPictures() { Stop(); }

void PendingPictures::RunOnDecodingThread(const std::wstring&, std::function<void()> job) {
  PictureDecoder::Run(std::move(job));
}

void PendingPictures::Refuse(std::vector<Pending>& shows) {
  for (Pending& pending : shows) {
    pending.answer(false);
  }
}

void PendingPictures::Begin(int place, const std::wstring& path, bool datagram, Show show, Answer answer) {
  std::vector<Pending> refused;
  std::vector<std::pair<std::wstring, Decoding>> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      return;
    }
    const auto decoding = decodings_.find(path);
    if (datagram && decoding == decodings_.end()) {
      const Clock::time_point now = now_();
      if (!datagrams_.Allows(now)) {
        uint64_t skipped = 0;
        if (droppedLog_.Admit(skipped)) {
          CLOG(WARNING) << "a datagram's picture dropped: the datagrams' decoding allowance is spent"
                        << (skipped == 0 ? std::string()
                                         : " (" + std::to_string(skipped) + " such lines left out before)");
        }
        return;
      }
      // The least is charged now, so that a burst cannot ask for more decodings than it allows.
      datagrams_.Charge(Clock::duration::zero(), now);
    }
    if (decoding == decodings_.end()) {
      Decoding started;
      started.id = ++lastDecoding_;
      started.datagram = datagram;
      decodings_.emplace(path, std::move(started));
      waiting_.push_back(path);
    } else if (!datagram && !decoding->second.begun) {
      decoding->second.datagram = false;  // the phone's own show does not wait as a datagram's
    }
    auto waiting = pending_.find(place);
    if (waiting != pending_.end()) {
      refused.push_back(std::move(waiting->second));
      waiting->second = {path, std::move(show), std::move(answer)};
      ReleaseUnlessWanted(refused.back().path);
    } else {
      pending_.emplace(place, Pending{path, std::move(show), std::move(answer)});
    }
    due = TakeDue(refused);
  }
  Refuse(refused);
  StartDecodings(std::move(due));
}

std::vector<std::pair<std::wstring, PendingPictures::Decoding>> PendingPictures::TakeDue(
    std::vector<Pending>& dropped) {
  std::vector<std::pair<std::wstring, Decoding>> due;
  auto begin = [&](std::deque<std::wstring>::iterator next) {
    Decoding& decoding = decodings_.at(*next);
    decoding.begun = true;
    decoding.wish = std::make_shared<DecodeWish>();
    ++running_;
    datagramRunning_ = datagramRunning_ || decoding.datagram;
    due.emplace_back(*next, decoding);
    return waiting_.erase(next);
  };
  // The phone's own first, in the order they came.
  for (auto next = waiting_.begin(); next != waiting_.end() && running_ < kDecodingThreads;) {
    next = decodings_.at(*next).datagram ? std::next(next) : begin(next);
  }
  // Then one of the datagrams', once the one before was paid for.
  while (!datagramRunning_ && running_ < kDecodingThreads && !waiting_.empty()) {
    const auto next = waiting_.begin();  // only the datagrams' are left
    if (datagrams_.Allows(now_())) {
      begin(next);
      continue;
    }
    const std::wstring path = *next;
    waiting_.erase(next);
    decodings_.erase(path);
    for (Pending& pending : TakeShows(path)) {
      dropped.push_back(std::move(pending));
    }
    uint64_t skipped = 0;
    if (droppedLog_.Admit(skipped)) {
      CLOG(WARNING) << "a datagram's picture dropped before its decoding: the datagrams' decoding allowance is spent ("
                    << skipped << " such lines left out before)";
    }
  }
  return due;
}

void PendingPictures::StartDecodings(std::vector<std::pair<std::wstring, Decoding>> due) {
  for (auto& [path, decoding] : due) {
    // The clock goes with the job: until the lane's check below the job touches nothing of this.
    run_(path, [this, lane = lane_, decode = decode_, now = now_, path = path, id = decoding.id,
                datagram = decoding.datagram, wish = decoding.wish] {
      const Clock::time_point start = now();
      Photo photo = wish->Wanted() ? decode(path, wish->Descriptor()) : nullptr;
      const Clock::duration took = now() - start;
      std::lock_guard<std::mutex> lock(lane->mutex);
      if (!lane->post) {
        return;
      }
      Ended(datagram, took);
      if (!lane->post([this, path, id, photo] { Finished(path, id, photo); })) {
        Lost(path, id);
      }
    });
  }
}

void PendingPictures::Ended(bool datagram, Clock::duration took) {
  std::vector<Pending> dropped;
  std::vector<std::pair<std::wstring, Decoding>> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    if (datagram) {
      datagramRunning_ = false;
      if (took > kDatagramDecodeLeast) {
        datagrams_.Charge(took - kDatagramDecodeLeast, now_());
      }
    }
    if (!stopped_) {
      due = TakeDue(dropped);
    }
  }
  Refuse(dropped);
  StartDecodings(std::move(due));
}

void PendingPictures::Finished(const std::wstring& path, uint64_t id, Photo photo) {
  std::vector<Pending> served;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      return;
    }
    const auto decoding = decodings_.find(path);
    const bool current = decoding != decodings_.end() && decoding->second.id == id;
    if (current) {
      decodings_.erase(decoding);
    }
    // A decoding given up after it had its photo still gives it to a show of the file that came
    // since, whose own decoding is then given up; without a photo, that show waits for its own.
    if (current || photo != nullptr) {
      served = TakeShows(path);
      ReleaseUnlessWanted(path);
    }
  }
  for (Pending& pending : served) {
    pending.answer(pending.show(photo));
  }
}

void PendingPictures::Lost(const std::wstring& path, uint64_t id) {
  std::vector<Pending> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto decoding = decodings_.find(path);
    if (decoding == decodings_.end() || decoding->second.id != id) {
      return;
    }
    decodings_.erase(decoding);
    dropped = TakeShows(path);
  }
  CLOG(WARNING) << "a decoded picture was not taken by its lane: its shows are answered false";
  Refuse(dropped);
}

std::vector<PendingPictures::Pending> PendingPictures::TakeShows(const std::wstring& path) {
  std::vector<Pending> shows;
  for (auto waiting = pending_.begin(); waiting != pending_.end();) {
    if (waiting->second.path == path) {
      shows.push_back(std::move(waiting->second));
      waiting = pending_.erase(waiting);
    } else {
      ++waiting;
    }
  }
  return shows;
}

void PendingPictures::ReleaseUnlessWanted(const std::wstring& path) {
  for (const auto& waiting : pending_) {
    if (waiting.second.path == path) {
      return;
    }
  }
  const auto decoding = decodings_.find(path);
  if (decoding == decodings_.end()) {
    return;
  }
  if (decoding->second.begun) {
    decoding->second.wish->GiveUp();
  } else {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), path));
  }
  decodings_.erase(decoding);
}

void PendingPictures::SupersedeAll() {
  std::map<int, Pending> superseded;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    superseded.swap(pending_);
    for (auto& decoding : decodings_) {
      if (decoding.second.begun) {
        decoding.second.wish->GiveUp();
      }
    }
    decodings_.clear();
    waiting_.clear();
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
    if (decoding.second.begun) {
      decoding.second.wish->GiveUp();
    }
  }
  decodings_.clear();
  waiting_.clear();
}
