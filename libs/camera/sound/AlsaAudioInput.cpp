#include "libs/camera/sound/AlsaAudioInput.h"

#include <chrono>
#include <mutex>
#include <thread>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include "platform/log/Log.h"

namespace {

const AVInputFormat* AlsaFormat() {
  static std::once_flag registered;
  std::call_once(registered, [] { avdevice_register_all(); });
  return av_find_input_format("alsa");
}

}  // namespace

std::vector<std::string> AlsaAudioInput::Names() {
  std::vector<std::string> names;
  const AVInputFormat* alsa = AlsaFormat();
  AVDeviceInfoList* list = nullptr;
  if (alsa == nullptr || avdevice_list_input_sources(alsa, nullptr, nullptr, &list) < 0) {
    CLOG(INFO) << "no ALSA capture devices to list";
    avdevice_free_list_devices(&list);
    return names;
  }
  for (int i = 0; i < list->nb_devices; ++i) names.emplace_back(list->devices[i]->device_name);
  avdevice_free_list_devices(&list);
  return names;
}

std::unique_ptr<AlsaAudioInput> AlsaAudioInput::Open(const std::string& name) {
  const AVInputFormat* alsa = AlsaFormat();
  if (alsa == nullptr) return nullptr;
  std::unique_ptr<AlsaAudioInput> input(new AlsaAudioInput());
  input->context_ = avformat_alloc_context();
  input->packet_ = av_packet_alloc();
  if (input->context_ == nullptr || input->packet_ == nullptr) return nullptr;
  // Reads return at once, so that Stop is seen between them.
  input->context_->flags |= AVFMT_FLAG_NONBLOCK;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "sample_rate", "44100", 0);
  av_dict_set(&options, "channels", "1", 0);
  const int result = avformat_open_input(&input->context_, name.c_str(), alsa, &options);
  av_dict_free(&options);
  if (result < 0 || input->context_->nb_streams < 1) {
    CLOG(WARNING) << "the audio input " << name << " cannot be opened";
    return nullptr;
  }
  const AVCodecParameters* parameters = input->context_->streams[0]->codecpar;
  if (parameters->codec_id != AV_CODEC_ID_PCM_S16LE) {
    CLOG(WARNING) << "the audio input " << name << " gives no 16-bit samples";
    return nullptr;
  }
  input->sampleRate_ = parameters->sample_rate;
  input->channels_ = parameters->ch_layout.nb_channels;
  CLOG(INFO) << "records sound from " << name << " at " << input->sampleRate_ << " Hz, " << input->channels_
             << " channels";
  return input;
}

AlsaAudioInput::~AlsaAudioInput() {
  av_packet_free(&packet_);
  avformat_close_input(&context_);
}

CameraBackend::Stream::Next AlsaAudioInput::Read(const uint8_t*& data, std::size_t& length) {
  av_packet_unref(packet_);
  for (;;) {
    if (stop_) return Next::Stopped;
    const int result = av_read_frame(context_, packet_);
    if (result == AVERROR(EAGAIN)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (result < 0) {
      CLOG(WARNING) << "the audio input stopped giving sound";
      return Next::Lost;
    }
    data = packet_->data;
    length = static_cast<std::size_t>(packet_->size);
    return Next::Sample;
  }
}

void AlsaAudioInput::Stop() { stop_ = true; }
