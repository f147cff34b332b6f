#include "window/KeptPicture.hpp"

#include "terminal/ConsoleTerminal.hpp"
#include "window/QtPictureReader.hpp"

namespace {

struct KeptPictureState {
  Picture Kept;        // memory used again by the next load of the same size
  bool Valid = false;  // the last load succeeded and no JPEG or BMP was shown since
};
KeptPictureState Format;

}  // namespace

std::string LoadKeptFormatPicture(const std::string& path, PictureFormat format,
                                  std::int32_t scale) {
  Format.Valid = false;
  const std::string file = WinToDos(path);
  const std::string problem = LoadInto(Format.Kept, [&](Picture& recycled) {
    return LoadPictureOfFormat(file, format, scale, recycled);
  });
  Format.Valid = problem.empty();
  return problem;
}

const Picture* KeptFormatPicture() { return Format.Valid ? &Format.Kept : nullptr; }

void ReleaseKeptFormatPicture() {
  Format.Valid = false;
  Format.Kept = Picture{};
}
