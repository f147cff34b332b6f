/*
 * Gives the full size of the shown picture and the samples of one rectangle of it, from the
 * cheapest source that has them at full size. Both public functions try the kept format picture
 * first (grey values), then the kept pixels at scale 1 (RGB), and go back to the JPEG file only
 * when the kept copy is reduced. Whichever source answers, the rectangle is clipped to the picture
 * before anything is copied, and one that misses the picture gives Ok with no values.
 */
#include "window/PictureValues.hpp"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "terminal/ConsoleTerminal.hpp"
#include "window/KeptPicture.hpp"
#include "window/JpegErrors.hpp"
#include "window/Drawing.hpp"

namespace {

// The file was decoded whole when it was shown; warnings here change no value of the
// rectangle that the shown picture does not have too.
void CropMessage(j_common_ptr, int) {}

// Reads the header, and with a rectangle its rows at full size. The rectangle is clipped
// to the picture first.
bool ReadJpeg(const std::string& path, PictureValues& v, bool withValues) {
  // errno has to be read straight after the failed open, before another call can change it.
  std::FILE* file = std::fopen(WinToDos(path).c_str(), "rb");
  if (file == nullptr) {
    v.Problem = std::strerror(errno);
    return false;
  }
  jpeg_decompress_struct info;
  JpegErrors errors;
  // The handlers go in before the decoder is created, because creating it can already report an
  // error. A fatal error then jumps back to the setjmp below with its text in errors.Message.
  UseJpegErrors(info, errors, CropMessage);
  if (setjmp(errors.Jump) != 0) {
    v.Problem = errors.Message;
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  v.FullWidth = std::int32_t(info.image_width);
  v.FullHeight = std::int32_t(info.image_height);
  // The right and bottom edges are taken before Left and Top are raised to 0, so the part cut off
  // is also lost from the size: Left -10, Width 50 gives right 40, then Left 0, Width 40.
  const std::int32_t right = std::min(v.Left + v.Width, v.FullWidth);
  const std::int32_t bottom = std::min(v.Top + v.Height, v.FullHeight);
  v.Left = std::max(v.Left, 0);
  v.Top = std::max(v.Top, 0);
  v.Width = std::max(right - v.Left, 0);
  v.Height = std::max(bottom - v.Top, 0);
  if (!withValues || v.Width == 0 || v.Height == 0) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
  }
  // Must stand between reading the header, which sets the defaults, and starting the decoder; the
  // copying below counts on three bytes per pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The decoder widens the band of columns to whole blocks: xoffset, width say where it lies.
  JDIMENSION xoffset = JDIMENSION(v.Left), cropWidth = JDIMENSION(v.Width);
  jpeg_crop_scanline(&info, &xoffset, &cropWidth);
  if (v.Top > 0) jpeg_skip_scanlines(&info, JDIMENSION(v.Top));
  std::vector<std::uint8_t> row(std::size_t(info.output_width) * 3);
  v.Rgb.resize(std::size_t(v.Width) * v.Height * 3);
  // Bytes to skip in each decoded row. With Left 100 and blocks 16 pixels wide the band starts at
  // 96, so the copy starts at byte 12.
  const std::size_t from = std::size_t(v.Left - std::int32_t(xoffset)) * 3;
  for (std::int32_t j = 0; j < v.Height; ++j) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    std::memcpy(v.Rgb.data() + std::size_t(j) * v.Width * 3, row.data() + from, std::size_t(v.Width) * 3);
  }
  // The rest of the picture is not needed.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

}  // namespace

FullPictureSize ShownPictureFullSize(const std::string& path, bool pictureIsJpeg) {
  if (const Picture* picture = KeptFormatPicture()) return {picture->Width, picture->Height};
  const KeptPixels kept = KeptPicturePixels(pictureIsJpeg);
  if (kept.Words == nullptr) return {};
  if (kept.Scale == 1) return {kept.Width, kept.Height};
  PictureValues v;
  // Only the header is read here; a file that can no longer be opened or read gives 0 x 0.
  if (!ReadJpeg(path, v, false)) return {};
  return {v.FullWidth, v.FullHeight};
}

PictureValues ShownPictureValues(const std::string& path, bool pictureIsJpeg, std::int32_t left,
                                 std::int32_t top, std::int32_t width, std::int32_t height) {
  PictureValues v;
  v.Left = left;
  v.Top = top;
  v.Width = std::max(width, 0);
  v.Height = std::max(height, 0);
  if (const Picture* picture = KeptFormatPicture()) {
    v.FullWidth = picture->Width;
    v.FullHeight = picture->Height;
    // Summed in 64 bits, so a large left plus width cannot overflow before it is limited to the
    // picture.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{left} + v.Width, picture->Width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{top} + v.Height, picture->Height);
    v.Left = std::max(left, 0);
    v.Top = std::max(top, 0);
    // A rectangle wholly to the right gives a negative difference, made 0: left 700, width 20 in a
    // picture 640 wide is 640 - 700 = -60.
    v.Width = std::int32_t(std::max<std::int64_t>(right - v.Left, 0));
    v.Height = std::int32_t(std::max<std::int64_t>(bottom - v.Top, 0));
    v.Grey.resize(std::size_t(v.Width) * v.Height);
    CopyGreyWindow(*picture, v.Left, v.Top, v.Width, v.Height, v.Grey.data());
    v.Ok = true;
    return v;
  }
  const KeptPixels kept = KeptPicturePixels(pictureIsJpeg);
  if (kept.Words == nullptr) {
    v.Problem = "no picture is shown";
    return v;
  }
  if (kept.Scale != 1) {
    v.Ok = ReadJpeg(path, v, true);
    return v;
  }
  v.FullWidth = kept.Width;
  v.FullHeight = kept.Height;
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{left} + v.Width, kept.Width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{top} + v.Height, kept.Height);
  v.Left = std::max(left, 0);
  v.Top = std::max(top, 0);
  v.Width = std::int32_t(std::max<std::int64_t>(right - v.Left, 0));
  v.Height = std::int32_t(std::max<std::int64_t>(bottom - v.Top, 0));
  v.Rgb.resize(std::size_t(v.Width) * v.Height * 3);
  std::uint8_t* out = v.Rgb.data();
  for (std::int32_t j = 0; j < v.Height; ++j) {
    // Rows lie WordsPerRow apart, which need not equal Width.
    const std::uint32_t* in = kept.Words + std::size_t(v.Top + j) * kept.WordsPerRow + v.Left;
    for (std::int32_t i = 0; i < v.Width; ++i, out += 3) {
      // Red is in bits 16 to 23, green in 8 to 15, blue in the lowest: 0x00123456 gives 0x12,
      // 0x34, 0x56.
      out[0] = std::uint8_t(in[i] >> 16);
      out[1] = std::uint8_t(in[i] >> 8);
      out[2] = std::uint8_t(in[i]);
    }
  }
  v.Ok = true;
  return v;
}
