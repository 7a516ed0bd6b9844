#include "platform/gdi/JpegDecode.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jerror.h>
#include <jpeglib.h>

_Static_assert(KESTO_JPEG_MESSAGE_LENGTH >= JMSG_LENGTH_MAX, "room for libjpeg's messages");

struct failure {
  struct jpeg_error_mgr manager;
  jmp_buf jump;
};

static void leave(j_common_ptr info) {
  struct failure* f = (struct failure*)info->err;
  longjmp(f->jump, 1);
}

/* libjpeg pads a file that ends early with grey and only warns: such a file is damaged. Other
   warnings (stray bytes between markers) leave a picture worth showing. */
static void warn(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) leave(info);
}

static void quiet(j_common_ptr info) { (void)info; }

int kesto_jpeg_decode(const unsigned char* data, size_t size, kesto_jpeg_pixels pixels, void* context,
                      char message[KESTO_JPEG_MESSAGE_LENGTH]) {
  struct jpeg_decompress_struct info;
  struct failure f;
  message[0] = 0;
  info.err = jpeg_std_error(&f.manager);
  f.manager.error_exit = leave;
  f.manager.emit_message = warn;
  f.manager.output_message = quiet;
  if (setjmp(f.jump)) {
    f.manager.format_message((j_common_ptr)&info, message);
    jpeg_destroy_decompress(&info);
    return KESTO_JPEG_FAILED;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, (unsigned long)size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  unsigned char* rows = pixels(context, info.image_width, info.image_height);
  if (!rows) {
    jpeg_destroy_decompress(&info);
    return KESTO_JPEG_REFUSED;
  }
  jpeg_start_decompress(&info);
  const size_t stride = (size_t)info.output_width * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows + (size_t)info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return KESTO_JPEG_OK;
}
