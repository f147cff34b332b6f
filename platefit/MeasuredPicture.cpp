#include "platefit/MeasuredPicture.hpp"

#include <filesystem>
#include <memory>
#include <system_error>

#include "picture/Picture.hpp"
#include "picture/PictureFile.hpp"
#include "picture/PictureValues.hpp"
#include "platefit/PictureGrey.hpp"
#include "platefit/Program.hpp"
#include "terminal/ConsoleTerminal.hpp"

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
  // As the window takes it: PNG, TIFF, FITS and camera raw by the content, else a JPEG by
  // its name or a BMP.
  PictureFormat format = FindPictureFormat(path);
  const bool grey = IsPictureFormatDecodedHere(format);
  if (!grey) format = IsJpegName(DosToWin(path)) ? PictureFormat::Jpeg : PictureFormat::Bmp;
  auto picture = std::make_shared<picture::Picture>();
  // The grey values are kept at full size whatever the display; a JPEG's or BMP's samples
  // are its display, so it is decoded whole.
  const std::string problem = LoadPicture(path, format, grey ? 8 : 1, *picture);
  if (!problem.empty()) {
    out.Problem = problem;
    return out;
  }
  out.SizeAsked = grey || format == PictureFormat::Jpeg;
  out.Values.Width = picture->Width;
  out.Values.Height = picture->Height;
  out.Values.Reduced = grey ? ReduceGrey(picture->Grey.data(), picture->Width, picture->Height, ReducedPictureSide)
                            : ReduceRgbWords(picture->Display.data(), picture->DisplayWidth, picture->DisplayHeight,
                                             ReducedPictureSide);
  out.Values.Source = [picture, path](const PixelRect& rect) {
    return GreyWindowOfValues(ReadPictureValues(*picture, path, rect.Left, rect.Top, rect.Width, rect.Height));
  };
  out.Ok = true;
  return out;
}
