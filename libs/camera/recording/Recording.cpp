#include "libs/camera/recording/Recording.h"

#include "libs/camera/RecordText.h"
#include "libs/camera/recording/RecordPath.h"
#include "platform/log/Log.h"

Recording::Recording(const RecordSettings& settings, uint16_t deviceNumber, const AviWriter::Video& video,
                     std::unique_ptr<CameraBackend::AudioStream> audio,
                     std::shared_ptr<const StreamCallbacks> callbacks)
    : settings_(settings),
      deviceNumber_(deviceNumber),
      video_(video),
      audio_(std::move(audio)),
      callbacks_(std::move(callbacks)) {
  if (audio_) audioFormat_ = {audio_->SampleRate(), audio_->Channels()};
}

std::unique_ptr<Recording> Recording::Start(const RecordSettings& settings, uint16_t deviceNumber,
                                            const AviWriter::Video& video,
                                            std::unique_ptr<CameraBackend::AudioStream> audio,
                                            std::shared_ptr<const StreamCallbacks> callbacks, uint16_t& error) {
  std::unique_ptr<Recording> recording(
      new Recording(settings, deviceNumber, video, std::move(audio), std::move(callbacks)));
  recording->writer_ = recording->OpenFile(false);
  if (!recording->writer_) {
    error = RQTCAM_ERR_RECORD_FILE;
    return nullptr;
  }
  if (recording->audio_) recording->sound_ = std::thread(&Recording::ReadSound, recording.get());
  CLOG(INFO) << "records " << video.width << "x" << video.height << " format " << video.formatCode << " to "
             << recording->writer_->Name() << (recording->audio_ ? " with sound" : "");
  return recording;
}

Recording::~Recording() {
  StopSound();
  std::lock_guard<std::mutex> lock(writerMutex_);
  if (writer_) CLOG(INFO) << "the recording " << writer_->Name() << " ends";
  writer_.reset();
}

std::unique_ptr<AviWriter> Recording::OpenFile(bool next) const {
  const std::string name = RecordPath::FileName(settings_, deviceNumber_);
  if (name.empty()) {
    CLOG(WARNING) << "no folder for the recording: " << RecordText::Read(settings_.path);
    return nullptr;
  }
  return AviWriter::Create(next ? RecordPath::Unused(name) : name, video_, audio_ ? &audioFormat_ : nullptr);
}

void Recording::Write(uint8_t* data, std::size_t length, const FrameInfo& info) {
  callbacks_->Call(data, static_cast<int32_t>(length), &info);
  std::lock_guard<std::mutex> lock(writerMutex_);
  if (writer_) writer_->WriteVideo(data, length);
}

bool Recording::NextFile(uint16_t& error) {
  std::lock_guard<std::mutex> lock(writerMutex_);
  writer_.reset();
  writer_ = OpenFile(true);
  if (!writer_) {
    error = RQTCAM_ERR_NEXT_FILE;
    return false;
  }
  CLOG(INFO) << "the recording goes on in " << writer_->Name();
  return true;
}

void Recording::Discard() {
  StopSound();
  std::lock_guard<std::mutex> lock(writerMutex_);
  if (writer_) AviWriter::Discard(writer_);
}

void Recording::StopSound() {
  if (!sound_.joinable()) return;
  audio_->Stop();
  sound_.join();
}

void Recording::ReadSound() {
  for (;;) {
    const uint8_t* data = nullptr;
    std::size_t length = 0;
    const CameraBackend::Stream::Next next = audio_->Read(data, length);
    if (next == CameraBackend::Stream::Next::Stopped) return;
    if (next == CameraBackend::Stream::Next::Lost) {
      CLOG(WARNING) << "the audio input went away; the recording goes on without sound";
      return;
    }
    std::lock_guard<std::mutex> lock(writerMutex_);
    if (writer_) writer_->WriteAudio(data, length);
  }
}
