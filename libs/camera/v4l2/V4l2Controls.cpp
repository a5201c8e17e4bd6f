#include "libs/camera/v4l2/V4l2Controls.h"

#include <linux/videodev2.h>

namespace {

// By property number: brightness, contrast, hue, saturation, sharpness, gamma, colour enable,
// white balance, backlight compensation, gain.
constexpr V4l2Controls::Mapping kVideo[] = {
    {V4L2_CID_BRIGHTNESS, 0},
    {V4L2_CID_CONTRAST, 0},
    {V4L2_CID_HUE, V4L2_CID_HUE_AUTO},
    {V4L2_CID_SATURATION, 0},
    {V4L2_CID_SHARPNESS, 0},
    {V4L2_CID_GAMMA, 0},
    {0, 0},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE},
    {V4L2_CID_BACKLIGHT_COMPENSATION, 0},
    {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN},
};

// Pan, tilt, roll, zoom, exposure, iris, focus.
constexpr V4l2Controls::Mapping kCamera[] = {
    {V4L2_CID_PAN_ABSOLUTE, 0},
    {V4L2_CID_TILT_ABSOLUTE, 0},
    {0, 0},
    {V4L2_CID_ZOOM_ABSOLUTE, 0},
    {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO},
    {V4L2_CID_IRIS_ABSOLUTE, 0},
    {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO},
};

template <std::size_t N>
V4l2Controls::Mapping Lookup(const V4l2Controls::Mapping (&table)[N], int32_t property) {
  return property >= 0 && static_cast<std::size_t>(property) < N ? table[property] : V4l2Controls::Mapping();
}

}  // namespace

V4l2Controls::Mapping V4l2Controls::For(CameraBackend::PropertyPage page, int32_t property) {
  return page == CameraBackend::PropertyPage::Video ? Lookup(kVideo, property) : Lookup(kCamera, property);
}

int32_t V4l2Controls::AutomaticValue(uint32_t automatic, bool on) {
  // UVC cameras offer manual and aperture-priority exposure, not the fully automatic mode.
  if (automatic == V4L2_CID_EXPOSURE_AUTO) return on ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL;
  return on ? 1 : 0;
}

bool V4l2Controls::IsAutomatic(uint32_t automatic, int32_t value) {
  if (automatic == V4L2_CID_EXPOSURE_AUTO) return value != V4L2_EXPOSURE_MANUAL;
  return value != 0;
}
