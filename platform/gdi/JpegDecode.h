#pragma once
/* libjpeg's decoding in one C frame: libjpeg leaves a failure by longjmp, which must jump over
   no C++ frame. The caller hands in the pixel memory once the header is known. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { KESTO_JPEG_OK = 0, KESTO_JPEG_FAILED = 1, KESTO_JPEG_REFUSED = 2 };
enum { KESTO_JPEG_MESSAGE_LENGTH = 200 };

/* Answers width x height x 4 bytes for RGBA rows, or NULL to refuse the picture; called after the
   header was read and before libjpeg takes memory for the pixels. Must not throw. */
typedef unsigned char* (*kesto_jpeg_pixels)(void* context, unsigned width, unsigned height);

/* KESTO_JPEG_FAILED with libjpeg's message for data it cannot decode, a file that ends early
   included; KESTO_JPEG_REFUSED when pixels answered NULL. */
int kesto_jpeg_decode(const unsigned char* data, size_t size, kesto_jpeg_pixels pixels, void* context,
                      char message[KESTO_JPEG_MESSAGE_LENGTH]);

#ifdef __cplusplus
}
#endif
