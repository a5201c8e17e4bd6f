#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "phone/link/dispatch/DatagramAllowance.h"
#include "picture/decoding/DecodeWish.h"
#include "picture/decoding/PictureDecoder.h"
#include "platform/log/LogRateLimit.h"

// The phone's shows of a picture whose decoding has not ended, at most one at each place (a cell
// of a window, the history window's page): the command that asks for a show starts the decoding
// and returns, and the show is carried out on the feature's lane once the photo is there, so that
// no command of the phone waits behind a decode. A file being decoded for one show is not decoded
// again for another. A later show at the same place, or the end of every show at once (a new
// window), supersedes the one waiting: it is answered false at once, and a decoding nobody wants
// any more is dropped before it begins, or its helper killed while it runs.
// At most kDecodingThreads decodings run at once; the others wait here in the order they came, the
// phone's own (those of its connection) ahead of those of datagrams, on which anyone may write the
// phone's address. Datagrams' decodings keep within an allowance of decoding time of their own,
// each charged its least when asked and what it took once done, and only one of them runs at a
// time, so the next begins only after the one before was paid for. A show dropped on the way is
// answered false. Begin and SupersedeAll on the lane (any thread in tests); the
// decodings end on the decoding threads and are handed to the lane. The owner stops its lane,
// then this, before what the shows use goes.
class PendingPictures {
 public:
  using Photo = PictureDecoder::Photo;
  // Hands `work` to the lane; false when it takes no more.
  using Post = std::function<bool(std::function<void()> work)>;
  // Runs `job`, the decoding of `path`, on a decoding thread.
  using Run = std::function<void(const std::wstring& path, std::function<void()> job)>;
  // The photo of `path`, decoded on the calling thread; null when it cannot be shown, or once
  // `giveUp` is readable.
  using Decode = std::function<Photo(const std::wstring& path, int giveUp)>;
  // Carries the show out with its photo (null: the file cannot be shown); whether it shows.
  using Show = std::function<bool(Photo photo)>;
  using Answer = std::function<void(bool shown)>;

  // Decoding time a second for the shows of datagrams, each decoding charged at least the least.
  static constexpr std::chrono::milliseconds kDatagramDecodeTime{200};
  static constexpr std::chrono::milliseconds kDatagramDecodeLeast{10};
  static constexpr int kDecodingThreads = PictureDecoder::kDecodingThreads;

  // On PictureDecoder's threads.
  static void RunOnDecodingThread(const std::wstring& path, std::function<void()> job);

  // By default on PictureDecoder's threads; the datagrams' allowance and their decodings' times go
  // by `now`.
  explicit PendingPictures(Post post, Run run = RunOnDecodingThread, Decode decode = PictureDecoder::Decode,
                           DatagramAllowance::Now now = DatagramAllowance::Clock::now);
  ~PendingPictures();
  PendingPictures(const PendingPictures&) = delete;
  PendingPictures& operator=(const PendingPictures&) = delete;

  // A show of `path` at `place`: `show` runs on the lane once the photo is decoded, then `answer`
  // gets what it returned. The show that waited at `place` is answered false first. `datagram`:
  // the command that asks for it came as a datagram, on which anyone may write the phone's address;
  // such a show that would start a decoding past the allowance is dropped (a log line a second).
  void Begin(int place, const std::wstring& path, bool datagram, Show show, Answer answer);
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
    // Asked for by datagrams alone.
    bool datagram = false;
    bool begun = false;
    std::shared_ptr<DecodeWish> wish;
  };
  // Where the decodings' ends go: the lane, until Stop.
  struct Lane {
    std::mutex mutex;
    Post post;
  };

  // On the decoding thread, under the lane's lock while it takes work: a decoding (of datagrams
  // alone when `datagram`) ended after `took`; the next decodings that wait begin.
  void Ended(bool datagram, Clock::duration took);
  // On the lane: the decoding `id` of `path` ended with `photo`.
  void Finished(const std::wstring& path, uint64_t id, Photo photo);
  // The decoding `id` of `path` will not be finished: the shows that wait for it are answered false.
  void Lost(const std::wstring& path, uint64_t id);
  // Under the lock: gives up the decoding of `path` unless a show waits for it.
  void ReleaseUnlessWanted(const std::wstring& path);
  // Under the lock: the decodings that may begin now, marked begun; the shows of datagram decodings
  // the allowance no longer covers are added to `dropped`.
  std::vector<std::pair<std::wstring, Decoding>> TakeDue(std::vector<Pending>& dropped);
  // Answers every one of `shows` false; outside the lock.
  static void Refuse(std::vector<Pending>& shows);
  // Under the lock: takes the shows that wait for `path` out.
  std::vector<Pending> TakeShows(const std::wstring& path);
  void StartDecodings(std::vector<std::pair<std::wstring, Decoding>> due);

  const std::shared_ptr<Lane> lane_;
  const Run run_;
  const Decode decode_;
  const DatagramAllowance::Now now_;
  std::mutex mutex_;
  std::map<int, Pending> pending_;
  // Every decoding a show waits for, begun or not; those not begun in `waiting_` too, in order.
  std::map<std::wstring, Decoding> decodings_;
  std::deque<std::wstring> waiting_;
  int running_ = 0;
  bool datagramRunning_ = false;
  uint64_t lastDecoding_ = 0;
  bool stopped_ = false;
  DatagramAllowance datagrams_{kDatagramDecodeTime, kDatagramDecodeLeast};
  platform::LogRateLimit droppedLog_{1, std::chrono::seconds(1)};
};
