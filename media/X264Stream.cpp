#include "media/X264Stream.h"

#include "platform/log/Log.h"

X264Stream::X264Stream() = default;

X264Stream::~X264Stream() { Close(); }

bool X264Stream::Open(const Rates& rates) {
  Close();
  if (x264_param_default_preset(&param_, "veryfast", "zerolatency") < 0) {
    CLOG(ERROR) << "x264 refused the preset";
    return false;
  }
  param_.i_log_level = X264_LOG_WARNING;  // its statistics at every closing are not for the log
  param_.i_width = kWidth;
  param_.i_height = kHeight;
  param_.i_csp = X264_CSP_I420;
  param_.i_threads = 1;
  param_.i_fps_num = kFrameRate;
  param_.i_fps_den = 1;
  param_.b_vfr_input = 0;
  param_.rc.i_rc_method = X264_RC_ABR;
  param_.rc.i_bitrate = rates.target;
  param_.rc.i_vbv_max_bitrate = rates.vbvMax;
  param_.rc.i_vbv_buffer_size = rates.vbvBuffer;
  param_.b_repeat_headers = 1;
  param_.b_annexb = 1;
  if (x264_param_apply_profile(&param_, "main") < 0) {
    CLOG(ERROR) << "x264 refused the main profile";
    return false;
  }
  return Reopen(rates.target, rates.vbvMax);
}

bool X264Stream::Reopen(int target, int vbvMax) {
  if (encoder_ != nullptr) {
    x264_encoder_close(encoder_);
    encoder_ = nullptr;
  }
  param_.rc.i_bitrate = target;
  param_.rc.i_vbv_max_bitrate = vbvMax;
  encoder_ = x264_encoder_open(&param_);
  if (encoder_ == nullptr) {
    CLOG(ERROR) << "x264 cannot be opened";
    Close();
    return false;
  }
  pts_ = 0;
  ++openings_;
  CLOG(INFO) << "x264 opened: target " << param_.rc.i_bitrate << ", maximum " << param_.rc.i_vbv_max_bitrate
             << ", buffer " << param_.rc.i_vbv_buffer_size << " kbit/s";
  return true;
}

void X264Stream::Close() {
  if (encoder_ != nullptr) {
    x264_encoder_close(encoder_);
    encoder_ = nullptr;
  }
}

X264Stream::Rates X264Stream::CurrentRates() const {
  return {param_.rc.i_bitrate, param_.rc.i_vbv_max_bitrate, param_.rc.i_vbv_buffer_size};
}

int X264Stream::Encode(const x264_image_t& image, bool keyFrame, const std::function<bool(const uint8_t*, int)>& sink) {
  if (encoder_ == nullptr) {
    return -1;
  }
  x264_picture_t input;
  x264_picture_init(&input);
  input.img = image;
  // ABR needs rising time stamps.
  input.i_pts = pts_++;
  input.i_type = keyFrame ? X264_TYPE_IDR : X264_TYPE_AUTO;
  x264_nal_t* nals = nullptr;
  int count = 0;
  x264_picture_t output;
  const int size = x264_encoder_encode(encoder_, &nals, &count, &input, &output);
  if (size < 0) {
    CLOG(ERROR) << "x264 encoding failed";
    return -1;
  }
  for (int i = 0; size > 0 && i < count; ++i) {
    if (!sink(nals[i].p_payload, nals[i].i_payload)) {
      break;
    }
  }
  return size > 0 ? count : 0;
}
