/* What the test libraries share: each call is a line in "<stem>.log" beside the library, and
 * answers come from "key=value" lines of "<stem>.ini" there (read at each call, so a test may
 * change them at any time). <stem> is the library's own file name without ".so", so one library
 * copied under several names keeps several logs. Plain C: the drivers' interface must serve C. */
#pragma once
/* Built with _GNU_SOURCE (dladdr). */
#include <dlfcn.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static pthread_mutex_t recorderMutex = PTHREAD_MUTEX_INITIALIZER;

/* folder + "/" + stem + suffix */
static inline void RecorderPath(const char* suffix, char* out, size_t size) {
  Dl_info info;
  out[0] = 0;
  if (!dladdr((void*)&RecorderPath, &info) || !info.dli_fname) return;
  snprintf(out, size, "%s", info.dli_fname);
  char* dot = strrchr(out, '.');
  if (dot && strcmp(dot, ".so") == 0) *dot = 0;
  strncat(out, suffix, size - strlen(out) - 1);
}

static inline void Log(const char* format, ...) {
  char path[4096];
  RecorderPath(".log", path, sizeof path);
  pthread_mutex_lock(&recorderMutex);
  FILE* f = fopen(path, "a");
  if (f) {
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
  }
  pthread_mutex_unlock(&recorderMutex);
}

/* The text after "key=" in the answers file, or the default. */
static inline const char* KnobText(const char* key, const char* fallback, char* out, size_t size) {
  char path[4096];
  char line[512];
  RecorderPath(".ini", path, sizeof path);
  snprintf(out, size, "%s", fallback);
  FILE* f = fopen(path, "r");
  if (!f) return out;
  const size_t length = strlen(key);
  while (fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = 0;
    if (strncmp(line, key, length) == 0 && line[length] == '=') {
      snprintf(out, size, "%s", line + length + 1);
      break;
    }
  }
  fclose(f);
  return out;
}

static inline long Knob(const char* key, long fallback) {
  char text[64];
  KnobText(key, "", text, sizeof text);
  return text[0] ? strtol(text, NULL, 10) : fallback;
}

static inline double KnobDouble(const char* key, double fallback) {
  char text[64];
  KnobText(key, "", text, sizeof text);
  return text[0] ? strtod(text, NULL) : fallback;
}

/* key + decimal number, e.g. "ADC3". */
static inline const char* Keyed(const char* key, long number, char* out, size_t size) {
  snprintf(out, size, "%s%ld", key, number);
  return out;
}
