/*
 * Decodes a picture once and hands out a function that cuts clipped grey windows from it, together
 * with a reduced copy for a first look at the whole.
 */
#include "platefit/FormatPictureSource.hpp"

#include <algorithm>
#include <memory>

#include "picture/Picture.hpp"
#include "window/QtPictureReader.hpp"

FormatGreySource LoadFormatGreySource(const std::string& path, PictureFormat format, int reducedSide) {
  FormatGreySource out;
  // Shared because the function below holds it: the decoded picture lives as long as a copy of
  // Source does.
  auto picture = std::make_shared<Picture>();
  // The display is not needed: the smallest one is made.
  out.Problem = LoadPictureOfFormat(path, format, 8, *picture);
  // On failure Source stays empty and must not be called.
  if (!out.Problem.empty()) return out;
  out.Width = picture->Width;
  out.Height = picture->Height;
  out.Reduced = ReduceGrey(picture->Grey.data(), picture->Width, picture->Height, reducedSide);
  out.Source = [picture](const PixelRect& rect) {
    // Edges are worked out in 64 bits, and a negative width counts as 0. Left -5 with width 20
    // gives columns 0 to 14.
    const std::int64_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.Left} + std::max(rect.Width, 0), picture->Width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{rect.Top} + std::max(rect.Height, 0), picture->Height);
    GreyWindow w;
    w.Left = int(left);
    w.Top = int(top);
    w.Width = int(std::max<std::int64_t>(right - left, 0));
    w.Height = int(std::max<std::int64_t>(bottom - top, 0));
    w.PictureWidth = picture->Width;
    w.PictureHeight = picture->Height;
    w.Samples.resize(std::size_t(w.Width) * w.Height);
    CopyGreyWindow(*picture, w.Left, w.Top, w.Width, w.Height, w.Samples.data());
    return w;
  };
  out.Ok = true;
  return out;
}
