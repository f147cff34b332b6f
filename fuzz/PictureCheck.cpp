// Picture files of any content, loaded the way platefit loads the photograph.
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <unistd.h>

#include <QGuiApplication>

#include "fuzz/Checks.hpp"
#include "window/FensterGraf.hpp"
#include "window/Kern2Graf.hpp"
#include "window/Surface.hpp"

namespace {

std::string PicturePath(bool jpeg) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/moon-picture-check-" +
         std::to_string(getpid()) + (jpeg ? ".jpg" : ".bmp");
}

// Limits of a decoded picture that the loader promises.
constexpr long long MaxSide = 30000;
constexpr long long MaxBytes = 1LL << 30;

}  // namespace

void PreparePictureChecks() {
  if (QGuiApplication::instance() == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "picture-check";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the toolkit's own exit handlers still need it.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
  }
  CreateSurface(320, 240);
}

std::string CheckPictureLoad(const std::string& bytes, bool jpeg) {
  const std::string path = PicturePath(jpeg);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "the picture file could not be written";
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) return "the picture file could not be written";

  std::vector<std::string> messages;
  SetErrorMessageHook([&](const std::string& text) { messages.push_back(text); });
  std::string failure;
  PictureSize full;
  const int scales[] = {1, 2, 4, 8};
  for (const int scale : jpeg ? std::vector<int>(scales, scales + 4) : std::vector<int>{1}) {
    messages.clear();
    const bool ok = ShowPicture(path, 0, 0, jpeg, scale);
    const PictureSize size = KeptPictureSize(jpeg);
    if (ok) {
      if (!messages.empty()) failure = "a picture that loaded gave an error message";
      if (size.Width <= 0 || size.Height <= 0 || size.Width > MaxSide || size.Height > MaxSide ||
          4LL * size.Width * size.Height > MaxBytes) {
        failure = "a picture of " + std::to_string(size.Width) + " x " +
                  std::to_string(size.Height) + " pixels was loaded";
      }
      if (scale == 1) full = size;
      if (scale > 1 && full.Width > 0 &&
          (size.Width != (full.Width + scale - 1) / scale ||
           size.Height != (full.Height + scale - 1) / scale)) {
        failure = "the picture at 1/" + std::to_string(scale) + " has another size than 1/1 gives";
      }
    } else {
      const std::string start = "Cannot load the picture " + path + ": ";
      if (messages.size() != 1) {
        failure = "a failed load gave " + std::to_string(messages.size()) + " messages";
      } else if (messages[0].rfind(start, 0) != 0 || messages[0].size() == start.size()) {
        failure = "the message of a failed load does not name the file and the problem";
      }
      if (size.Width != 0 || size.Height != 0) failure = "a failed load leaves a picture to draw";
    }
    if (!failure.empty()) break;
  }
  SetErrorMessageHook(nullptr);
  std::remove(path.c_str());
  return failure;
}
