// Picture files of any content, decoded in memory the way platefit decodes the
// photograph, and compared with what the bare decoders make of the same bytes.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>

#include <jpeglib.h>

#include "fuzz/Checks.hpp"
#include "window/MainWindow.hpp"
#include "picture/PictureFile.hpp"
#include "window/Drawing.hpp"
#include "window/Surface.hpp"

namespace {

// Limits of a decoded picture that the loader promises.
constexpr long long MaxSide = 30000;
constexpr long long MaxBytes = 1LL << 30;

// ---- libjpeg alone -------------------------------------------------------------------

struct BareErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void BareFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<BareErrors*>(info->err)->Jump, 1);
}

// The bytes decoded by libjpeg with its defaults, as 0xffRRGGBB words at 1/1. False when
// the library stops with an error, warns of corrupt data, or (arithmetic coding) meets
// the data's end before the picture's: the loader refuses those on purpose. Pictures
// beyond the loader's size limits are not compared (false).
bool BareJpeg(const std::string& bytes, DecodedPicture& picture) {
  jpeg_decompress_struct info;
  BareErrors errors;
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = BareFail;
  std::vector<JSAMPLE> row;
  if (setjmp(errors.Jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&info);
  const long long w = info.output_width, h = info.output_height;
  if (w > MaxSide || h > MaxSide || w * h * 4 > MaxBytes / 16) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  picture.Width = int(w);
  picture.Height = int(h);
  picture.Words.assign(std::size_t(w * h), 0);
  row.resize(std::size_t(w) * 3);
  bool endedEarly = false;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    for (long long x = 0; x < w; ++x) {
      picture.Words[std::size_t(y * w + x)] = 0xFF000000u | std::uint32_t(row[3 * x]) << 16 |
                                              std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
    }
    const int marker = info.unread_marker;
    if (info.arith_code && marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7)) {
      endedEarly = true;
    }
  }
  jpeg_finish_decompress(&info);
  const bool clean = errors.Manager.num_warnings == 0 && !endedEarly;
  jpeg_destroy_decompress(&info);
  return clean;
}

// ---- A small BMP reader --------------------------------------------------------------

std::uint32_t Little(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Uncompressed 24- and 32-bit bitmaps with a Windows header of 40 bytes or more, bottom-up
// or top-down, all rows present: the plain kind any program writes. False for any other.
bool SimpleBmp(const std::string& b, DecodedPicture& picture) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t header = Little(b, 14, 4);
  const std::int32_t width = std::int32_t(Little(b, 18, 4));
  const std::int32_t height = std::int32_t(Little(b, 22, 4));
  const std::uint32_t planes = Little(b, 26, 2), bits = Little(b, 28, 2);
  const std::uint32_t compression = Little(b, 30, 4), offset = Little(b, 10, 4);
  // Headers of 40, 108 and 124 bytes; the colour table of a true-colour picture is unused.
  if ((header != 40 && header != 108 && header != 124) || planes != 1 || compression != 0 ||
      (bits != 24 && bits != 32) || width <= 0 || height == 0 || height == INT32_MIN) {
    return false;
  }
  const long long rows = height < 0 ? -(long long)height : height;
  if (width > 4096 || rows > 4096) return false;  // larger ones are not compared
  const long long rowBytes = (width * (long long)bits + 31) / 32 * 4;
  if (offset < 14 + header || offset + rowBytes * rows > (long long)b.size()) return false;
  picture.Width = width;
  picture.Height = int(rows);
  picture.Words.assign(std::size_t(width * rows), 0);
  for (long long y = 0; y < rows; ++y) {
    const long long stored = height < 0 ? y : rows - 1 - y;
    const std::size_t at = std::size_t(offset + stored * rowBytes);
    for (long long x = 0; x < width; ++x) {
      const std::size_t p = at + std::size_t(x * (bits / 8));
      picture.Words[std::size_t(y * width + x)] =
          0xFF000000u | Little(b, p + 2, 1) << 16 | Little(b, p + 1, 1) << 8 | Little(b, p, 1);
    }
  }
  return true;
}

}  // namespace

void PreparePictureChecks() {
  // A hostile file may keep a decoding library busy for minutes: its helper ends after a
  // few processor seconds, and the load is refused as for a crash.
  setenv("MOON_DECODER_CPU_SECONDS", "2", 1);
  if (QGuiApplication::instance() == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "picture-check";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the toolkit's own exit handlers still need it.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
  }
  CreateSurface(320, 240);
}

std::string CheckPictureLoad(const std::string& bytes, bool jpeg) {
  DecodedPicture full;
  std::string problem;
  const bool ok = DecodePictureBytes(bytes, jpeg, 1, full, problem);
  if (ok) {
    if (!problem.empty()) return "a picture that loaded gave a problem";
    if (full.Width <= 0 || full.Height <= 0 || full.Width > MaxSide || full.Height > MaxSide ||
        4LL * full.Width * full.Height > MaxBytes) {
      return "a picture of " + std::to_string(full.Width) + " x " + std::to_string(full.Height) +
             " pixels was loaded";
    }
    if (full.Words.size() != std::size_t(full.Width) * std::size_t(full.Height)) {
      return "a loaded picture has another number of pixels than its size";
    }
    if (jpeg) {
      // One smaller scale per input, chosen by its size: 1/s is 1/1 divided by s, rounded up.
      const int scale = 2 << (bytes.size() % 3);
      DecodedPicture small;
      if (!DecodePictureBytes(bytes, true, scale, small, problem)) {
        return "the picture loads at 1/1 but not at 1/" + std::to_string(scale);
      }
      if (small.Width != (full.Width + scale - 1) / scale ||
          small.Height != (full.Height + scale - 1) / scale) {
        return "the picture at 1/" + std::to_string(scale) + " has another size than 1/1 gives";
      }
    }
  } else if (problem.empty()) {
    return "a failed load does not say why";
  }
  // What the bare decoder reads cleanly must load, with the same pixels.
  DecodedPicture bare;
  if (jpeg ? BareJpeg(bytes, bare) : SimpleBmp(bytes, bare)) {
    if (!ok) return "a picture that the bare decoder reads was refused: " + problem;
    if (bare.Width != full.Width || bare.Height != full.Height) {
      return "the loaded picture has another size than the bare decoder's";
    }
    if (bare.Words != full.Words) return "the loaded picture has other pixels than the bare decoder's";
  }
  return "";
}
