// SampleRows: rows of a decoder's 8-bit or 16-bit samples turned into the floats the
// kept picture holds (picture/Picture.hpp), for the readers of every format.
#pragma once

#include <cstdint>

// n samples of 1 byte (bytes 1) or of 2 bytes in the machine's order (bytes 2) as floats.
// The samples may lie in the memory of the floats and beyond (a row decoded into the end
// of the memory of its own floats): every group of samples is read before its floats are
// written, each float written at or before the place of samples already read.
template <int bytes>
void SamplesToFloats(const std::uint8_t* from, std::int64_t n, float* to);

// n signed 2-byte samples in the machine's order as floats; the floats lie apart from them.
void SignedSamplesToFloats(const std::uint8_t* from, std::int64_t n, float* to);

// n pixels of four 2-byte samples in the machine's order (red, green, blue, alpha) as the
// floats of red, green and blue; the alpha is left out. The floats lie apart from the samples.
void ColourAlphaSamplesToFloats(const std::uint8_t* from, std::int64_t n, float* to);
