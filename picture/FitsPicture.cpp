// FITS through CFITSIO: every call takes the status and does nothing after a failure,
// so each sequence of calls is checked once at its end.
#include "picture/FitsPicture.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <cmath>
#include <limits>
#include <vector>

#include <fitsio.h>

namespace {

constexpr int MaxAxes = 9;
// Extensions looked through for the first image.
constexpr int MaxExtensionsSearched = 1000;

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

struct Scaling {
  double Zero = 0.0;
  double Scale = 1.0;
};

Scaling ReadScaling(fitsfile* file) {
  Scaling s;
  int status = 0;
  fits_read_key_dbl(file, "BZERO", &s.Zero, nullptr, &status);
  status = 0;
  fits_read_key_dbl(file, "BSCALE", &s.Scale, nullptr, &status);
  fits_clear_errmsg();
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

// ReadFits: fileSize is the length of the file in bytes; CFITSIO's memory files read
// what lies past their end as zeros, so the data unit's length is checked here.
std::string ReadFits(fitsfile* file, std::uint64_t fileSize, int& status, std::int32_t scale,
                     Picture& picture) {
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
  const bool floats = FitsInFloats(image.Bitpix, scaling);
  // Rows are read in runs of up to 64, one call each, and handed out from there; the
  // picture asks for them from the top, that is from the end of the FITS data.
  const LONGLONG rowsPerRead = std::min<LONGLONG>(64, height);
  struct Run {
    LONGLONG First = 0;  // FITS row of values[0], 0 = none read
    std::vector<float> Values;
  };
  Run runs[3];
  std::vector<double> doubles(floats ? 0 : std::size_t(rowsPerRead * width));
  LONGLONG first[MaxAxes];
  std::fill(std::begin(first), std::end(first), LONGLONG(1));
  float floatBlank = std::numeric_limits<float>::quiet_NaN();
  double doubleBlank = std::numeric_limits<double>::quiet_NaN();
  int anyBlank = 0;
  auto readPlaneRow = [&](std::int32_t y, int channel, float* out) {
    const LONGLONG fitsRow = height - y;  // the top row shown is the last FITS row
    Run& run = runs[channel];
    if (run.First == 0 || fitsRow < run.First || fitsRow >= run.First + rowsPerRead) {
      run.First = std::max<LONGLONG>(1, fitsRow - rowsPerRead + 1);
      const LONGLONG count = (fitsRow - run.First + 1) * width;
      run.Values.resize(std::size_t(rowsPerRead * width));
      first[1] = run.First;
      first[2] = channel + 1;
      if (floats) {
        fits_read_pixll(file, TFLOAT, first, count, &floatBlank, run.Values.data(), &anyBlank,
                        &status);
      } else {
        fits_read_pixll(file, TDOUBLE, first, count, &doubleBlank, doubles.data(), &anyBlank,
                        &status);
        for (LONGLONG i = 0; i < count; ++i) {
          const double v = doubles[std::size_t(i)];
          run.Values[std::size_t(i)] =
              std::isfinite(v) ? float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX))) : float(v);
        }
      }
    }
    const float* from = run.Values.data() + (fitsRow - run.First) * width;
    std::copy(from, from + width, out);
  };

  std::vector<float> plane(channels == 3 ? std::size_t(width) : 0);
  PictureRows rows;
  rows.Width = std::int32_t(width);
  rows.Height = std::int32_t(height);
  rows.Channels = channels;
  // 8- and 16-bit integers shifted by a whole BZERO: at most 65536 values, counted exactly.
  if ((image.Bitpix == BYTE_IMG || image.Bitpix == SHORT_IMG) && scaling.Scale == 1.0 &&
      scaling.Zero == std::floor(scaling.Zero) && std::fabs(scaling.Zero) < 1e6) {
    rows.IntegerValues = true;
    rows.IntegerBase = float(scaling.Zero + (image.Bitpix == SHORT_IMG ? -32768.0 : 0.0));
  }
  rows.ReadRow = [&](std::int32_t y, float* row) {
    if (channels == 1) return readPlaneRow(y, 0, row);
    for (int c = 0; c < 3; ++c) {
      readPlaneRow(y, c, plane.data());
      for (LONGLONG x = 0; x < width; ++x) row[3 * x + c] = plane[std::size_t(x)];
    }
  };
  if (status == 0) problem = MakePicture(rows, scale, PictureFormat::Fits, picture);
  if (status != 0) {
    picture = Picture();
    return FitsProblem(status);
  }
  return problem;
}

// Reads the opened file (status from opening it) and closes it.
std::string ReadAndClose(fitsfile* file, std::uint64_t fileSize, int status, std::int32_t scale,
                         Picture& picture) {
  if (status != 0) return FitsProblem(status);
  std::string problem = ReadFits(file, fileSize, status, scale, picture);
  int closing = 0;
  fits_close_file(file, &closing);
  fits_clear_errmsg();
  return problem;
}

}  // namespace

std::string LoadFitsPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    fitsfile* file = nullptr;
    int status = 0;
    // The disk-file form reads the name literally, without CFITSIO's extended syntax.
    fits_open_diskfile(&file, path.c_str(), READONLY, &status);
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(path, error);
    return ReadAndClose(file, error ? 0 : fileSize, status, scale, recycled);
  });
}

std::string LoadFitsPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    // CFITSIO reads whole 2880-byte records, also the last one of a memory file: the
    // bytes are handed in records, the end filled with zeros (ReadFits checks the length).
    std::vector<std::uint8_t> records((size + 2879) / 2880 * 2880, 0);
    std::copy(data, data + size, records.begin());
    void* memory = records.data();
    std::size_t length = records.size();
    fitsfile* file = nullptr;
    int status = 0;
    fits_open_memfile(&file, "picture", READONLY, &memory, &length, 0, nullptr, &status);
    return ReadAndClose(file, size, status, scale, recycled);
  });
}
