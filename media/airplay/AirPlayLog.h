#pragma once

// The AirPlay library's logger (airplay_set_logger): its lines go to the program's log.
namespace airplay {

// The glog severity of a library level: 1 and 2 INFO, 3 WARNING, 4 and up to 6 ERROR (never
// FATAL, which would end the program); -1 (nothing written) for any other level.
int AirPlayLogSeverity(unsigned level);

}  // namespace airplay

extern "C" void airplay_print_log(unsigned level, const char* text);
