#include "picture/decoding/PictureDecoder.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "picture/decoding/PictureDecodePool.h"
#include "picture/decoding/PictureReader.h"
#include "picture/image/BitmapUtils.h"

namespace {

// The decoding threads, taking the work in the order it came. Made on first use and never
// destroyed: work may be posted until the program's end.
class DecodeThreads {
 public:
  DecodeThreads() {
    for (int i = 0; i < PictureDecoder::kDecodingThreads; ++i) {
      threads_.emplace_back([this] { Run(); });
    }
  }

  void Post(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) {
        return;
      }
      queue_.push_back(std::move(work));
    }
    changed_.notify_one();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) {
        return;
      }
      stopped_ = true;
      queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
        if (stopped_) {
          return;
        }
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

DecodeThreads& DecodingThreads() {
  static auto* threads = new DecodeThreads();
  return *threads;
}

}  // namespace

PictureDecoder::Photo PictureDecoder::Decode(const std::wstring& path, int giveUp) {
  QImage photo = PictureReader::Read(path, PictureFit::Kind::kPhoto, giveUp);
  if (photo.isNull()) {
    return nullptr;
  }
  BitmapUtils::RotateBitmap(photo, BitmapUtils::GetImageRotationAngle(path));
  return std::make_shared<const QImage>(std::move(photo));
}

void PictureDecoder::DecodeLater(QObject* receiver, const std::wstring& path, std::function<void(Photo)> done) {
  auto photo = std::make_shared<Photo>();
  RunLater(
      receiver, [photo, path] { *photo = Decode(path); },
      [photo, done = std::move(done)] { done(*photo); });
}

void PictureDecoder::RunLater(QObject* receiver, std::function<void()> work, std::function<void()> done) {
  // Made and read on the GUI thread only.
  QPointer<QObject> target(receiver);
  Run([target, work = std::move(work), done = std::move(done)] {
    work();
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || done == nullptr) {
      return;
    }
    QMetaObject::invokeMethod(
        application,
        [target, done] {
          if (target) {
            done();
          }
        },
        Qt::QueuedConnection);
  });
}

void PictureDecoder::Run(std::function<void()> work) { DecodingThreads().Post(std::move(work)); }

void PictureDecoder::Stop() {
  // The helpers first: a thread waiting for one then comes back at once.
  PictureDecodePool::Shared().Stop();
  DecodingThreads().Stop();
}
