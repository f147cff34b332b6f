/*
 * Answers for the shown picture by looking up the kept one and passing the request on. Without a
 * kept picture the size is 0 x 0 and the values carry only a Problem; path matters only for
 * reading values.
 */
#include "window/ShownValues.hpp"

#include "terminal/ConsoleTerminal.hpp"
#include "window/KeptPicture.hpp"

FullPictureSize ShownPictureFullSize(const std::string&, bool pictureIsJpeg) {
  const Picture* picture = ShownKeptPicture(pictureIsJpeg);
  if (picture == nullptr) return {};
  return {picture->Width, picture->Height};
}

PictureValues ShownPictureValues(const std::string& path, bool pictureIsJpeg, std::int32_t left,
                                 std::int32_t top, std::int32_t width, std::int32_t height) {
  const Picture* picture = ShownKeptPicture(pictureIsJpeg);
  if (picture == nullptr) {
    PictureValues v;
    v.Problem = "no picture is shown";
    return v;
  }
  return ReadPictureValues(*picture, WinToDos(path), left, top, width, height);
}
