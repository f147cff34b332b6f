// FITS through CFITSIO: every call takes the status and does nothing after a failure,
// so each sequence of calls is checked once at its end.
#include "picture/FitsPicture.hpp"

#include <algorithm>
#include <cfloat>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

// How the values are read: as floats, as doubles (beyond the float range), or as the
// file's own 16-bit integers (without BLANK, BSCALE 1, BZERO 0 or 32768), which CFITSIO
// hands without its conversion through doubles.
enum class Reading { Floats, Doubles, Signed16, Unsigned16 };

// Runs of rows read ahead by a thread of its own, handed out in order: run k is read
// while the runs before it are used, at most Slots runs at a time.
class RunsAhead {
 public:
  using Read = std::function<void(std::int64_t run, std::vector<std::uint8_t>& values)>;
  RunsAhead(Read read, std::int64_t runs) : read_(std::move(read)), runs_(runs) {
    worker_ = std::thread([this] { Work(); });
  }
  ~RunsAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  RunsAhead(const RunsAhead&) = delete;
  RunsAhead& operator=(const RunsAhead&) = delete;

  // The values of run k (from 0, in order); waits until they are read.
  const std::vector<std::uint8_t>& Get(std::int64_t k) {
    std::unique_lock<std::mutex> lock(mutex_);
    inUse_ = k;
    changed_.notify_all();
    changed_.wait(lock, [&] { return readCount_ > k; });
    return slots_[std::size_t(k % Slots)];
  }

 private:
  static constexpr std::int64_t Slots = 3;

  void Work() {
    for (std::int64_t k = 0; k < runs_; ++k) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || k < inUse_ + Slots; });
        if (stop_) return;
      }
      read_(k, slots_[std::size_t(k % Slots)]);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        readCount_ = k + 1;
      }
      changed_.notify_all();
    }
  }

  Read read_;
  const std::int64_t runs_;
  std::vector<std::uint8_t> slots_[Slots];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t inUse_ = 0;       // the run being used: runs before it are free
  std::int64_t readCount_ = 0;  // runs read so far
  bool stop_ = false;
  std::thread worker_;
};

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
  int blankStatus = 0;
  long blank = 0;
  fits_read_key(file, TLONG, "BLANK", &blank, nullptr, &blankStatus);
  fits_clear_errmsg();
  const bool hasBlank = blankStatus == 0;
  Reading reading = FitsInFloats(image.Bitpix, scaling) ? Reading::Floats : Reading::Doubles;
  if (image.Bitpix == SHORT_IMG && scaling.Scale == 1.0 && !hasBlank) {
    if (scaling.Zero == 0.0) reading = Reading::Signed16;
    if (scaling.Zero == 32768.0) reading = Reading::Unsigned16;
  }
  const int bytesPerValue = reading == Reading::Floats ? 4 : reading == Reading::Doubles ? 8 : 2;
  // Rows are read in runs of up to 64, one call per plane each; the picture asks for
  // them from the top, that is from the end of the FITS data. Run k holds the rows shown
  // k * perRun .. (k + 1) * perRun - 1, plane by plane, in FITS order.
  const LONGLONG perRun = std::min<LONGLONG>(64, height);
  const std::int64_t runCount = (height + perRun - 1) / perRun;
  const std::size_t planeBytes = std::size_t(perRun * width * bytesPerValue);
  auto firstFitsRow = [&](std::int64_t k) { return std::max<LONGLONG>(1, height - (k + 1) * perRun + 1); };
  auto readRun = [&](std::int64_t k, std::vector<std::uint8_t>& values) {
    LONGLONG first[MaxAxes];
    std::fill(std::begin(first), std::end(first), LONGLONG(1));
    float floatBlank = std::numeric_limits<float>::quiet_NaN();
    double doubleBlank = std::numeric_limits<double>::quiet_NaN();
    int anyBlank = 0;
    first[1] = firstFitsRow(k);
    const LONGLONG count = (height - k * perRun - first[1] + 1) * width;
    values.resize(std::size_t(channels) * planeBytes);
    for (int c = 0; c < channels; ++c) {
      void* out = values.data() + std::size_t(c) * planeBytes;
      first[2] = c + 1;
      switch (reading) {
        case Reading::Floats:
          fits_read_pixll(file, TFLOAT, first, count, &floatBlank, out, &anyBlank, &status);
          break;
        case Reading::Doubles:
          fits_read_pixll(file, TDOUBLE, first, count, &doubleBlank, out, &anyBlank, &status);
          break;
        case Reading::Signed16:
          fits_read_pixll(file, TSHORT, first, count, nullptr, out, &anyBlank, &status);
          break;
        case Reading::Unsigned16:
          fits_read_pixll(file, TUSHORT, first, count, nullptr, out, &anyBlank, &status);
          break;
      }
    }
  };
  // The first pass over the rows is read ahead in a thread of its own (CFITSIO's decoding
  // and the making of the picture take about the same time); a second pass (colour at
  // size 1) reads its runs here.
  auto ahead = std::make_unique<RunsAhead>(readRun, runCount);
  std::vector<std::uint8_t> again;
  const std::vector<std::uint8_t>* current = nullptr;
  std::int64_t currentRun = -1, lastRow = -1;
  // Row y of plane c as floats into out.
  auto rowOf = [&](std::int32_t y, int c, float* out, std::int64_t step) {
    const std::int64_t k = y / perRun;
    if (ahead != nullptr && y < lastRow) {  // the second pass begins
      ahead.reset();
      currentRun = -1;
    }
    lastRow = y;
    if (k != currentRun) {
      if (ahead != nullptr) {
        current = &ahead->Get(k);
      } else {
        readRun(k, again);
        current = &again;
      }
      currentRun = k;
    }
    const std::uint8_t* from = current->data() + std::size_t(c) * planeBytes +
                               std::size_t((height - y - firstFitsRow(k)) * width * bytesPerValue);
    auto convert = [&](const auto* values, auto value) {
      if (step == 1) {
        for (LONGLONG x = 0; x < width; ++x) out[x] = value(values[x]);
      } else {
        for (LONGLONG x = 0; x < width; ++x) out[x * step] = value(values[x]);
      }
    };
    switch (reading) {
      case Reading::Floats:
        convert(reinterpret_cast<const float*>(from), [](float v) { return v; });
        break;
      case Reading::Doubles:
        convert(reinterpret_cast<const double*>(from), [](double v) {
          return std::isfinite(v) ? float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX))) : float(v);
        });
        break;
      case Reading::Signed16:
        convert(reinterpret_cast<const std::int16_t*>(from), [](std::int16_t v) { return float(v); });
        break;
      case Reading::Unsigned16:
        convert(reinterpret_cast<const std::uint16_t*>(from), [](std::uint16_t v) { return float(v); });
        break;
    }
  };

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
    for (int c = 0; c < channels; ++c) rowOf(y, c, row + c, channels);
  };
  problem = MakePicture(rows, scale, PictureFormat::Fits, picture);
  ahead.reset();  // the reading thread has stopped: status is its last word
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
