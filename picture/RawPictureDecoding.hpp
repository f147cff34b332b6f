// RawPictureDecoding: a camera raw file's samples through LibRaw, as the decoder helper
// hands them back (see IsolatedDecoding): linear, demosaiced 16-bit values as
// RawPicture.hpp describes them, the channels of a pixel together, the top row first; the
// camera's as-shot white balance as the display's gains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/IsolatedDecoding.hpp"

// Decodes the raw file at path, or the size bytes at data when path is null. Fills layout
// and the samples from memory, or sets layout.Problem.
void DecodeRawSamples(const std::string* path, const std::uint8_t* data, std::size_t size,
                      const SampleMemory& memory, DecodedLayout& layout);
