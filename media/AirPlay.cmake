# The AirPlay receiver: the AirPlay library, and FFmpeg for its decoding.
target_link_libraries(corvane_media PUBLIC airplay platform_delayload_ffmpeg)

corvane_tsan_test(corvane_media_airplay_tsan_tests
  SOURCES tests/tsan/AirPlayProcessorThreadsTest.cpp airplay/MirrorDataProcessor.cpp airplay/AirtunesDataProcessor.cpp
          airplay/AudioFormatBitmask.cpp
  LIBS corvane_tsan_log)
