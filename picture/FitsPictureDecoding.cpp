// FITS through CFITSIO: every call takes the status and does nothing after a failure,
// so each sequence of calls is checked once at its end.
#include "picture/FitsPictureDecoding.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include <fitsio.h>

#include "astro/NumberText.hpp"

namespace {

constexpr int MaxAxes = 9;
// Extensions looked through for the first image.
constexpr int MaxExtensionsSearched = 1000;
// Rows of 64-bit floats converted at a time.
constexpr LONGLONG RowsPerRun = 64;

// How the values are read: as floats, as doubles (beyond the float range), or as the
// file's own 16-bit integers, which CFITSIO hands without its conversion through doubles.
enum class Reading { Floats, Doubles, Signed16, Unsigned16 };

std::string FitsProblem(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  fits_clear_errmsg();
  return std::string("not a readable FITS file (") + text + ")";
}

struct Image {
  int Bitpix = 0;
  int Axes = 0;
  LONGLONG Size[MaxAxes] = {};
};

// Moves to the picture's header unit: the primary one, or the first image extension
// when the primary one has no data.
int FindImage(fitsfile* file, Image& image, int& status) {
  fits_get_img_paramll(file, MaxAxes, &image.Bitpix, &image.Axes, image.Size, &status);
  for (int n = 0; status == 0 && image.Axes == 0 && n < MaxExtensionsSearched; ++n) {
    int type = 0;
    fits_movrel_hdu(file, 1, &type, &status);
    if (status == END_OF_FILE) {
      status = 0;
      fits_clear_errmsg();
      return -1;
    }
    if (status == 0 && type == IMAGE_HDU) {
      fits_get_img_paramll(file, MaxAxes, &image.Bitpix, &image.Axes, image.Size, &status);
      if (status == 0 && image.Axes == 0) return -1;  // the first image extension is empty
    }
  }
  return image.Axes == 0 ? -1 : 0;
}

// The number on the card of key in the current header, or nothing.
std::optional<double> CardNumber(fitsfile* file, const char* key) {
  char card[FLEN_CARD] = {};
  int status = 0;
  fits_read_card(file, key, card, &status);
  fits_clear_errmsg();
  if (status != 0) return std::nullopt;
  return FitsCardNumber(std::string(card, strnlen(card, sizeof card)));
}

struct Scaling {
  double Zero = 0.0;
  double Scale = 1.0;
  bool HasBlank = false;
};

Scaling ReadScaling(fitsfile* file) {
  Scaling s;
  s.Zero = CardNumber(file, "BZERO").value_or(0.0);
  s.Scale = CardNumber(file, "BSCALE").value_or(1.0);
  s.HasBlank = CardNumber(file, "BLANK").has_value();
  return s;
}

// Whether CFITSIO can hand the values as floats without leaving the float range.
bool FitsInFloats(int bitpix, const Scaling& s) {
  if (bitpix == FLOAT_IMG) return s.Zero == 0.0 && s.Scale == 1.0;
  const double reach = std::fabs(s.Zero) + std::fabs(s.Scale) * (bitpix == BYTE_IMG    ? 256.0
                                                                 : bitpix == SHORT_IMG ? 65536.0
                                                                 : bitpix == LONG_IMG  ? 4294967296.0
                                                                                       : 0.0);
  return reach > 0.0 && reach < 1e37;
}

// fileSize is the length of the file in bytes; CFITSIO's memory files read what lies past
// their end as zeros, so the data unit's length is checked here.
std::string ReadFits(fitsfile* file, std::uint64_t fileSize, int& status, const SampleMemory& memory,
                     DecodedLayout& layout) {
  Image image;
  if (FindImage(file, image, status) != 0 || status != 0) {
    return status != 0 ? FitsProblem(status) : "the FITS file holds no picture";
  }
  if (image.Axes < 2) return "the FITS image has fewer than two axes";
  for (int a = 0; a < std::min(image.Axes, MaxAxes); ++a) {
    if (image.Size[a] < 1) return "the FITS image has no pixels";
  }
  const LONGLONG width = image.Size[0], height = image.Size[1];
  std::string problem = CheckPictureSize(width, height);
  if (!problem.empty()) return problem;
  const int channels = image.Axes >= 3 && image.Size[2] == 3 ? 3 : 1;
  int compressed = fits_is_compressed_image(file, &status);
  if (!compressed && status == 0) {
    LONGLONG header = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(file, &header, &dataStart, &dataEnd, &status);
    double bytes = double(std::abs(image.Bitpix) / 8);
    for (int a = 0; a < std::min(image.Axes, MaxAxes); ++a) bytes *= double(image.Size[a]);
    if (status == 0 && double(dataStart) + bytes > double(fileSize)) return "the FITS file is truncated";
  }
  if (status != 0) return FitsProblem(status);

  const Scaling scaling = ReadScaling(file);
  Reading reading = FitsInFloats(image.Bitpix, scaling) ? Reading::Floats : Reading::Doubles;
  if (image.Bitpix == SHORT_IMG && scaling.Scale == 1.0 && !scaling.HasBlank) {
    if (scaling.Zero == 0.0) reading = Reading::Signed16;
    if (scaling.Zero == 32768.0) reading = Reading::Unsigned16;
  }
  const SampleType type = reading == Reading::Signed16     ? SampleType::Signed16
                          : reading == Reading::Unsigned16 ? SampleType::Unsigned16
                                                           : SampleType::Float32;
  const std::size_t typeBytes = SampleTypeBytes(std::int32_t(type));
  problem = CheckPictureSize(width, height, int(typeBytes) * channels);
  if (!problem.empty()) return problem;
  const std::size_t planeValues = std::size_t(width * height);
  const std::size_t sampleBytes = planeValues * std::size_t(channels) * typeBytes;
  std::uint8_t* samples = memory(sampleBytes);
  if (samples == nullptr) return "not enough memory for the FITS picture";

  LONGLONG first[MaxAxes];
  std::fill(std::begin(first), std::end(first), LONGLONG(1));
  float floatBlank = std::numeric_limits<float>::quiet_NaN();
  double doubleBlank = std::numeric_limits<double>::quiet_NaN();
  int anyBlank = 0;
  std::vector<double> run;
  for (int c = 0; c < channels && status == 0; ++c) {
    std::uint8_t* plane = samples + std::size_t(c) * planeValues * typeBytes;
    first[1] = 1;
    first[2] = c + 1;
    const LONGLONG count = width * height;
    switch (reading) {
      case Reading::Floats:
        fits_read_pixll(file, TFLOAT, first, count, &floatBlank, plane, &anyBlank, &status);
        break;
      case Reading::Signed16:
        fits_read_pixll(file, TSHORT, first, count, nullptr, plane, &anyBlank, &status);
        break;
      case Reading::Unsigned16:
        fits_read_pixll(file, TUSHORT, first, count, nullptr, plane, &anyBlank, &status);
        break;
      case Reading::Doubles: {
        auto* out = reinterpret_cast<float*>(plane);
        for (LONGLONG row = 1; row <= height && status == 0; row += RowsPerRun) {
          const LONGLONG values = std::min(RowsPerRun, height - row + 1) * width;
          run.resize(std::size_t(values));
          first[1] = row;
          fits_read_pixll(file, TDOUBLE, first, values, &doubleBlank, run.data(), &anyBlank, &status);
          for (const double v : run) {
            *out++ = std::isfinite(v) ? float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX))) : float(v);
          }
        }
        break;
      }
    }
  }
  if (status != 0) return FitsProblem(status);

  layout.Width = std::int32_t(width);
  layout.Height = std::int32_t(height);
  layout.Channels = channels;
  layout.Type = std::int32_t(type);
  layout.Planar = 1;
  layout.BottomUp = 1;
  layout.SampleBytes = sampleBytes;
  // 8- and 16-bit integers shifted by a whole BZERO: at most 65536 values, counted exactly.
  if ((image.Bitpix == BYTE_IMG || image.Bitpix == SHORT_IMG) && scaling.Scale == 1.0 &&
      scaling.Zero == std::floor(scaling.Zero) && std::fabs(scaling.Zero) < 1e6) {
    layout.IntegerValues = 1;
    layout.IntegerBase = float(scaling.Zero + (image.Bitpix == SHORT_IMG ? -32768.0 : 0.0));
  }
  return "";
}

// Reads the opened file (status from opening it) and closes it.
void ReadAndClose(fitsfile* file, std::uint64_t fileSize, int status, const SampleMemory& memory,
                  DecodedLayout& layout) {
  if (status != 0) return SetDecodedProblem(layout, FitsProblem(status));
  const std::string problem = ReadFits(file, fileSize, status, memory, layout);
  int closing = 0;
  fits_close_file(file, &closing);
  fits_clear_errmsg();
  if (!problem.empty()) SetDecodedProblem(layout, problem);
}

}  // namespace

std::optional<double> FitsCardNumber(const std::string& card) {
  if (card.size() < 11 || card.compare(8, 2, "= ") != 0) return std::nullopt;
  std::string value = card.substr(10, 70);
  if (value.find('\'') != std::string::npos) return std::nullopt;  // a text value
  value = value.substr(0, value.find('/'));
  const std::size_t last = value.find_last_not_of(' ');
  if (last == std::string::npos) return std::nullopt;
  value.resize(last + 1);
  for (char& c : value) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const RealText number = TextToReal(value);
  if (number.ErrorPos != 0 || !std::isfinite(number.Value)) return std::nullopt;
  return number.Value;
}

void DecodeFitsSamples(const std::string* path, const std::uint8_t* data, std::size_t size,
                       const SampleMemory& memory, DecodedLayout& layout) {
  fitsfile* file = nullptr;
  int status = 0;
  if (path != nullptr) {
    // The disk-file form reads the name literally, without CFITSIO's extended syntax.
    fits_open_diskfile(&file, path->c_str(), READONLY, &status);
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(*path, error);
    return ReadAndClose(file, error ? 0 : fileSize, status, memory, layout);
  }
  // CFITSIO reads whole 2880-byte records, also the last one of a memory file: the bytes
  // are handed in records, the end filled with zeros (ReadFits checks the length).
  std::vector<std::uint8_t> records((size + 2879) / 2880 * 2880, 0);
  std::copy(data, data + size, records.begin());
  void* bytes = records.data();
  std::size_t length = records.size();
  fits_open_memfile(&file, "picture", READONLY, &bytes, &length, 0, nullptr, &status);
  ReadAndClose(file, size, status, memory, layout);
}
