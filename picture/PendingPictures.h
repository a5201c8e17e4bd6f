#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "phone/link/dispatch/DatagramAllowance.h"
#include "picture/PictureDecoder.h"
#include "platform/log/LogRateLimit.h"

// The phone's shows of a picture whose decoding has not ended, at most one at each place (a cell
// of a window, the history window's page): the command that asks for a show starts the decoding
// and returns, and the show is carried out on the feature's lane once the photo is there, so that
// no command of the phone waits behind a decode. A file being decoded for one show is not decoded
// again for another. A later show at the same place, or the end of every show at once (a new
// window), supersedes the one waiting: it is answered false at once, and what its decoding gives
// is dropped (a decoding nobody wants any more is not begun when it still waits for a thread).
// Shows that came in datagrams start decodings only within an allowance of decoding time of their
// own, as their commands run within the lane's: anyone may write the phone's address on a
// datagram. Begin and SupersedeAll on the lane (any thread in tests); the decodings end on the
// decoding threads and are handed to the lane. The owner stops its lane, then this, before what
// the shows use goes.
class PendingPictures {
 public:
  using Photo = PictureDecoder::Photo;
  // Hands `work` to the lane; false when it takes no more.
  using Post = std::function<bool(std::function<void()> work)>;
  // Runs `job` on a decoding thread.
  using Run = std::function<void(std::function<void()> job)>;
  // The photo of `path`, decoded on the calling thread; null when it cannot be shown.
  using Decode = std::function<Photo(const std::wstring& path)>;
  // Carries the show out with its photo (null: the file cannot be shown); whether it shows.
  using Show = std::function<bool(Photo photo)>;
  using Answer = std::function<void(bool shown)>;

  // Decoding time a second for the shows of datagrams, each decoding charged at least the least.
  static constexpr std::chrono::milliseconds kDatagramDecodeTime{200};
  static constexpr std::chrono::milliseconds kDatagramDecodeLeast{10};

  // By default on PictureDecoder's threads.
  explicit PendingPictures(Post post, Run run = PictureDecoder::Run, Decode decode = PictureDecoder::Decode);
  ~PendingPictures();
  PendingPictures(const PendingPictures&) = delete;
  PendingPictures& operator=(const PendingPictures&) = delete;

  // A show of `path` at `place`: `show` runs on the lane once the photo is decoded, then `answer`
  // gets what it returned. The show that waited at `place` is answered false first. A show of a
  // datagram that would start a decoding past the allowance is dropped (a log line a second).
  void Begin(int place, const std::wstring& path, Show show, Answer answer);
  // Every show that waits is answered false, and none of them is carried out.
  void SupersedeAll();
  // From now on nothing is shown or answered, and decodings not begun are not begun.
  void Stop();

 private:
  using Clock = DatagramAllowance::Clock;
  struct Pending {
    std::wstring path;
    Show show;
    Answer answer;
  };
  struct Decoding {
    uint64_t id = 0;
    std::shared_ptr<std::atomic<bool>> wanted;
  };
  // Where the decodings' ends go: the lane, until Stop.
  struct Lane {
    std::mutex mutex;
    Post post;
  };

  // On the lane: the decoding `id` of `path` ended with `photo` after `took`.
  void Finished(const std::wstring& path, uint64_t id, Photo photo, Clock::duration took, bool datagram);
  // The decoding `id` of `path` will not be finished: the shows that wait for it are dropped.
  void Lost(const std::wstring& path, uint64_t id);
  // Under the lock: gives up the decoding of `path` unless a show waits for it.
  void ReleaseUnlessWanted(const std::wstring& path);
  void StartDecoding(const std::wstring& path, const Decoding& decoding, bool datagram);

  const std::shared_ptr<Lane> lane_;
  const Run run_;
  const Decode decode_;
  std::mutex mutex_;
  std::map<int, Pending> pending_;
  std::map<std::wstring, Decoding> decodings_;
  uint64_t lastDecoding_ = 0;
  bool stopped_ = false;
  DatagramAllowance datagrams_{kDatagramDecodeTime, kDatagramDecodeLeast};
  platform::LogRateLimit droppedLog_{1, std::chrono::seconds(1)};
};
