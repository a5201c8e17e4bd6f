# The AirPlay receiver: the AirPlay library, and FFmpeg for its decoding.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AIRPLAY_CODECS REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale libswresample)
target_link_libraries(corvane_media PUBLIC airplay PkgConfig::AIRPLAY_CODECS)
