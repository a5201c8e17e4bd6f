#include <gtest/gtest.h>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/ChipIdentity.h"
#include "libs/camera/devices/UsbInterfaceList.h"
#include "libs/camera/tests/ScriptedUvcCamera.h"
#include "libs/camera/v4l2/V4l2Backend.h"
#include "tests/support/TestRoot.h"

namespace {

const std::string kCard = "讲台摄像头 HD";
const std::string kInterfacePath =
    "\\\\?\\USB#VID_1B3F&PID_2247&MI_00#1-1_1.0#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";

class V4l2BackendTest : public ::testing::Test {
 protected:
  V4l2BackendTest() : camera_(corvane::test::CaseFolder() + "/sys", kCard), backend_(camera_, camera_.Root()) {}

  // The UVC queries since the last clear: (unit, selector, query).
  std::vector<std::vector<uint32_t>> UvcQueries() const {
    std::vector<std::vector<uint32_t>> queries;
    for (const auto& call : camera_.Calls()) {
      if (call.request == UVCIOC_CTRL_QUERY) queries.push_back({call.a, call.b, call.c});
    }
    return queries;
  }

  ScriptedUvcCamera camera_;
  V4l2Backend backend_;
};

TEST_F(V4l2BackendTest, ListsCaptureNodesWithTheirCardAndInterfacePath) {
  const auto inputs = backend_.VideoInputs();
  ASSERT_EQ(inputs.size(), 1u) << "the metadata node is no video input";
  EXPECT_EQ(inputs[0].device, "video0");
  EXPECT_EQ(inputs[0].friendlyName, kCard);
  EXPECT_EQ(inputs[0].path, kInterfacePath);
  EXPECT_EQ(camera_.OpenDescriptors(), 0) << "every node opened is closed";
}

TEST_F(V4l2BackendTest, FindsTheVendorUnitByGuidAmongSeveral) {
  EXPECT_EQ(backend_.ExtensionNodes("video0"),
            (std::vector<uint32_t>{ScriptedUvcCamera::kOtherUnitId, ScriptedUvcCamera::kVendorUnitId}));
  uint8_t version[64] = {};
  EXPECT_FALSE(backend_.XuGet("video0", ChipIdentity::kVendorUnit, ScriptedUvcCamera::kOtherUnitId, 17, version,
                              sizeof version, CameraBackend::XuRequest::Current));
  EXPECT_TRUE(UvcQueries().empty()) << "a unit with another GUID is never asked";

  ASSERT_TRUE(backend_.XuGet("video0", ChipIdentity::kVendorUnit, ScriptedUvcCamera::kVendorUnitId, 17, version,
                             sizeof version, CameraBackend::XuRequest::Current));
  EXPECT_EQ(UvcQueries(), (std::vector<std::vector<uint32_t>>{{4, 17, UVC_GET_LEN}, {4, 17, UVC_GET_CUR}}))
      << "the length first, then the value at that length";
  EXPECT_EQ(version[0], 0x05);
  EXPECT_EQ(version[1], 0x03);
  EXPECT_EQ(version[2], 0) << "the rest of a longer buffer is zero";
}

TEST_F(V4l2BackendTest, SetsArePaddedToTheControlLengthAndLongerOnesRefused) {
  const uint8_t block[32] = {0xAB};
  EXPECT_TRUE(backend_.XuSet("video0", ChipIdentity::kVendorUnit, 4, 27, block, sizeof block));
  uint8_t tooLong[41] = {};
  EXPECT_FALSE(backend_.XuSet("video0", ChipIdentity::kVendorUnit, 4, 27, tooLong, sizeof tooLong));
  EXPECT_FALSE(backend_.XuSet("../video0", ChipIdentity::kVendorUnit, 4, 27, block, sizeof block))
      << "a key that is no node name opens nothing";
}

TEST_F(V4l2BackendTest, ListsTheVideoInterfaceWithItsHardwareId) {
  const auto interfaces = backend_.UsbInterfaces(UsbInterfaceList::kVideoClass);
  ASSERT_EQ(interfaces.size(), 1u);
  EXPECT_EQ(interfaces[0].path, kInterfacePath) << "the same path text as the video input";
  EXPECT_EQ(interfaces[0].hardwareId, "USB\\VID_1B3F&PID_2247&REV_0100");
  EXPECT_EQ(interfaces[0].friendlyName, kCard);
  EXPECT_EQ(interfaces[0].flags, 1u);
  EXPECT_TRUE(backend_.UsbInterfaces("{A5DCBF10-6530-11D2-901F-00C04FB951ED}").empty());
}

TEST_F(V4l2BackendTest, PropertiesWithoutAControlFailTheirRange) {
  CameraBackend::PropertyRange range;
  EXPECT_EQ(backend_.GetPropertyRange("video0", CameraBackend::PropertyPage::Video, 4, range),
            CameraBackend::PropertyResult::Done);
  EXPECT_EQ(range.maximum, 7);
  EXPECT_EQ(range.flags, 2) << "sharpness has no automatic mode";
  for (const int property : {0, 6, 14, -1}) {
    EXPECT_EQ(backend_.GetPropertyRange("video0", CameraBackend::PropertyPage::Video, property, range),
              CameraBackend::PropertyResult::Failed)
        << property;
  }
  EXPECT_EQ(backend_.GetPropertyRange("video0", CameraBackend::PropertyPage::Camera, 2, range),
            CameraBackend::PropertyResult::Failed)
      << "roll has no control";
}

TEST_F(V4l2BackendTest, ListsTheFormatsAGrabberTakesWithTheirFrameIntervals) {
  const auto formats = backend_.Formats("video0");
  ASSERT_EQ(formats.size(), 3u) << "H.264 is left out";
  const struct {
    uint32_t width, height;
    uint16_t bitCount, formatCode;
    std::vector<int64_t> intervals;
  } expected[] = {
      {2592, 1944, 24, 1, {1000000, 2000000}}, {1920, 1080, 24, 1, {333333}}, {640, 480, 16, 2, {333333}}};
  for (std::size_t i = 0; i < formats.size(); ++i) {
    EXPECT_EQ(formats[i].width, expected[i].width) << i;
    EXPECT_EQ(formats[i].height, expected[i].height) << i;
    EXPECT_EQ(formats[i].bitCount, expected[i].bitCount) << i;
    EXPECT_EQ(formats[i].formatCode, expected[i].formatCode) << i;
    EXPECT_EQ(formats[i].frameIntervals, expected[i].intervals) << i;
  }
  EXPECT_EQ(camera_.OpenDescriptors(), 0);
}

TEST_F(V4l2BackendTest, StreamsThroughMappedBuffersUntilTheDeviceGoes) {
  const std::vector<uint8_t> first(5000, 0x11), second(7000, 0x22);
  camera_.ScriptFrames({first, second}, ENODEV);
  auto stream = backend_.StartStream("video0", backend_.Formats("video0")[0]);
  ASSERT_NE(stream, nullptr);
  std::vector<unsigned long> order;
  for (const auto& call : camera_.Calls()) {
    if (call.request == VIDIOC_REQBUFS || call.request == VIDIOC_QBUF || call.request == VIDIOC_STREAMON) {
      if (order.empty() || order.back() != call.request) order.push_back(call.request);
    }
  }
  EXPECT_EQ(order, (std::vector<unsigned long>{VIDIOC_REQBUFS, VIDIOC_QBUF, VIDIOC_STREAMON}))
      << "buffers requested, all queued, then streaming";
  EXPECT_EQ(camera_.MappedBuffers(), 4);

  for (const auto* frame : {&first, &second}) {
    const uint8_t* data = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(stream->Read(data, length), CameraBackend::Stream::Next::Sample);
    EXPECT_EQ(std::vector<uint8_t>(data, data + length), *frame);
  }
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  EXPECT_EQ(stream->Read(data, length), CameraBackend::Stream::Next::Lost) << "ENODEV from the dequeue";
  stream.reset();
  EXPECT_EQ(camera_.Calls().back().request, VIDIOC_REQBUFS) << "buffers given back last";
  EXPECT_EQ(camera_.MappedBuffers(), 0);
  EXPECT_EQ(camera_.OpenDescriptors(), 0);
}

TEST_F(V4l2BackendTest, StopEndsTheRead) {
  auto stream = backend_.StartStream("video0", backend_.Formats("video0")[2]);
  ASSERT_NE(stream, nullptr);
  stream->Stop();
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  EXPECT_EQ(stream->Read(data, length), CameraBackend::Stream::Next::Stopped);
  EXPECT_EQ(backend_.StartStream("../video0", backend_.Formats("video0")[2]), nullptr) << "no node name";
}

// The exports over the scripted camera: listed, opened, and a sharpness set is one control write.
TEST_F(V4l2BackendTest, ExportsDriveTheCameraThroughV4l2) {
  ActiveBackend::SetForTesting(std::make_unique<V4l2Backend>(camera_, camera_.Root()));
  DeviceRecord records[4] = {};
  ASSERT_EQ(RQTCam_GetDeviceList(records, 4), 1);
  EXPECT_EQ(std::string(records[0].friendlyName), kCard);
  EXPECT_EQ(std::string(records[0].devicePath), kInterfacePath);
  EXPECT_EQ(records[0].vendorId, 0x1B3F);
  EXPECT_EQ(records[0].productId, 0x2247);
  EXPECT_EQ(records[0].chipVariant, 4);
  EXPECT_EQ(records[0].version, 0x0100) << "the revision of the matching USB interface";

  ASSERT_EQ(RQTCam_OpenDevice(&records[0], nullptr), 1);
  camera_.ClearCalls();
  PropertyRecord sharpness{};
  sharpness.value = 6;
  sharpness.flags = 2;
  ASSERT_EQ(RQTCam_VideoPropSet(&records[0], 4, &sharpness), 1);
  std::vector<ScriptedUvcCamera::Call> writes;
  for (const auto& call : camera_.Calls()) {
    if (call.request == VIDIOC_S_CTRL) writes.push_back(call);
  }
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].a, static_cast<uint32_t>(V4L2_CID_SHARPNESS));
  EXPECT_EQ(writes[0].b, 6u);

  sharpness.value = 8;
  EXPECT_EQ(RQTCam_VideoPropSet(&records[0], 4, &sharpness), 0);
  EXPECT_EQ(RQTCam_GetLastErr(), 0x4001);
  EXPECT_EQ(RQTCam_CloseDevice(&records[0]), 1);
  ActiveBackend::SetForTesting(nullptr);
}

}  // namespace
