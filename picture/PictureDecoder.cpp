#include "picture/PictureDecoder.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "picture/PictureReader.h"
#include "picture/image/BitmapUtils.h"

namespace {

// One thread, taking the work in the order it came. Made on first use and never destroyed, like
// the program's other process-wide workers.
class DecodeThread {
 public:
  DecodeThread() : thread_([this] { Run(); }) { thread_.detach(); }

  void Post(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(work));
    }
    changed_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty(); });
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::thread thread_;
};

DecodeThread& DecodingThread() {
  static DecodeThread* thread = new DecodeThread();
  return *thread;
}

}  // namespace

PictureDecoder::Photo PictureDecoder::Decode(const std::wstring& path) {
  QImage photo = PictureReader::Read(path);
  if (photo.isNull()) {
    return nullptr;
  }
  photo = PictureReader::Paintable(std::move(photo));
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
  DecodingThread().Post([target, work = std::move(work), done = std::move(done)] {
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
