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

}  // namespace

struct FitsRuns::Open {
  fitsfile* File = nullptr;
  std::vector<std::uint8_t> Records;  // a file in memory, in whole records
  // CFITSIO keeps the addresses of these two for as long as the memory file is open.
  void* RecordsAddress = nullptr;
  std::size_t RecordsLength = 0;
  DecodedLayout Layout;
  Reading How = Reading::Floats;
  LONGLONG Width = 0, Height = 0;
  int Channels = 1;
  std::vector<double> Doubles;
};

namespace {

// fileSize is the length of the file in bytes; CFITSIO's memory files read what lies past
// their end as zeros, so the data unit's length is checked here.
std::string FindPicture(FitsRuns::Open& o, std::uint64_t fileSize, int& status) {
  fitsfile* file = o.File;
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
  o.How = reading;
  o.Width = width;
  o.Height = height;
  o.Channels = channels;
  DecodedLayout& layout = o.Layout;
  layout.Width = std::int32_t(width);
  layout.Height = std::int32_t(height);
  layout.Channels = channels;
  layout.Type = std::int32_t(type);
  layout.Planar = 1;
  layout.BottomUp = 1;
  layout.RowsPerRun = std::int32_t(std::min<LONGLONG>(FitsRowsPerRun, height));
  layout.SampleBytes = std::uint64_t(layout.RowsPerRun) * std::uint64_t(width) * std::uint64_t(channels) *
                       SampleTypeBytes(layout.Type);
  // 8- and 16-bit integers shifted by a whole BZERO: at most 65536 values, counted exactly.
  if ((image.Bitpix == BYTE_IMG || image.Bitpix == SHORT_IMG) && scaling.Scale == 1.0 &&
      scaling.Zero == std::floor(scaling.Zero) && std::fabs(scaling.Zero) < 1e6) {
    layout.IntegerValues = 1;
    layout.IntegerBase = float(scaling.Zero + (image.Bitpix == SHORT_IMG ? -32768.0 : 0.0));
  }
  return "";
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

FitsRuns::FitsRuns(const std::string* path, const std::uint8_t* data, std::size_t size)
    : open_(std::make_unique<Open>()) {
  int status = 0;
  std::uint64_t fileSize = size;
  if (path != nullptr) {
    // The disk-file form reads the name literally, without CFITSIO's extended syntax.
    fits_open_diskfile(&open_->File, path->c_str(), READONLY, &status);
    std::error_code error;
    fileSize = std::filesystem::file_size(*path, error);
    if (error) fileSize = 0;
  } else {
    // CFITSIO reads whole 2880-byte records, also the last one of a memory file: the
    // bytes are handed in records, the end filled with zeros (FindPicture checks the length).
    open_->Records.assign((size + 2879) / 2880 * 2880, 0);
    std::copy(data, data + size, open_->Records.begin());
    open_->RecordsAddress = open_->Records.data();
    open_->RecordsLength = open_->Records.size();
    fits_open_memfile(&open_->File, "picture", READONLY, &open_->RecordsAddress, &open_->RecordsLength, 0,
                      nullptr, &status);
  }
  if (status != 0) {
    open_->File = nullptr;
    SetDecodedProblem(open_->Layout, FitsProblem(status));
    return;
  }
  const std::string problem = FindPicture(*open_, fileSize, status);
  if (!problem.empty()) SetDecodedProblem(open_->Layout, problem);
}

FitsRuns::~FitsRuns() {
  if (open_->File == nullptr) return;
  int closing = 0;
  fits_close_file(open_->File, &closing);
  fits_clear_errmsg();
}

const DecodedLayout& FitsRuns::Layout() const { return open_->Layout; }

std::int64_t FitsRuns::RunCount() const {
  const std::int64_t perRun = open_->Layout.RowsPerRun;
  return perRun < 1 ? 0 : (open_->Height + perRun - 1) / perRun;
}

std::size_t FitsRuns::RunBytes() const { return std::size_t(open_->Layout.SampleBytes); }

std::string FitsRuns::ReadRun(std::int64_t k, std::uint8_t* out) {
  Open& o = *open_;
  const LONGLONG perRun = o.Layout.RowsPerRun, width = o.Width, height = o.Height;
  LONGLONG first[MaxAxes];
  std::fill(std::begin(first), std::end(first), LONGLONG(1));
  first[1] = std::max<LONGLONG>(1, height - (k + 1) * perRun + 1);
  const LONGLONG count = (height - k * perRun - first[1] + 1) * width;
  const std::size_t planeBytes = std::size_t(perRun * width) * SampleTypeBytes(o.Layout.Type);
  float floatBlank = std::numeric_limits<float>::quiet_NaN();
  double doubleBlank = std::numeric_limits<double>::quiet_NaN();
  int anyBlank = 0, status = 0;
  for (int c = 0; c < o.Channels && status == 0; ++c) {
    void* plane = out + std::size_t(c) * planeBytes;
    first[2] = c + 1;
    switch (o.How) {
      case Reading::Floats:
        fits_read_pixll(o.File, TFLOAT, first, count, &floatBlank, plane, &anyBlank, &status);
        break;
      case Reading::Signed16:
        fits_read_pixll(o.File, TSHORT, first, count, nullptr, plane, &anyBlank, &status);
        break;
      case Reading::Unsigned16:
        fits_read_pixll(o.File, TUSHORT, first, count, nullptr, plane, &anyBlank, &status);
        break;
      case Reading::Doubles: {
        o.Doubles.resize(std::size_t(count));
        fits_read_pixll(o.File, TDOUBLE, first, count, &doubleBlank, o.Doubles.data(), &anyBlank, &status);
        auto* to = static_cast<float*>(plane);
        for (const double v : o.Doubles) {
          *to++ = std::isfinite(v) ? float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX))) : float(v);
        }
        break;
      }
    }
  }
  return status != 0 ? FitsProblem(status) : "";
}
