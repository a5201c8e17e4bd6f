#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/StreamCallbacks.h"
#include "libs/camera/recording/AviWriter.h"

// One recording: the record stream's samples go to its callbacks and into an AVI file, the chosen
// audio input's sound into the same file from a thread of its own. Made, switched to a new file
// and destroyed by the host under CameraLock; Write comes from the streaming thread.
class Recording {
 public:
  // Opens the file the settings name for `video`, with sound from `audio` when given. Null with
  // `error` set when the file cannot be had.
  static std::unique_ptr<Recording> Start(const RecordSettings& settings, uint16_t deviceNumber,
                                          const AviWriter::Video& video,
                                          std::unique_ptr<CameraBackend::AudioStream> audio,
                                          std::shared_ptr<const StreamCallbacks> callbacks, uint16_t& error);
  // Stops the sound and closes the file.
  ~Recording();

  // Streaming thread: one sample of the record stream.
  void Write(uint8_t* data, std::size_t length, const FrameInfo& info);
  // Host: ends the file and goes on in a newly named one. False with `error` set when that one
  // cannot be had; the recording then writes nothing more.
  bool NextFile(uint16_t& error);
  // Host: a start that failed once the file was made. The sound stops and the file goes, unless
  // it replaced one that was there.
  void Discard();

 private:
  Recording(const RecordSettings& settings, uint16_t deviceNumber, const AviWriter::Video& video,
            std::unique_ptr<CameraBackend::AudioStream> audio, std::shared_ptr<const StreamCallbacks> callbacks);
  // The file of the settings; a next file takes a name no file has yet.
  std::unique_ptr<AviWriter> OpenFile(bool next) const;
  void ReadSound();
  void StopSound();

  const RecordSettings settings_;
  const uint16_t deviceNumber_;
  const AviWriter::Video video_;
  std::unique_ptr<CameraBackend::AudioStream> audio_;
  AviWriter::Audio audioFormat_;
  std::shared_ptr<const StreamCallbacks> callbacks_;
  std::mutex writerMutex_;
  std::unique_ptr<AviWriter> writer_;
  std::thread sound_;
};
