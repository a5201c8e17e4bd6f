/* Drives the update client library through its public C header only, for the Python tests.
 * One command a line on the standard input, one answer a line on the standard output:
 *   new <port>    -> "context 1" or "context 0 <ms>"    (a context for 127.0.0.1:<port>)
 *   service       -> the same for the local update service (VU_ContextNew)
 *   request       -> "request <rc> type=<n> path=<hex|-> version=<hex|-> canary=<ok|broken>", when it ends
 *   bare          -> "bare <rc>", when it ends           (a request without out-parameters)
 *   confirm       -> "confirm <rc>", when it ends
 *   cancel        -> "cancel <rc>"
 *   destroy       -> "destroy <rc>"
 *   nulls         -> "nulls <rc>..."                     (every call with null handles and texts)
 * request, bare and confirm run on a thread of their own, so that cancel can come while they wait.
 * The path and version buffers are 300 bytes filled with a canary; the library may write only the
 * first 260, and "-" means it wrote none. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "update/client/VeskUpdateClient.h"

enum { kBufferBytes = 300, kLibraryBytes = 260, kCanary = 0x5A, kUntouchedType = -7 };

static const char kAppKey[] = "3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28";

static pthread_mutex_t outputLock = PTHREAD_MUTEX_INITIALIZER;
static VU_Context* context;
static VU_UpdateInfo* info;
static pthread_t caller;
static int callerRunning;

static void Say(const char* line) {
  pthread_mutex_lock(&outputLock);
  fputs(line, stdout);
  fputc('\n', stdout);
  fflush(stdout);
  pthread_mutex_unlock(&outputLock);
}

/* "-" when the buffer is untouched, else the hex of its text; `canaryOk` cleared when a byte behind
 * the text's terminating zero changed, or any byte from 260 on. */
static void Describe(const unsigned char* buffer, char* out, int* canaryOk) {
  size_t length = 0;
  size_t i = 0;
  if (buffer[0] == kCanary) {
    for (i = 0; i < kBufferBytes; ++i) {
      if (buffer[i] != kCanary) *canaryOk = 0;
    }
    strcpy(out, "-");
    return;
  }
  while (length < kBufferBytes && buffer[length] != 0) ++length;
  for (i = 0; i < length; ++i) sprintf(out + 2 * i, "%02x", buffer[i]);
  out[2 * length] = 0;
  for (i = length + 1; i < kBufferBytes; ++i) {
    if (buffer[i] != kCanary) *canaryOk = 0;
  }
  if (length >= kLibraryBytes) *canaryOk = 0;
}

static void* Request(void* unused) {
  unsigned char path[kBufferBytes];
  unsigned char version[kBufferBytes];
  char pathText[2 * kBufferBytes + 2];
  char versionText[2 * kBufferBytes + 2];
  char line[4 * kBufferBytes + 128];
  int type = kUntouchedType;
  int canaryOk = 1;
  int rc = 0;
  (void)unused;
  memset(path, kCanary, sizeof path);
  memset(version, kCanary, sizeof version);
  rc = VU_RequestUpdateInfo(context, info, (char*)path, &type, (char*)version);
  Describe(path, pathText, &canaryOk);
  Describe(version, versionText, &canaryOk);
  snprintf(line, sizeof line, "request %d type=%d path=%s version=%s canary=%s", rc, type, pathText, versionText,
           canaryOk ? "ok" : "broken");
  Say(line);
  return NULL;
}

static void* Bare(void* unused) {
  char line[32];
  (void)unused;
  snprintf(line, sizeof line, "bare %d", VU_RequestUpdateInfo(context, info, NULL, NULL, NULL));
  Say(line);
  return NULL;
}

static void* Confirm(void* unused) {
  char line[32];
  (void)unused;
  snprintf(line, sizeof line, "confirm %d", VU_DoUpdate(context));
  Say(line);
  return NULL;
}

static void JoinCaller(void) {
  if (callerRunning) {
    pthread_join(caller, NULL);
    callerRunning = 0;
  }
}

static void StartCaller(void* (*call)(void*)) {
  JoinCaller();
  if (pthread_create(&caller, NULL, call, NULL) == 0) callerRunning = 1;
}

static long MillisecondsSince(const struct timespec* start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start->tv_sec) * 1000L + (now.tv_nsec - start->tv_nsec) / 1000000L;
}

/* A context for 127.0.0.1:<port>, or for the local update service when `port` is 0. */
static void NewContext(int port) {
  char line[64];
  struct timespec start;
  JoinCaller();
  if (context != NULL) VU_ContextDestroy(context);
  clock_gettime(CLOCK_MONOTONIC, &start);
  context = port != 0 ? VU_ContextNewWithIpPort(kAppKey, "127.0.0.1", port) : VU_ContextNew(kAppKey);
  if (context != NULL) {
    Say("context 1");
  } else {
    snprintf(line, sizeof line, "context 0 %ld", MillisecondsSince(&start));
    Say(line);
  }
}

static void Nulls(void) {
  char line[256];
  char path[kBufferBytes];
  int type = 0;
  snprintf(line, sizeof line, "nulls %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", VU_UpdateInfoDestory(NULL),
           VU_UpdateInfoSetAppName(NULL, "x"), VU_UpdateInfoSetAppName(info, NULL), VU_UpdateInfoSetAppKey(info, NULL),
           VU_UpdateInfoSetVersion(info, NULL), VU_UpdateInfoSetUpdateType(NULL, 0),
           VU_UpdateInfoSetPlatform(info, NULL), VU_UpdateInfoSetInstallDirectory(info, NULL),
           VU_ContextDestroy(NULL), VU_RequestUpdateInfo(NULL, info, path, &type, NULL),
           VU_RequestUpdateInfo(context, NULL, path, &type, NULL), VU_DoUpdate(NULL), VU_CancelUpdate(NULL),
           VU_ContextNewWithIpPort(NULL, "127.0.0.1", 1) == NULL, VU_ContextNewWithIpPort(kAppKey, NULL, 1) == NULL,
           VU_ContextNewWithIpPort(kAppKey, "127.0.0.1", 0) == NULL,
           VU_ContextNewWithIpPort(kAppKey, "127.0.0.1", 70000) == NULL, VU_UpdateInfoSetUpdateType(info, 99));
  Say(line);
}

int main(void) {
  char command[64];
  char line[64];
  int port = 0;
  if (VU_Initialize() != 0 || (info = VU_UpdateInfoNew()) == NULL) return 2;
  /* The request the fake service checks field by field; names may be Chinese. */
  if (VU_UpdateInfoSetAppName(info, "课件助手") != 0 || VU_UpdateInfoSetAppKey(info, kAppKey) != 0 ||
      VU_UpdateInfoSetVersion(info, "3.1.0.0") != 0 || VU_UpdateInfoSetUpdateType(info, 2) != 0 ||
      VU_UpdateInfoSetPlatform(info, "Windows") != 0 ||
      VU_UpdateInfoSetInstallDirectory(info, "/opt/教室/Corvane") != 0) {
    return 2;
  }
  Say("ready");
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (sscanf(line, "%63s", command) != 1) continue;
    if (strcmp(command, "new") == 0 && sscanf(line, "%*s %d", &port) == 1 && port != 0) {
      NewContext(port);
    } else if (strcmp(command, "service") == 0) {
      NewContext(0);
    } else if (strcmp(command, "request") == 0) {
      StartCaller(Request);
    } else if (strcmp(command, "bare") == 0) {
      StartCaller(Bare);
    } else if (strcmp(command, "confirm") == 0) {
      StartCaller(Confirm);
    } else if (strcmp(command, "answered") == 0) {
      snprintf(line, sizeof line, "answered %d", VU_RequestAnswered(context));
      Say(line);
    } else if (strcmp(command, "cancel") == 0) {
      snprintf(line, sizeof line, "cancel %d", VU_CancelUpdate(context));
      Say(line);
    } else if (strcmp(command, "destroy") == 0) {
      JoinCaller();
      snprintf(line, sizeof line, "destroy %d", VU_ContextDestroy(context));
      context = NULL;
      Say(line);
    } else if (strcmp(command, "nulls") == 0) {
      Nulls();
    } else {
      Say("unknown");
    }
  }
  JoinCaller();
  if (context != NULL) VU_ContextDestroy(context);
  VU_UpdateInfoDestory(info);
  return VU_UnInitialize() == 0 ? 0 : 3;
}
