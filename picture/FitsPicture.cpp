// FITS pictures, decoded by the helper process (see IsolatedDecoding.hpp).
#include "picture/FitsPicture.hpp"

#include "picture/IsolatedDecoding.hpp"

// Inside LoadInto, each overload has DecodeIsolated run the helper on one source, a path or bytes
// in memory; a null path is what tells DecodeIsolated to send the bytes.
std::string LoadFitsPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    return DecodeIsolated(IsolatedFormat::Fits, &path, nullptr, 0, scale, recycled);
  });
}

std::string LoadFitsPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    return DecodeIsolated(IsolatedFormat::Fits, nullptr, data, size, scale, recycled);
  });
}
