// Camera raw through LibRaw.
#include "picture/RawPicture.hpp"

#include <cmath>
#include <memory>

#include <libraw/libraw.h>

namespace {

std::string RawProblem(int code) {
  return std::string("not a readable camera raw file (") + libraw_strerror(code) + ")";
}

// The settings for linear values (see the header); set before the file is opened.
void SetLinear(LibRaw& raw) {
  libraw_output_params_t& o = raw.imgdata.params;
  o.gamm[0] = o.gamm[1] = 1.0;
  o.no_auto_bright = 1;
  o.use_auto_wb = 0;
  o.use_camera_wb = 0;
  for (float& m : o.user_mul) m = 1.0f;
  o.output_color = 0;
  o.output_bps = 16;
  o.user_qual = 0;
  o.half_size = 0;
  o.highlight = 0;
  o.adjust_maximum_thr = 0.0f;
  o.max_raw_memory_mb = unsigned(MaxPictureBytes >> 20);
}

std::string Decode(LibRaw& raw, int opened, std::int32_t scale, Picture& picture) {
  picture = Picture();
  if (opened != LIBRAW_SUCCESS) return RawProblem(opened);
  const libraw_image_sizes_t& s = raw.imgdata.sizes;
  std::string problem = CheckPictureSize(s.raw_width, s.raw_height, 8);
  if (problem.empty()) problem = CheckPictureSize(s.width, s.height, 8);
  if (!problem.empty()) return problem;
  int code = raw.unpack();
  if (code == LIBRAW_SUCCESS) code = raw.dcraw_process();
  if (code != LIBRAW_SUCCESS) return RawProblem(code);
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> image(
      raw.dcraw_make_mem_image(&code), LibRaw::dcraw_clear_mem);
  if (!image) return RawProblem(code);
  if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 ||
      (image->colors != 1 && image->colors != 3)) {
    return "the camera raw file gives no 16-bit picture";
  }
  problem = CheckPictureSize(image->width, image->height, 8);
  if (!problem.empty()) return problem;

  const int channels = image->colors;
  const std::int64_t width = image->width;
  const auto* samples = reinterpret_cast<const std::uint16_t*>(image->data);
  PictureRows rows;
  rows.Width = image->width;
  rows.Height = image->height;
  rows.Channels = channels;
  rows.IntegerValues = true;
  rows.ReadRow = [&](std::int32_t y, float* row) {
    const std::uint16_t* from = samples + std::int64_t(y) * width * channels;
    for (std::int64_t i = 0; i < width * channels; ++i) row[i] = float(from[i]);
  };
  const float* multipliers = raw.imgdata.color.cam_mul;
  if (channels == 3 && multipliers[1] > 0.0f) {
    for (int c = 0; c < 3; ++c) rows.DisplayGain[c] = multipliers[c] / multipliers[1];
  }
  return MakePicture(rows, scale, PictureFormat::CameraRaw, picture);
}

}  // namespace

std::string LoadRawPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  auto raw = std::make_unique<LibRaw>();
  SetLinear(*raw);
  return Decode(*raw, raw->open_file(path.c_str()), scale, picture);
}

std::string LoadRawPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                           Picture& picture) {
  auto raw = std::make_unique<LibRaw>();
  SetLinear(*raw);
  // LibRaw only reads the buffer.
  return Decode(*raw, raw->open_buffer(const_cast<std::uint8_t*>(data), size), scale, picture);
}
