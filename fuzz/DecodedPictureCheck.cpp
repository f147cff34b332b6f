// Picture files of any content decoded into the kept picture (PNG/TIFF, FITS, camera raw).
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fuzz/Checks.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFormat.hpp"
#include "picture/PictureFile.hpp"

namespace {

// The properties of one load at 1/scale that gave problem and picture.
std::string CheckLoaded(const std::string& problem, const Picture& picture, int scale, PictureFormat format) {
  if (problem.empty()) {
    const std::int64_t w = picture.Width, h = picture.Height;
    if (w < 1 || h < 1 || w > MaxPictureSide || h > MaxPictureSide || 4 * w * h > MaxPictureBytes)
      return "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels was loaded";
    if (picture.Grey.size() != std::size_t(w * h)) return "the grey values do not fill the picture";
    if (picture.Scale != scale || picture.DisplayWidth != (w + scale - 1) / scale ||
        picture.DisplayHeight != (h + scale - 1) / scale ||
        picture.Display.size() != std::size_t(picture.DisplayWidth) * std::size_t(picture.DisplayHeight))
      return "the display has another size than the picture at 1/" + std::to_string(scale);
    for (const std::uint32_t pixel : picture.Display)
      if (pixel >> 24 != 0xFF) return "a display pixel is not opaque";
    if (picture.Format != format) return "the picture names another format";
  } else {
    if (problem.find('\n') != std::string::npos) return "a problem of more than one line";
    if (picture.Width != 0 || picture.Height != 0 || !picture.Grey.empty() || !picture.Display.empty())
      return "a failed load leaves a picture";
    const std::string message = PictureLoadMessage("x.pic", problem);
    if (message.rfind("Cannot load the picture x.pic: ", 0) != 0) return "the message does not name the file";
  }
  return "";
}

// The same grey values, NaN where the other has NaN.
bool SameGrey(const Picture& a, const Picture& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.Grey.size() != b.Grey.size()) return false;
  for (std::size_t i = 0; i < a.Grey.size(); ++i) {
    if (std::isnan(a.Grey[i]) != std::isnan(b.Grey[i])) return false;
    if (!std::isnan(a.Grey[i]) && a.Grey[i] != b.Grey[i]) return false;
  }
  return true;
}

}  // namespace

std::string CheckDecodedPicture(const std::string& bytes, PictureFormat format) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (format == PictureFormat::Png || format == PictureFormat::Tiff) {
    const PictureFormat found = FindPictureFormat(data, bytes.size());
    if (found == PictureFormat::Png || found == PictureFormat::Tiff) format = found;
  }
  for (const int scale : {1, 4}) {
    Picture picture;
    picture.Width = 3;  // a picture from before
    const std::string problem = LoadPictureOfFormat(data, bytes.size(), format, scale, picture);
    const std::string failure = CheckLoaded(problem, picture, scale, format);
    if (!failure.empty()) return failure;
  }
  return "";
}

std::string CheckDecodedPictureFile(const std::string& bytes, PictureFormat format) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("moon-fuzz-picture-" + std::to_string(getpid()));
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) return "the picture file could not be written";
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::string failure;
  for (const int scale : {1, 4}) {
    Picture fromFile, fromMemory;
    fromFile.Width = 3;  // a picture from before
    const std::string problem = LoadPictureOfFormat(file.string(), format, scale, fromFile);
    failure = CheckLoaded(problem, fromFile, scale, format);
    if (!failure.empty()) break;
    if (problem.empty() && LoadPictureOfFormat(data, bytes.size(), format, scale, fromMemory).empty() &&
        !SameGrey(fromFile, fromMemory)) {
      failure = "the file and the same bytes in memory give other grey values";
      break;
    }
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return failure;
}
