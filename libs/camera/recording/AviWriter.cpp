#include "libs/camera/recording/AviWriter.h"

#include <sys/stat.h>

#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "platform/log/Log.h"

namespace {

constexpr int kVideoStream = 0;
constexpr int kAudioStream = 1;
constexpr int64_t kHundredNanosPerSecond = 10000000;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void DescribeVideo(const AviWriter::Video& video, AVCodecParameters& parameters) {
  parameters.codec_type = AVMEDIA_TYPE_VIDEO;
  parameters.width = static_cast<int>(video.width);
  parameters.height = static_cast<int>(video.height);
  if (video.formatCode == 1) {
    parameters.codec_id = AV_CODEC_ID_MJPEG;
    parameters.codec_tag = MKTAG('M', 'J', 'P', 'G');
    parameters.bits_per_coded_sample = 24;
  } else if (video.formatCode == 2) {
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.format = AV_PIX_FMT_YUYV422;
    parameters.codec_tag = MKTAG('Y', 'U', 'Y', '2');
    parameters.bits_per_coded_sample = 16;
  } else {
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.format = AV_PIX_FMT_BGR24;
    parameters.bits_per_coded_sample = 24;
  }
}

void DescribeAudio(const AviWriter::Audio& audio, AVCodecParameters& parameters) {
  parameters.codec_type = AVMEDIA_TYPE_AUDIO;
  parameters.codec_id = AV_CODEC_ID_PCM_S16LE;
  parameters.sample_rate = audio.sampleRate;
  av_channel_layout_default(&parameters.ch_layout, audio.channels);
  parameters.bits_per_coded_sample = 16;
  parameters.block_align = 2 * audio.channels;
  parameters.bit_rate = static_cast<int64_t>(audio.sampleRate) * audio.channels * 16;
}

}  // namespace

AviWriter::AviWriter(std::string name) : name_(std::move(name)) {}

std::unique_ptr<AviWriter> AviWriter::Create(const std::string& name, const Video& video, const Audio* audio) {
  struct stat before {};
  const bool existed = ::lstat(name.c_str(), &before) == 0;
  std::unique_ptr<AviWriter> writer(new AviWriter(name));
  writer->replaced_ = existed;
  if (writer->Open(video, audio)) return writer;
  Discard(writer);
  return nullptr;
}

void AviWriter::Discard(std::unique_ptr<AviWriter>& writer) {
  const std::string name = writer->name_;
  const bool replaced = writer->replaced_;
  writer.reset();
  // Only a file this start made goes again: an existing file of that name is not ours to delete.
  if (!replaced && std::remove(name.c_str()) == 0) CLOG(INFO) << "the failed recording's file is removed: " << name;
}

bool AviWriter::Open(const Video& video, const Audio* audio) {
  int result = avformat_alloc_output_context2(&context_, nullptr, "avi", name_.c_str());
  packet_ = av_packet_alloc();
  if (result < 0 || packet_ == nullptr) {
    CLOG(WARNING) << "no AVI muxer: " << AvError(result);
    return false;
  }
  AVStream* videoStream = avformat_new_stream(context_, nullptr);
  if (videoStream == nullptr) return false;
  DescribeVideo(video, *videoStream->codecpar);
  const int64_t interval = video.frameInterval > 0 ? video.frameInterval : kHundredNanosPerSecond / 10;
  av_reduce(&videoStream->time_base.num, &videoStream->time_base.den, interval, kHundredNanosPerSecond, INT32_MAX);
  videoStream->avg_frame_rate = av_inv_q(videoStream->time_base);
  if (audio != nullptr) {
    AVStream* audioStream = avformat_new_stream(context_, nullptr);
    if (audioStream == nullptr) return false;
    DescribeAudio(*audio, *audioStream->codecpar);
    audioStream->time_base = {1, audio->sampleRate};
    audioFrameBytes_ = 2 * audio->channels;
  }
  result = avio_open(&context_->pb, name_.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    CLOG(WARNING) << "the recording " << name_ << " cannot be created: " << AvError(result);
    return false;
  }
  AVDictionary* options = nullptr;
  // The samples keep the bitmap's own row order, so the file says its rows run bottom-up.
  if (video.formatCode == 0) av_dict_set(&options, "flipped_raw_rgb", "1", 0);
  result = avformat_write_header(context_, &options);
  av_dict_free(&options);
  if (result < 0) {
    CLOG(WARNING) << "the recording's header cannot be written to " << name_ << ": " << AvError(result);
    return false;
  }
  headerWritten_ = true;
  avio_flush(context_->pb);
  if (context_->pb->error < 0) {
    CLOG(WARNING) << "the recording " << name_ << " cannot be written: " << AvError(context_->pb->error);
    return false;
  }
  start_ = std::chrono::steady_clock::now();
  return true;
}

AviWriter::~AviWriter() {
  if (headerWritten_) {
    const int result = av_write_trailer(context_);
    if (result < 0) CLOG(WARNING) << "the recording " << name_ << " did not end cleanly: " << AvError(result);
  }
  if (context_ != nullptr) {
    avio_closep(&context_->pb);
    avformat_free_context(context_);
  }
  av_packet_free(&packet_);
}

bool AviWriter::WriteVideo(const uint8_t* data, std::size_t length) {
  const AVRational microseconds{1, 1000000};
  const int64_t elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  int64_t pts = av_rescale_q(elapsed, microseconds, context_->streams[kVideoStream]->time_base);
  if (pts <= lastVideoPts_) pts = lastVideoPts_ + 1;
  lastVideoPts_ = pts;
  return Write(kVideoStream, data, length, pts, 1);
}

bool AviWriter::WriteAudio(const uint8_t* data, std::size_t length) {
  if (audioFrameBytes_ == 0) return false;
  const int64_t samples = static_cast<int64_t>(length / static_cast<std::size_t>(audioFrameBytes_));
  if (samples == 0) return true;
  const AVRational sampleTime{1, context_->streams[kAudioStream]->codecpar->sample_rate};
  const AVRational timeBase = context_->streams[kAudioStream]->time_base;
  const int64_t pts = av_rescale_q(audioSamples_, sampleTime, timeBase);
  audioSamples_ += samples;
  return Write(kAudioStream, data, static_cast<std::size_t>(samples * audioFrameBytes_), pts,
               av_rescale_q(samples, sampleTime, timeBase));
}

bool AviWriter::Write(int streamIndex, const uint8_t* data, std::size_t length, int64_t pts, int64_t duration) {
  if (length > INT32_MAX) return false;
  // Written at once, not held for interleaving: both streams come in real time, and a sound input
  // that falls silent must not make the muxer hold back seconds of video.
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(length);
  packet_->stream_index = streamIndex;
  packet_->pts = pts;
  packet_->dts = pts;
  packet_->duration = duration;
  packet_->flags = streamIndex == kVideoStream ? AV_PKT_FLAG_KEY : 0;
  const int result = av_write_frame(context_, packet_);
  uint64_t skipped = 0;
  if (result < 0 && writeLog_.Admit(skipped)) {
    CLOG(WARNING) << "the recording " << name_ << " lost a sample: " << AvError(result) << " (" << skipped
                  << " more before)";
  }
  return result >= 0;
}
