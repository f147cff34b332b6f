// Picture files of any content decoded into the kept picture (PNG/TIFF, FITS, camera raw).
#include <string>

#include "fuzz/Checks.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFormat.hpp"
#include "picture/PictureFile.hpp"

// Decodes the same bytes at full size and at a quarter, and holds each result to one of two
// outcomes: a complete picture, or a one-line problem with the picture emptied. For PNG and TIFF
// the format found in the content replaces the one asked for, and the loaded picture must name
// that one.
std::string CheckDecodedPicture(const std::string& bytes, PictureFormat format) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (format == PictureFormat::Png || format == PictureFormat::Tiff) {
    const PictureFormat found = FindPictureFormat(data, bytes.size());
    if (found == PictureFormat::Png || found == PictureFormat::Tiff) format = found;
  }
  for (const int scale : {1, 4}) {
    Picture picture;
    // A load that fails without clearing its target is caught below, because this width would
    // still be there.
    picture.Width = 3;  // a picture from before
    const std::string problem = LoadPictureOfFormat(data, bytes.size(), format, scale, picture);
    if (problem.empty()) {
      // 64-bit sides keep the byte count 4 * w * h from overflowing int.
      const std::int64_t w = picture.Width, h = picture.Height;
      if (w < 1 || h < 1 || w > MaxPictureSide || h > MaxPictureSide || 4 * w * h > MaxPictureBytes)
        return "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels was loaded";
      if (picture.Grey.size() != std::size_t(w * h)) return "the grey values do not fill the picture";
      // Display sides round up: 10 pixels at scale 4 give (10 + 3) / 4 = 3.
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
  }
  return "";
}
