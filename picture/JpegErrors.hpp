// JpegErrors: libjpeg's error manager for the JPEG decoders (picture/JpegPicture). An
// error (or a warning that a decoder's message handler turns into one) jumps back to the
// decoder's setjmp with libjpeg's text in Message, instead of ending the process as
// libjpeg's default does.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void JpegFail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->Message);
  std::longjmp(errors->Jump, 1);
}

// Sets up the manager on info: errors jump, messages go to emitMessage; Message empty.
inline void UseJpegErrors(jpeg_decompress_struct& info, JpegErrors& errors,
                          void (*emitMessage)(j_common_ptr, int)) {
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = JpegFail;
  errors.Manager.emit_message = emitMessage;
  errors.Message[0] = '\0';
}
