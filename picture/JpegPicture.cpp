// JPEG through libjpeg-turbo: the scaled display, the header check, a rectangle at full size.
#include "picture/JpegPicture.hpp"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "picture/JpegErrors.hpp"

namespace {

// Warnings (level -1) report corrupt data: the load fails on them as on errors. An
// unknown JFIF revision or Adobe colour transform says nothing about the data.
void LoadMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM) JpegFail(info);
}

void PassMessage(j_common_ptr, int) {}

// Where the JPEG data comes from: an open file, or bytes in memory when file is null.
struct JpegInput {
  std::FILE* File = nullptr;
  const unsigned char* Bytes = nullptr;
  std::size_t Size = 0;
};

bool IsScale(std::int32_t scale) { return scale == 1 || scale == 2 || scale == 4 || scale == 8; }

// Decodes the input at 1/scale (1, 2, 4 or 8) into picture, whose display memory is used
// again when the size agrees.
std::string Decode(const JpegInput& input, const std::int32_t scale, Picture& picture) {
  Picture p;
  p.Display = std::move(picture.Display);
  picture = Picture();
  jpeg_decompress_struct info;
  JpegErrors errors;
  UseJpegErrors(info, errors, LoadMessage);
  if (setjmp(errors.Jump) != 0) {
    // libjpeg asks for a backing store when its buffers would pass the memory limit.
    std::string problem = errors.Manager.msg_code == JERR_NO_BACKING_STORE
                              ? "the picture of " + std::to_string(info.image_width) + " x " +
                                    std::to_string(info.image_height) + " pixels is too large to decode"
                              : std::string(errors.Message);
    jpeg_destroy_decompress(&info);
    return problem;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = long(MaxPictureBytes);
  if (input.File != nullptr) {
    jpeg_stdio_src(&info, input.File);
  } else {
    jpeg_mem_src(&info, input.Bytes, static_cast<unsigned long>(input.Size));
  }
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = unsigned(scale);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&info);
  const std::int64_t w = info.output_width, h = info.output_height;
  std::string problem = CheckPictureSize(w, h);
  if (!problem.empty()) {
    jpeg_destroy_decompress(&info);
    return problem;
  }
  if (p.Display.size() != std::size_t(w * h)) {
    p.Display = {};
    try {
      p.Display.resize(std::size_t(w * h));
    } catch (const std::bad_alloc&) {
      jpeg_destroy_decompress(&info);
      return "not enough memory for " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
    }
  }
  jpeg_start_decompress(&info);
  auto* bits = reinterpret_cast<JSAMPLE*>(p.Display.data());
  const std::size_t stride = std::size_t(w) * 4;
  // The arithmetic decoder takes a marker inside the picture data for its end and makes
  // up the rest without a warning (the Huffman decoder warns). Flat parts of a whole
  // picture need so little data that its end marker may come rows early, and the marker
  // is met while the last two rows of blocks are still to be put out; a marker other than
  // a restart met before both those rows and the second half means the data ends early.
  const JDIMENSION lastRows = JDIMENSION(2 * info.max_v_samp_factor * info.min_DCT_scaled_size);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = bits + stride * (info.output_scanline + i);
    jpeg_read_scanlines(&info, rows, n);
    const int marker = info.unread_marker;
    if (info.arith_code && marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7) &&
        info.output_height - info.output_scanline > std::max(lastRows, info.output_height / 2)) {
      jpeg_destroy_decompress(&info);
      return "the picture data ends early";
    }
  }
  p.Format = PictureFormat::Jpeg;
  p.Width = std::int32_t(info.image_width);
  p.Height = std::int32_t(info.image_height);
  p.Channels = 3;
  p.Scale = scale;
  p.DisplayWidth = std::int32_t(w);
  p.DisplayHeight = std::int32_t(h);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  picture = std::move(p);
  return "";
}

}  // namespace

std::string LoadJpegPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    const std::string problem = std::strerror(errno);
    picture = Picture();
    return problem;
  }
  std::string problem = Decode(JpegInput{file}, IsScale(scale) ? scale : 1, picture);
  std::fclose(file);
  return problem;
}

std::string LoadJpegPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture) {
  return Decode(JpegInput{nullptr, data, size}, IsScale(scale) ? scale : 1, picture);
}

std::string JpegHeaderProblem(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  jpeg_decompress_struct info;
  JpegErrors errors;
  UseJpegErrors(info, errors, LoadMessage);
  if (setjmp(errors.Jump) != 0) {
    std::string problem = errors.Message;
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return problem.empty() ? "unknown error" : problem;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return "";
}

std::string ReadJpegRectangle(const std::string& path, std::int32_t left, std::int32_t top,
                              std::int32_t width, std::int32_t height, JpegRectangle& r) {
  r = JpegRectangle();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  jpeg_decompress_struct info;
  JpegErrors errors;
  UseJpegErrors(info, errors, PassMessage);
  if (setjmp(errors.Jump) != 0) {
    std::string problem = errors.Message;
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return problem;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  r.FullWidth = std::int32_t(info.image_width);
  r.FullHeight = std::int32_t(info.image_height);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{left} + std::max(width, 0), r.FullWidth);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{top} + std::max(height, 0), r.FullHeight);
  r.Left = std::max(left, 0);
  r.Top = std::max(top, 0);
  r.Width = std::int32_t(std::max<std::int64_t>(right - r.Left, 0));
  r.Height = std::int32_t(std::max<std::int64_t>(bottom - r.Top, 0));
  if (r.Width == 0 || r.Height == 0) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return "";
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The decoder widens the band of columns to whole blocks on the left: xoffset, width
  // say where it lies. Its last column would be made without the chroma of the next
  // one (the upsampling repeats the edge), so the band reaches a block further.
  const std::int64_t bandEnd = std::min<std::int64_t>(std::int64_t{r.Left} + r.Width + 16, r.FullWidth);
  JDIMENSION xoffset = JDIMENSION(r.Left), cropWidth = JDIMENSION(bandEnd - r.Left);
  jpeg_crop_scanline(&info, &xoffset, &cropWidth);
  if (r.Top > 0) jpeg_skip_scanlines(&info, JDIMENSION(r.Top));
  std::vector<std::uint8_t> row(std::size_t(info.output_width) * 3);
  r.Rgb.resize(std::size_t(r.Width) * r.Height * 3);
  const std::size_t from = std::size_t(r.Left - std::int32_t(xoffset)) * 3;
  for (std::int32_t j = 0; j < r.Height; ++j) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    std::memcpy(r.Rgb.data() + std::size_t(j) * r.Width * 3, row.data() + from, std::size_t(r.Width) * 3);
  }
  // The rest of the picture is not needed.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return "";
}
