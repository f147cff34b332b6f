#include "platefit/MeasuredPicture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "picture/PictureFormat.hpp"
#include "platefit/FormatPictureSource.hpp"
#include "platefit/Program.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "window/Drawing.hpp"

namespace {

PixelRect Clipped(const PixelRect& rect, int width, int height) {
  const std::int64_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.Left} + std::max(rect.Width, 0), width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.Top} + std::max(rect.Height, 0), height);
  return PixelRect{int(left), int(top), int(std::max<std::int64_t>(right - left, 0)),
                   int(std::max<std::int64_t>(bottom - top, 0))};
}

}  // namespace

MeasuredPicture LoadMeasuredPicture(const std::string& path) {
  MeasuredPicture out;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    out.Problem = "no such file";
    return out;
  }
  if (std::filesystem::is_directory(status)) {
    out.Problem = "is a folder, not a picture";
    return out;
  }
  if (!std::filesystem::is_regular_file(status)) {
    out.Problem = "is not an ordinary file";
    return out;
  }
  if (std::filesystem::file_size(path, error) == 0 && !error) {
    out.Problem = "is empty";
    return out;
  }
  const PictureFormat format = FindPictureFormat(path);
  if (IsPictureFormatDecodedHere(format)) {
    FormatGreySource grey = LoadFormatGreySource(path, format, ReducedPictureSide);
    if (!grey.Ok) {
      out.Problem = grey.Problem;
      return out;
    }
    out.SizeAsked = true;
    out.Values.Width = grey.Width;
    out.Values.Height = grey.Height;
    out.Values.Reduced = std::move(grey.Reduced);
    out.Values.Source = std::move(grey.Source);
    out.Ok = true;
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in && !in.eof()) {
    out.Problem = "cannot be read";
    return out;
  }
  const bool jpeg = IsJpegName(DosToWin(path));
  auto decoded = std::make_shared<DecodedPicture>();
  std::string problem;
  if (!DecodePictureBytes(bytes, jpeg, 1, *decoded, problem)) {
    out.Problem = problem;
    return out;
  }
  out.SizeAsked = jpeg;
  out.Values.Width = decoded->Width;
  out.Values.Height = decoded->Height;
  out.Values.Reduced = ReduceRgbWords(decoded->Words.data(), decoded->Width, decoded->Height, ReducedPictureSide);
  out.Values.Source = [decoded](const PixelRect& rect) {
    const PixelRect r = Clipped(rect, decoded->Width, decoded->Height);
    std::vector<std::uint8_t> rgb(std::size_t(r.Width) * r.Height * 3);
    std::uint8_t* at = rgb.data();
    for (int j = 0; j < r.Height; ++j) {
      const std::uint32_t* row = decoded->Words.data() + std::size_t(r.Top + j) * decoded->Width + r.Left;
      for (int i = 0; i < r.Width; ++i, at += 3) {
        at[0] = std::uint8_t(row[i] >> 16);
        at[1] = std::uint8_t(row[i] >> 8);
        at[2] = std::uint8_t(row[i]);
      }
    }
    GreyWindow w = CutGreyWindow(rgb.data(), r.Width, r.Height, 3, std::size_t(r.Width) * 3,
                                 PixelRect{0, 0, r.Width, r.Height});
    w.Left = r.Left;
    w.Top = r.Top;
    w.PictureWidth = decoded->Width;
    w.PictureHeight = decoded->Height;
    return w;
  };
  out.Ok = true;
  return out;
}
