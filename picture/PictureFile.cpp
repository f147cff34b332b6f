// Every format's decoder behind one call.
#include "picture/PictureFile.hpp"

#include "picture/BmpPicture.hpp"
#include "picture/FitsPicture.hpp"
#include "picture/JpegPicture.hpp"
#include "picture/QtPictureReader.hpp"
#include "picture/RawPicture.hpp"
#include "picture/TiffPicture.hpp"

namespace {

const char* const NotDecodedHere = "not a PNG, TIFF, FITS or camera raw file";
const char* const NotAPicture = "not a picture file of a known format";

}  // namespace

// JPEG and BMP go straight to their decoders, every other known format on to LoadPictureOfFormat.
// Only the BMP call drops scale, so a scale of 4 leaves a BMP's display as large as a scale of 1.
std::string LoadPicture(const std::string& path, PictureFormat format, std::int32_t scale,
                        Picture& picture) {
  switch (format) {
    case PictureFormat::Jpeg: return LoadJpegPicture(path, scale, picture);
    case PictureFormat::Bmp: return LoadBmpPicture(path, picture);
    // The caller may pass a picture that still holds an earlier file, so it is emptied before the
    // problem is returned.
    case PictureFormat::Unknown: picture = Picture(); return NotAPicture;
    default: return LoadPictureOfFormat(path, format, scale, picture);
  }
}

// Keeps the same cases as the overload for a path; a format added to one switch has to be added to
// the other, or a file and its bytes would load differently.
std::string LoadPicture(const std::uint8_t* data, std::size_t size, PictureFormat format,
                        std::int32_t scale, Picture& picture) {
  switch (format) {
    case PictureFormat::Jpeg: return LoadJpegPicture(data, size, scale, picture);
    case PictureFormat::Bmp: return LoadBmpPicture(data, size, picture);
    case PictureFormat::Unknown: picture = Picture(); return NotAPicture;
    default: return LoadPictureOfFormat(data, size, format, scale, picture);
  }
}

std::string LoadPictureOfFormat(const std::string& path, PictureFormat format,
                                std::int32_t scale, Picture& picture) {
  switch (format) {
    case PictureFormat::Png: return LoadQtPicture(path, format, scale, picture);
    case PictureFormat::Tiff: return LoadTiffPicture(path, scale, picture);
    case PictureFormat::Fits: return LoadFitsPicture(path, scale, picture);
    case PictureFormat::CameraRaw: return LoadRawPicture(path, scale, picture);
    // JPEG, BMP and Unknown end here, and so would a new format without a case of its own: it
    // would compile and be answered with NotDecodedHere.
    default: break;
  }
  picture = Picture();
  return NotDecodedHere;
}

std::string LoadPictureOfFormat(const std::uint8_t* data, std::size_t size,
                                PictureFormat format, std::int32_t scale, Picture& picture) {
  switch (format) {
    case PictureFormat::Png: return LoadQtPicture(data, size, format, scale, picture);
    case PictureFormat::Tiff: return LoadTiffPicture(data, size, scale, picture);
    case PictureFormat::Fits: return LoadFitsPicture(data, size, scale, picture);
    case PictureFormat::CameraRaw: return LoadRawPicture(data, size, scale, picture);
    default: break;
  }
  picture = Picture();
  return NotDecodedHere;
}

std::string PictureHeaderProblem(const std::string& path, PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return JpegHeaderProblem(path);
    case PictureFormat::Bmp: return BmpHeaderProblem(path);
    // Empty here means only that nothing was checked, not that the file can be decoded.
    default: return "";
  }
}

// The JPEG or BMP choice is the caller's and is not compared with the bytes; a wrong choice
// reaches the decoder as it is.
bool DecodePictureBytes(std::string_view bytes, bool pictureIsJpeg, std::int32_t pictureScale,
                        DecodedPicture& decoded, std::string& problem) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Picture picture;
  problem = pictureIsJpeg ? LoadJpegPicture(data, bytes.size(), pictureScale, picture)
                          : LoadBmpPicture(data, bytes.size(), picture);
  // Reset on failure too, so that a decoded used again never keeps the words of an earlier picture
  // beside a new problem.
  decoded = DecodedPicture{};
  if (!problem.empty()) return false;
  // The size is that of the display, not of the file: a JPEG decoded at a reduced scale has fewer
  // words than its full size, and Width and Height must match Words.
  decoded.Width = picture.DisplayWidth;
  decoded.Height = picture.DisplayHeight;
  decoded.Words = std::move(picture.Display);
  return true;
}
