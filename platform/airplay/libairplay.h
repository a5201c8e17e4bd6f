#ifndef CORVANE_LIBAIRPLAY_H
#define CORVANE_LIBAIRPLAY_H

/* The AirPlay receiver library's interface with the program: the server configuration, the
 * callbacks the program hands it and the records they exchange. Every record has the natural
 * layout of the platform; nothing may assume a size.
 *
 * This library speaks no AirPlay on the network. From airplay_server_start it listens on
 * 127.0.0.1 at the port in CORVANE_AIRPLAY_SENDER_PORT (unset: no endpoint) for a sender of the
 * same user or root, and each frame the sender sends makes it call back as a phone's AirPlay
 * session would. Every callback runs on a thread of the library. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AirPlayServerConfig {
  unsigned char device_id[6];
  unsigned char edid[256];
  unsigned char reserved[2];
  const char* device_name;
  const char* device_uuid;
} AirPlayServerConfig;

/* One TXT item of a published service. */
typedef struct AirPlayTxtItem {
  const char* key;
  const char* value;
} AirPlayTxtItem;

/* What the program wants of a mirror stream. */
typedef struct AirPlayMirrorConfig {
  unsigned char reserved0;
  unsigned char reserved1;
  unsigned char frame_rate;
  unsigned char reserved3;
  int32_t width;
  int32_t height;
  int32_t reserved12;
  float scale;
} AirPlayMirrorConfig;

/* Mirror packet types. */
enum { AIRPLAY_MIRROR_DATA = 0, AIRPLAY_MIRROR_CODEC_CONFIG = 1 };

typedef struct AirPlayMirrorPacket {
  unsigned char type;
  unsigned char reserved[7];
  uint32_t value_a;
  uint32_t value_b;
  const unsigned char* payload;
  int32_t length;
} AirPlayMirrorPacket;

typedef struct airplay_mirror_callbacks airplay_mirror_callbacks;
struct airplay_mirror_callbacks {
  AirPlayMirrorConfig (*get_config)(airplay_mirror_callbacks* table);
  /* Non-null when the program takes the stream. */
  void* (*open)(airplay_mirror_callbacks* table);
  void (*close)(airplay_mirror_callbacks* table);
  void (*data)(airplay_mirror_callbacks* table, const AirPlayMirrorPacket* packet);
  void* context;
};

typedef struct airplay_audio_callbacks airplay_audio_callbacks;
struct airplay_audio_callbacks {
  /* (format bitmask, second value, frames per packet) -> result of the program's decoder set-up. */
  int (*open)(airplay_audio_callbacks* table, int format, int second, int frames_per_packet);
  void (*close)(airplay_audio_callbacks* table);
  void (*data)(airplay_audio_callbacks* table, const unsigned char* bytes, int length, uint32_t value_a,
               uint32_t value_b);
  void (*volume)(airplay_audio_callbacks* table, float volume);
  void (*reserved16)(airplay_audio_callbacks* table, uint32_t, uint32_t);
  void (*reserved20)(airplay_audio_callbacks* table, uint32_t, uint32_t);
  void (*reserved24)(airplay_audio_callbacks* table, uint32_t, uint32_t, uint32_t);
  void* context;
};

typedef struct airplay_playback_callbacks airplay_playback_callbacks;
struct airplay_playback_callbacks {
  /* Non-zero when the program plays the URL. */
  int (*play)(airplay_playback_callbacks* table, const char* url, float position);
  void (*stop)(airplay_playback_callbacks* table);
  void (*reserved8)(airplay_playback_callbacks* table);
  int (*reserved12)(airplay_playback_callbacks* table);
  void (*reserved16)(airplay_playback_callbacks* table);
  int (*reserved20)(airplay_playback_callbacks* table);
  void* reserved24;
  int (*reserved28)(airplay_playback_callbacks* table);
  void* context;
};

/* What create_airplay_service hands back for an accepted connection. */
typedef struct AirPlayServiceDescriptor {
  airplay_audio_callbacks* audio;
  airplay_mirror_callbacks* mirror;
  void* reserved8;
  airplay_playback_callbacks* video_playback;
  airplay_playback_callbacks* audio_playback;
  void* reserved20;
  void* owner;
} AirPlayServiceDescriptor;

typedef AirPlayServiceDescriptor* (*airplay_create_service_fn)(const char* name);
typedef void (*airplay_destroy_service_fn)(AirPlayServiceDescriptor* descriptor);
typedef int (*airplay_publish_fn)(const char* key, const char* second, const char* name, const AirPlayTxtItem* items,
                                  int count, int port);
typedef int (*airplay_remove_fn)(const char* key);
typedef void (*airplay_log_fn)(unsigned int level, const char* text);

typedef struct airplay_server airplay_server;

void airplay_set_logger(int level, airplay_log_fn logger);
/* Null when the server cannot be made. */
airplay_server* airplay_new_server(AirPlayServerConfig config, airplay_create_service_fn create,
                                   airplay_destroy_service_fn destroy, airplay_publish_fn publish,
                                   airplay_remove_fn remove, int value0, int value1, int value2);
/* 0 when started; a null server is refused. */
int airplay_server_start(airplay_server* server);
void airplay_server_close_connection(airplay_server* server, const char* name);
void airplay_server_stop(airplay_server* server);
void airplay_destory_server(airplay_server* server);

#ifdef __cplusplus
}
#endif

#endif
