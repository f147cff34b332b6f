// Camera raw through LibRaw, set for linear values before the file is opened.
#include "picture/RawPictureDecoding.hpp"

#include <cstring>
#include <memory>

#include <libraw/libraw.h>

namespace {

std::string RawProblem(int code) {
  return std::string("not a readable camera raw file (") + libraw_strerror(code) + ")";
}

// Takes the place of LibRaw's default handler, which prints data errors to stderr.
void NoDataMessage(void*, const char*, const int) {}

// The settings for linear values (see RawPicture.hpp).
void SetLinear(LibRaw& raw) {
  libraw_output_params_t& o = raw.imgdata.params;
  o.gamm[0] = o.gamm[1] = 1.0;
  o.no_auto_bright = 1;
  o.use_auto_wb = 0;
  o.use_camera_wb = 0;
  // With both white balances off, LibRaw would fall back on its daylight multipliers; nonzero user
  // multipliers override those, and equal ones keep the channels on one scale.
  for (float& m : o.user_mul) m = 1.0f;
  o.output_color = 0;
  o.output_bps = 16;
  o.user_qual = 0;
  o.half_size = 0;
  o.highlight = 0;
  // Zero stops LibRaw from lowering the white level to the brightest value found, which would make
  // the scale differ from picture to picture.
  o.adjust_maximum_thr = 0.0f;
  o.max_raw_memory_mb = unsigned(MaxPictureBytes >> 20);
  raw.set_dataerror_handler(NoDataMessage, nullptr);
}

// Returns empty text on success. The LibRaw object ends with this call, so the samples are copied
// into the caller's memory first.
std::string Decode(const std::string* path, const std::uint8_t* data, std::size_t size,
                   const SampleMemory& memory, DecodedLayout& layout) {
  auto raw = std::make_unique<LibRaw>();
  SetLinear(*raw);
  int code = path != nullptr ? raw->open_file(path->c_str())
                             : raw->open_buffer(const_cast<std::uint8_t*>(data), size);
  if (code != LIBRAW_SUCCESS) return RawProblem(code);
  const libraw_image_sizes_t& s = raw->imgdata.sizes;
  // Checked between opening and unpacking, before LibRaw allocates for the pixels; 8 bytes is its
  // working pixel of four 16-bit values.
  std::string problem = CheckPictureSize(s.raw_width, s.raw_height, 8);
  if (problem.empty()) problem = CheckPictureSize(s.width, s.height, 8);
  if (!problem.empty()) return problem;
  code = raw->unpack();
  if (code == LIBRAW_SUCCESS) code = raw->dcraw_process();
  if (code != LIBRAW_SUCCESS) return RawProblem(code);
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> image(
      raw->dcraw_make_mem_image(&code), LibRaw::dcraw_clear_mem);
  if (image == nullptr) return RawProblem(code);
  problem = CheckPictureSize(image->width, image->height, 8);
  if (!problem.empty()) return problem;
  // The exact match with data_size below keeps the copy within LibRaw's buffer; 6000 x 4000 in 3
  // channels needs 144,000,000 bytes.
  const std::size_t needed = std::size_t(image->width) * image->height * image->colors * 2;
  if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 ||
      (image->colors != 1 && image->colors != 3) || image->data_size != needed) {
    return "the camera raw file gives no 16-bit picture";
  }
  std::uint8_t* samples = memory(needed);
  if (samples == nullptr) return "not enough memory for the camera raw picture";
  std::memcpy(samples, image->data, needed);
  layout.Width = image->width;
  layout.Height = image->height;
  layout.Channels = image->colors;
  layout.Type = std::int32_t(SampleType::Unsigned16);
  layout.SampleBytes = needed;
  layout.IntegerValues = 1;
  // Gains are relative to green: multipliers 2048, 1024, 1536 give 2, 1, 1.5. The samples stay
  // unbalanced, and without a positive green multiplier the layout's gains are left as they were.
  const float* multipliers = raw->imgdata.color.cam_mul;
  if (image->colors == 3 && multipliers[1] > 0.0f) {
    for (int c = 0; c < 3; ++c) layout.DisplayGain[c] = multipliers[c] / multipliers[1];
  }
  return "";
}

}  // namespace

void DecodeRawSamples(const std::string* path, const std::uint8_t* data, std::size_t size,
                      const SampleMemory& memory, DecodedLayout& layout) {
  const std::string problem = Decode(path, data, size, memory, layout);
  if (!problem.empty()) SetDecodedProblem(layout, problem);
}
