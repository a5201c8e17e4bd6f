# The AirPlay receiver: the AirPlay library, and FFmpeg for its decoding.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AIRPLAY_CODECS REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale libswresample)
target_link_libraries(corvane_media PUBLIC airplay PkgConfig::AIRPLAY_CODECS)

corvane_tsan_test(corvane_media_airplay_tsan_tests
  SOURCES tests/tsan/AirPlayProcessorThreadsTest.cpp airplay/MirrorDataProcessor.cpp airplay/AirtunesDataProcessor.cpp
          airplay/AudioFormatBitmask.cpp
  LIBS corvane_tsan_log)
