#pragma once

// The camera library's C interface: the records that cross it and its 60 exports. Every export
// runs under one process-wide lock, so calls from several threads run one at a time. Unless a
// comment says otherwise a result is 1 for success and 0 for failure, and the reason of a failure
// is left in the last-error code (RQTCam_GetLastErr). Text is UTF-8, at most 511 bytes and a NUL.

#include <cstdint>

#define RQTCAM_API extern "C" __attribute__((visibility("default")))

// Last-error codes (RQTCam_GetLastErr). Any other value is the status word a camera answered with.
enum RQTCamError : uint16_t {
  RQTCAM_OK = 0x0000,  // no error
  RQTCAM_ERR_OUT_OF_RANGE = 0x4001,  // value outside the property's range; display settings refused
  RQTCAM_ERR_NOT_READY = 0x4004,  // the camera answered that it is not ready
  RQTCAM_ERR_NO_PROPERTY_INTERFACE = 0x4005,  // the camera has no such property page
  // Vendor command outside the table; also left standing after a good register-window EEPROM transfer.
  RQTCAM_ERR_UNKNOWN_COMMAND = 0x4006,
  RQTCAM_ERR_TRANSFER = 0x4008,  // a transfer, a response checksum or a property call failed
  RQTCAM_ERR_NOT_SUPPORTED = 0x4009,  // not a supported camera, or none with that path
  RQTCAM_ERR_FLASH_TABLE = 0x400A,  // the flash command table transfer failed
  RQTCAM_ERR_NOT_OPEN = 0x400C,  // the camera is not open
  RQTCAM_ERR_EEPROM_READ = 0x400E,  // an EEPROM block read failed
  RQTCAM_ERR_EEPROM_CHECKSUM = 0x400F,  // the EEPROM checksum does not match after writing
  // Null pointer, zero size, value out of its set; also every export that is not available yet.
  RQTCAM_ERR_BAD_ARGUMENT = 0x5001,
  RQTCAM_ERR_EEPROM_RANGE = 0x5002,  // EEPROM offset plus length beyond the area
  RQTCAM_ERR_LIST_FULL = 0x6002,  // 16 cameras listed
  RQTCAM_ERR_NO_PREVIEW_STREAM = 0x6006,  // no preview is streaming
  RQTCAM_ERR_CALLBACKS_FULL = 0x6007,  // a stream already has 16 callbacks
  RQTCAM_ERR_NOT_PREVIEWING = 0x6008,  // the preview is hidden, or the camera records
  RQTCAM_ERR_NO_FRAME = 0x6009,  // no new frame in the ring, or the one taken is not released
  RQTCAM_ERR_RING_MEMORY = 0x600A,  // no memory for the frame ring
  RQTCAM_ERR_PREVIEW_STREAM = 0x602F,  // the camera would not stream the preview's format
  RQTCAM_ERR_RESOLUTIONS_FULL = 0x6040,  // the camera has more formats than the list holds
  RQTCAM_ERR_NO_STILL_PIN = 0x6043,  // the camera offers no still pin
  RQTCAM_ERR_PHOTO_NOT_PREVIEWING = 0x60C3,  // a photo while hidden, recording or idle
  RQTCAM_ERR_PHOTO_FORMAT = 0x60C4,  // a still file format of 3 or more
  RQTCAM_ERR_PHOTO_FOLDER = 0x60C5,  // the photo folder does not exist
  RQTCAM_ERR_STILL_OFF = 0x60C6,  // a photo while still capture is off
  RQTCAM_ERR_RECORD_RESERVED = 0x6109,  // the record settings' reserved word is not 0
  // A record path that is no existing file or folder; also left when its ".avi" or ".wmv" ending
  // accepts it.
  RQTCAM_ERR_RECORD_PATH = 0x610A,
  RQTCAM_ERR_RECORD_FILE = 0x6100,  // the recording's file cannot be made
  RQTCAM_ERR_RECORD_STREAM = 0x6101,  // the camera would not stream the recording's format
  RQTCAM_ERR_NEXT_FILE = 0x6102,  // the next file of a recording cannot be made; the recording stops
  RQTCAM_ERR_NO_AUDIO_INPUT = 0x7000,  // a recording with sound and no audio input chosen
  RQTCAM_ERR_AUDIO_INPUT = 0x7001,  // the chosen audio input gives no sound
  RQTCAM_ERR_AUDIO_NO_STATE = 0x7003,  // an audio input for a camera without a capture state
  RQTCAM_ERR_AUDIO_FOR_NEXT = 0x7004,  // the audio input is kept for the next capture (a note)
  RQTCAM_ERR_WINDOW_OWNER = 0x6080,  // the owner window is no window
  RQTCAM_ERR_WINDOW_VISIBLE = 0x6082,  // the video window would not show
  RQTCAM_ERR_WINDOW_PLACE = 0x6083,  // the video window would not take its place
  RQTCAM_ERR_NO_VIDEO_WINDOW = 0x6084,  // display on without an owner window or an X display
  RQTCAM_ERR_NOT_RUNNING = 0x8002,  // the video window asked for while not previewing
  RQTCAM_ERR_HIDE = 0x8003,  // the video window would not hide
  RQTCAM_ERR_SHOW = 0x8004,  // the video window would not show again
  RQTCAM_ERR_WINDOW_MOVE = 0x9002,  // the video window would not move
  RQTCAM_ERR_CAPTURE_BUSY = 0x8000,  // a setting that needs the camera idle
  RQTCAM_ERR_NOT_CAPTURING = 0x8006,  // events while neither previewing nor recording
  RQTCAM_ERR_NO_EVENTS = 0xC001,  // no stream that posts events
  RQTCAM_ERR_NO_EVENT_PENDING = 0xC002,  // no event pending
  RQTCAM_ERR_NO_CAPTURE_STATE = 0x8001,  // no capture state free for one more camera
  RQTCAM_ERR_IMAGE_MEMORY = 0xB001,  // no memory for the rotation's working copy
  // Null image or record; an in-place rotation at other than a right angle, whose result is larger.
  RQTCAM_ERR_IMAGE_ARGUMENT = 0xB002,
  RQTCAM_ERR_IMAGE_FORMAT = 0xB003,  // an image format other than plain RGB
};

// A class identifier as the system keeps it.
struct CameraGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// One camera as listed; passed back to name the device in every per-device call, which finds an
// open device by its path alone.
struct DeviceRecord {
  uint16_t vendorId;
  uint16_t productId;
  uint16_t version;
  uint16_t chipVariant;
  uint8_t reserved[8];
  char friendlyName[512];
  char devicePath[512];
};
static_assert(sizeof(DeviceRecord) == 1040, "DeviceRecord keeps its size");

// Range calls fill minimum, maximum, step, default and flags; get calls value and flags; set
// calls read value and flags. Flags: 1 automatic, 2 manual.
struct PropertyRecord {
  int32_t minimum;
  int32_t maximum;
  int32_t step;
  int32_t defaultValue;
  int32_t value;
  int32_t flags;
};
static_assert(sizeof(PropertyRecord) == 24, "PropertyRecord keeps its size");

struct UsbDeviceRecord {
  uint16_t vendorId;
  uint16_t productId;
  uint16_t revision;
  uint8_t reserved[10];
  char reservedText1[512];
  char friendlyName[512];
  char reservedText2[512];
  char interfacePath[512];
};
static_assert(sizeof(UsbDeviceRecord) == 2064, "UsbDeviceRecord keeps its size");

struct PhotoSavedInfo {
  uint32_t width;
  uint32_t height;
  uint16_t kind;
  uint8_t reserved[2];
  char path[512];
};

typedef void (*PhotoSavedCallback)(uint32_t context, const PhotoSavedInfo* info, uint32_t reserved);

struct StillPhotoSettings {
  uint32_t stillCaptureOn;
  uint32_t shutterSoundOn;
  uint16_t fileFormat;
  uint16_t jpegQuality;
  char folder[512];
  char namePrefix[512];
  uint16_t namingMode;
  uint16_t resolution;
  uint32_t notificationContext;
  PhotoSavedCallback notificationCallback;
};

struct RecordSettings {
  uint32_t withAudio;
  uint32_t previewWhileRecording;
  uint32_t reserved;
  char path[512];
  char namePrefix[512];
};

// The two window words hold X11 window ids. The video window is a child window of the owner; the
// message window hears of every graph event as a client message of type "RQTCAM_WINDOW_MESSAGE",
// format 32, data {0x0801, 0, 0}.
struct DisplaySettings {
  uint32_t ownerWindow;
  uint32_t messageWindow;
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t display;
  uint16_t mode;
};

struct FrameCaptureSettings {
  uint32_t enabled;
  uint32_t format;
};

struct FrameInfo {
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint16_t formatCode;
};

typedef void (*StreamCallback)(uint8_t* data, int32_t length, const FrameInfo* info);

struct VideoDataFilter {
  StreamCallback callback;
  uint32_t streamFlags;
};

struct OpenParams {
  StillPhotoSettings still;
  RecordSettings record;
  DisplaySettings display;
  FrameCaptureSettings frameCapture;
  VideoDataFilter filters[16];
  uint32_t filterCount;
};

struct ResolutionRecord {
  uint32_t width;
  uint32_t height;
  uint16_t bitCount;
  uint16_t formatCode;
  uint32_t reserved1;
  int64_t frameIntervals[16];
  uint16_t intervalCount;
  uint16_t cropped;
  uint32_t reserved2;
};
static_assert(sizeof(ResolutionRecord) == 152, "ResolutionRecord keeps its size");

struct FrameBitmapHeaders {
  const uint8_t* fileHeader;
  const uint8_t* infoHeader;
  uint32_t infoHeaderLength;
};

// The input record of the EEPROM vendor commands (0x1007 writes `data`, 0x1008 reads).
struct EepromBlock {
  uint16_t offset;
  uint16_t length;
  uint8_t* data;
};

// One flash instruction: the caller's instruction codes, in the order of the fields below.
struct SpiOpRecord {
  uint8_t* address;  // 3 bytes, sent byte 0 first
  uint8_t* data;
  uint32_t length;
  uint8_t reserved;
  uint8_t readCode;
  uint8_t fastReadCode;
  uint8_t readStatusCode;
  uint8_t writeEnableCode;
  uint8_t writeDisableCode;
  uint8_t sectorEraseCode;
  uint8_t blockEraseCode;
  uint8_t chipEraseCode;
  uint8_t pageProgramCode;
  uint8_t autoIncrementProgramCode;
  uint8_t enableWriteStatusCode;
  uint8_t writeStatusCode;
  uint8_t readIdCode;
  uint8_t extra;  // the status written by write status; for read ID, non-zero: three dummy bytes
};

struct ImageRecord {
  uint32_t width;
  uint32_t height;
  uint16_t bitCount;
  uint16_t format;
  uint16_t angleOrMode;
};

// Called for every video-input device during an extended listing; non-zero keeps it.
typedef int (*DeviceListFilter)(const DeviceRecord* device);

// Library.
RQTCAM_API int16_t RQTCam_GetVersion();
RQTCAM_API int RQTCam_Init();
RQTCAM_API int RQTCam_Free();
RQTCAM_API uint16_t RQTCam_GetLastErr();
RQTCAM_API const char* RQTCam_GetLastErrMsg();

// Devices.
RQTCAM_API uint16_t RQTCam_GetDeviceList(DeviceRecord* list, uint16_t capacity);
RQTCAM_API uint16_t RQTCam_GetDeviceListEx(DeviceRecord* list, uint16_t capacity, DeviceListFilter filter);
RQTCAM_API int RQTCam_OpenDevice(const DeviceRecord* device, const OpenParams* params);
RQTCAM_API int RQTCam_CloseDevice(const DeviceRecord* device);
RQTCAM_API void* RQTCam_GetDeviceHandle(const DeviceRecord* device);

// Capture. Built: the preview's state machine (commands 1 and 4-6; recording, command 2 from idle
// and 3, is not available yet: 0x5001), the resolution list and setting (a format the camera's
// enabled crop window covers is listed, and streams, at its cropped size), its callbacks, the frame
// capture settings, the frame ring, the video window, the events (the device-lost event, code
// 0x1F), the device object check and the record settings. Stream callbacks run on the device's
// streaming thread and must not call the capture exports. The other capture exports fail with
// 0x5001.
RQTCAM_API uint16_t RQTCam_GetResolutionList(const DeviceRecord* device, ResolutionRecord* list, uint16_t capacity,
                                             uint16_t stream);
RQTCAM_API int RQTCam_SetResolution(const DeviceRecord* device, ResolutionRecord record, uint16_t stream);
RQTCAM_API int RQTCam_AddVideoDataFilter(const DeviceRecord* device, const VideoDataFilter* filter);
RQTCAM_API int RQTCam_CaptureControl(const DeviceRecord* device, uint16_t command);
RQTCAM_API int RQTCam_SetFrameCaptureParam(const DeviceRecord* device, const FrameCaptureSettings* settings);
RQTCAM_API uint8_t* RQTCam_GetFrame(const DeviceRecord* device, FrameInfo* info, uint32_t* length,
                                    FrameBitmapHeaders* headers);
RQTCAM_API int RQTCam_ReleaseFrame(const DeviceRecord* device);
RQTCAM_API int RQTCam_SetDispParam(const DeviceRecord* device, const DisplaySettings* settings);
RQTCAM_API int RQTCam_VideoWinMove(const DeviceRecord* device, uint16_t direction, int32_t pixels);
RQTCAM_API int RQTCam_GetVideoWinOffset(const DeviceRecord* device, int32_t* x, int32_t* y);
RQTCAM_API int RQTCam_GetMediaEvent(const DeviceRecord* device, int32_t* code, int32_t* param1, int32_t* param2);
RQTCAM_API int RQTCam_CheckVideoDeviceObj(const DeviceRecord* device, void* object);
RQTCAM_API int RQTCam_SetRecordParam(const DeviceRecord* device, const RecordSettings* settings);
RQTCAM_API uint16_t RQTCam_GetAudioDeviceList(DeviceRecord* list, uint16_t capacity);
RQTCAM_API int RQTCam_SetAudioDevice(const DeviceRecord* device, const DeviceRecord* audio);

// Still photos.
RQTCAM_API int RQTCam_SetCaptureParam(const DeviceRecord* device, const StillPhotoSettings* settings);
RQTCAM_API int RQTCam_CapturePhoto(const DeviceRecord* device);

// Properties: video-processing amplifier 0-13, camera control 0-6.
RQTCAM_API int RQTCam_GetSupportProperty(const DeviceRecord* device, uint32_t* videoMask, uint32_t* cameraMask);
RQTCAM_API int RQTCam_VideoPropGetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out);
RQTCAM_API int RQTCam_VideoPropGet(const DeviceRecord* device, int32_t property, PropertyRecord* out);
RQTCAM_API int RQTCam_VideoPropSet(const DeviceRecord* device, int32_t property, const PropertyRecord* in);
RQTCAM_API int RQTCam_CameraPropGetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out);
RQTCAM_API int RQTCam_CameraPropGet(const DeviceRecord* device, int32_t property, PropertyRecord* out);
RQTCAM_API int RQTCam_CameraPropSet(const DeviceRecord* device, int32_t property, const PropertyRecord* in);

// Vendor commands.
RQTCAM_API int RQTCam_DeviceIOCtrl(const DeviceRecord* device, uint32_t code, void* in, uint32_t inSize, void* out,
                                   uint32_t outSize, uint32_t* returned);

// SPI flash, one instruction per call.
RQTCAM_API int RQTCamSPIOp_Enable(const DeviceRecord* device);
RQTCAM_API int RQTCamSPIOp_Disable(const DeviceRecord* device);
RQTCAM_API int RQTCamSPIOp_WaitIDLE(const DeviceRecord* device);
RQTCAM_API int RQTCamSPIOp_WREN(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_WRDI(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_EWSR(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_WRSR(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_RDSR(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_ChipErase(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_SectorErase(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_BlockErase(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_PageProgram(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_ByteProgram(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_AAIProgram(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_ReadBytes(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_FastReadBytes(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_ReadBurst(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_ReadID(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_SetGroupCmd(const DeviceRecord* device, const SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_GetGroupCmd(const DeviceRecord* device, SpiOpRecord* op);
RQTCAM_API int RQTCamSPIOp_DumpData(const DeviceRecord* device, uint32_t flag);

// USB enumeration and images.
RQTCAM_API int RQTCam_UsbGetAllDevice();
RQTCAM_API uint16_t RQTCam_UsbGetClassDeviceList(const CameraGuid* deviceClass, UsbDeviceRecord* list,
                                                 uint16_t capacity);
// Rotates into `destination` and returns it, or without one over `source` and returns that; null
// on failure (0xB00x). Other than right angles need a destination and 24 or more bits per pixel.
RQTCAM_API uint8_t* RQTCam_ImageRotate(uint8_t* source, uint8_t* destination, const ImageRecord* record);
// Sharpens (mode 0) or smooths (mode 1) in place and returns `image`; null for null arguments or
// another mode, and the last error is left alone.
RQTCAM_API uint8_t* RQTCam_ImgIsp(uint8_t* image, const ImageRecord* record);

// The simulated camera's control (JSON request in, JSON reply out; the requests are listed in
// libs/camera/sim/SimBackend.h).
// Returns the reply's length, or 0 when refused (no simulated camera, or a request that is not
// understood). A reply that does not fit `replySize` with its NUL is not written: call again with
// a buffer larger than the result.
RQTCAM_API uint32_t RQTCamSim_Control(const char* request, char* reply, uint32_t replySize);
