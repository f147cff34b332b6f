// A picture's values for a rectangle, and a whole file's grey values.
#include "picture/PictureValues.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "picture/JpegPicture.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFile.hpp"

namespace {

// The rectangle clipped to a picture of width x height.
void Clip(PictureValues& v, std::int32_t left, std::int32_t top, std::int32_t width,
          std::int32_t height) {
  // The sums are taken in 64 bits, so a left near the 32-bit limit plus a width cannot overflow,
  // and a negative width counts as 0. FullWidth and FullHeight must be set beforehand. Left -5 and
  // width 20 in a picture 100 wide give right 15, Left 0 and Width 15.
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{left} + std::max(width, 0), v.FullWidth);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{top} + std::max(height, 0), v.FullHeight);
  v.Left = std::max(left, 0);
  v.Top = std::max(top, 0);
  // A rectangle wholly outside gets size 0, not a negative one: left 120 in a width of 100 gives
  // -20, raised to 0.
  v.Width = std::int32_t(std::max<std::int64_t>(right - v.Left, 0));
  v.Height = std::int32_t(std::max<std::int64_t>(bottom - v.Top, 0));
}

}  // namespace

PictureValues ReadPictureValues(const Picture& shown, const std::string& path, std::int32_t left,
                                std::int32_t top, std::int32_t width, std::int32_t height) {
  PictureValues v;
  // Grey values are kept at full size whatever the display's scale, so they are tried before
  // Scale.
  if (!shown.Grey.empty()) {
    v.FullWidth = shown.Width;
    v.FullHeight = shown.Height;
    Clip(v, left, top, width, height);
    v.Grey.resize(std::size_t(v.Width) * v.Height);
    CopyGreyWindow(shown, v.Left, v.Top, v.Width, v.Height, v.Grey.data());
    v.Ok = true;
    return v;
  }
  if (shown.Display.empty()) {
    v.Problem = "no picture is shown";
    return v;
  }
  // Display is reduced here, so the rectangle goes unclipped to a fresh decode, and v takes the
  // position and size that r reports.
  if (shown.Scale != 1) {
    JpegRectangle r;
    v.Problem = ReadJpegRectangle(path, left, top, width, height, r);
    v.FullWidth = r.FullWidth;
    v.FullHeight = r.FullHeight;
    v.Left = r.Left;
    v.Top = r.Top;
    v.Width = r.Width;
    v.Height = r.Height;
    v.Rgb = std::move(r.Rgb);
    v.Ok = v.Problem.empty();
    return v;
  }
  v.FullWidth = shown.DisplayWidth;
  v.FullHeight = shown.DisplayHeight;
  Clip(v, left, top, width, height);
  v.Rgb.resize(std::size_t(v.Width) * v.Height * 3);
  std::uint8_t* out = v.Rgb.data();
  for (std::int32_t j = 0; j < v.Height; ++j) {
    const std::uint32_t* in = shown.Display.data() + std::size_t(v.Top + j) * shown.DisplayWidth + v.Left;
    for (std::int32_t i = 0; i < v.Width; ++i, out += 3) {
      // Each cast keeps the low byte alone: 0x102030 gives 16, 32, 48.
      out[0] = std::uint8_t(in[i] >> 16);
      out[1] = std::uint8_t(in[i] >> 8);
      out[2] = std::uint8_t(in[i]);
    }
  }
  v.Ok = true;
  return v;
}

FullGreyPicture ReadFullGreyPicture(const std::string& path) {
  FullGreyPicture full;
  full.Format = FindPictureFormat(path);
  // An unknown format does not end the call by itself: only a failed open returns here, and a file
  // that opens goes on to LoadPicture for its problem text.
  if (full.Format == PictureFormat::Unknown) {
    // Say why a file that cannot be read is not one.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      full.Problem = std::strerror(errno);
      return full;
    }
    std::fclose(file);
  }
  Picture picture;
  // At scale 1 Display is full size, so the colour branch below gets one value per pixel.
  full.Problem = LoadPicture(path, full.Format, 1, picture);
  if (!full.Problem.empty()) return full;
  full.Width = picture.Width;
  full.Height = picture.Height;
  if (!picture.Grey.empty()) {
    full.EightBit = !picture.Stretched;
    full.Grey = std::move(picture.Grey);
  } else {
    full.EightBit = true;
    full.Grey.resize(picture.Display.size());
    for (std::size_t i = 0; i < picture.Display.size(); ++i) {
      const std::uint32_t c = picture.Display[i];
      const int sum = int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF);
      full.Grey[i] = float(sum) / 3.0f;
    }
  }
  full.Ok = true;
  return full;
}
