// Camera raw through LibRaw, run in a child process: LibRaw's parsers fail on crafted
// files in ways no status reports (a model name overflowing its buffer aborts the
// process), so the decoding runs where such a failure ends only the child. The child
// hands the decoded 16-bit picture back through shared memory; the picture is made here.
#include "picture/RawPicture.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libraw/libraw.h>

namespace {

std::string RawProblem(int code) {
  return std::string("not a readable camera raw file (") + libraw_strerror(code) + ")";
}

// What the child leaves at the start of the shared memory; the samples follow.
struct Decoded {
  char Problem[256];  // empty when the picture was decoded
  std::int32_t Width;
  std::int32_t Height;
  std::int32_t Colours;
  float Multipliers[4];  // the camera's as-shot white balance
};
constexpr std::size_t SamplesOffset = 4096;
// The decoded picture (6 bytes per pixel) is at most the 8-byte-per-pixel limit.
constexpr std::size_t SharedBytes = SamplesOffset + std::size_t(MaxPictureBytes);

void NoDataMessage(void*, const char*, const int) {}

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
  raw.set_dataerror_handler(NoDataMessage, nullptr);
}

void SetProblem(Decoded& d, const std::string& problem) {
  std::strncpy(d.Problem, problem.c_str(), sizeof d.Problem - 1);
  d.Problem[sizeof d.Problem - 1] = '\0';
}

// In the child: decodes into the shared memory.
void DecodeInChild(const std::string* path, const std::uint8_t* data, std::size_t size,
                   std::uint8_t* shared) {
  Decoded& d = *reinterpret_cast<Decoded*>(shared);
  auto raw = std::make_unique<LibRaw>();
  SetLinear(*raw);
  int code = path != nullptr ? raw->open_file(path->c_str())
                             : raw->open_buffer(const_cast<std::uint8_t*>(data), size);
  if (code != LIBRAW_SUCCESS) return SetProblem(d, RawProblem(code));
  const libraw_image_sizes_t& s = raw->imgdata.sizes;
  std::string problem = CheckPictureSize(s.raw_width, s.raw_height, 8);
  if (problem.empty()) problem = CheckPictureSize(s.width, s.height, 8);
  if (!problem.empty()) return SetProblem(d, problem);
  code = raw->unpack();
  if (code == LIBRAW_SUCCESS) code = raw->dcraw_process();
  if (code != LIBRAW_SUCCESS) return SetProblem(d, RawProblem(code));
  libraw_processed_image_t* image = raw->dcraw_make_mem_image(&code);
  if (image == nullptr) return SetProblem(d, RawProblem(code));
  problem = CheckPictureSize(image->width, image->height, 8);
  if (problem.empty() && (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 ||
                          (image->colors != 1 && image->colors != 3))) {
    problem = "the camera raw file gives no 16-bit picture";
  }
  if (problem.empty() && image->data_size > SharedBytes - SamplesOffset) {
    problem = "the picture of " + std::to_string(image->width) + " x " +
              std::to_string(image->height) + " pixels is too large";
  }
  if (!problem.empty()) {
    LibRaw::dcraw_clear_mem(image);
    return SetProblem(d, problem);
  }
  d.Width = image->width;
  d.Height = image->height;
  d.Colours = image->colors;
  std::memcpy(d.Multipliers, raw->imgdata.color.cam_mul, sizeof d.Multipliers);
  std::memcpy(shared + SamplesOffset, image->data, image->data_size);
  LibRaw::dcraw_clear_mem(image);
}

std::string Decode(const std::string* path, const std::uint8_t* data, std::size_t size,
                   std::int32_t scale, Picture& picture) {
  void* mapping = mmap(nullptr, SharedBytes, PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return "not enough memory for the camera raw decoder";
  auto* shared = static_cast<std::uint8_t*>(mapping);
  std::unique_ptr<void, std::function<void(void*)>> unmap(
      mapping, [](void* m) { munmap(m, SharedBytes); });
  Decoded& d = *reinterpret_cast<Decoded*>(shared);
  SetProblem(d, "the camera raw decoder gave no picture");

  const pid_t child = fork();
  if (child < 0) return "the camera raw decoder could not be started";
  if (child == 0) {
    // A failure in the library ends the child quietly, not through the parent's handlers.
    for (const int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(s, SIG_DFL);
    d.Problem[0] = '\0';
    DecodeInChild(path, data, size, shared);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the camera raw decoder failed on this file";
  }
  if (d.Problem[0] != '\0') return d.Problem;

  const std::int64_t width = d.Width;
  const int channels = d.Colours;
  const auto* samples = reinterpret_cast<const std::uint16_t*>(shared + SamplesOffset);
  PictureRows rows;
  rows.Width = d.Width;
  rows.Height = d.Height;
  rows.Channels = channels;
  rows.IntegerValues = true;
  rows.ReadRow = [&](std::int32_t y, float* row) {
    const std::uint16_t* from = samples + std::int64_t(y) * width * channels;
    for (std::int64_t i = 0; i < width * channels; ++i) row[i] = float(from[i]);
  };
  if (channels == 3 && d.Multipliers[1] > 0.0f) {
    for (int c = 0; c < 3; ++c) rows.DisplayGain[c] = d.Multipliers[c] / d.Multipliers[1];
  }
  return MakePicture(rows, scale, PictureFormat::CameraRaw, picture);
}

}  // namespace

std::string LoadRawPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) { return Decode(&path, nullptr, 0, scale, recycled); });
}

std::string LoadRawPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                           Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) { return Decode(nullptr, data, size, scale, recycled); });
}
