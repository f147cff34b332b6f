// Camera raw pictures, decoded by the helper process (see IsolatedDecoding.hpp): LibRaw's
// parsers fail on crafted files in ways no status reports (a model name overflowing its
// buffer aborts the process), so such a failure ends only the helper.
#include "picture/RawPicture.hpp"

#include "picture/IsolatedDecoding.hpp"

std::string LoadRawPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    return DecodeIsolated(IsolatedFormat::CameraRaw, &path, nullptr, 0, scale, recycled);
  });
}

std::string LoadRawPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                           Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    return DecodeIsolated(IsolatedFormat::CameraRaw, nullptr, data, size, scale, recycled);
  });
}
