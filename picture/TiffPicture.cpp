// TIFF through libtiff, the layouts it reads straight; the rest through Qt.
#include "picture/TiffPicture.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <tiffio.h>

#include "picture/QtPictureReader.hpp"
#include "picture/SampleRows.hpp"

namespace {

// The bytes of a file held in memory, as libtiff reads them.
struct MemoryFile {
  const std::uint8_t* Data = nullptr;
  std::uint64_t Size = 0;
  std::uint64_t At = 0;
};

tsize_t ReadMemory(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto& m = *static_cast<MemoryFile*>(handle);
  if (size <= 0 || m.At >= m.Size) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), m.Size - m.At);
  std::memcpy(buffer, m.Data + m.At, std::size_t(n));
  m.At += n;
  return tsize_t(n);
}
tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto& m = *static_cast<MemoryFile*>(handle);
  const std::uint64_t from = whence == SEEK_CUR ? m.At : whence == SEEK_END ? m.Size : 0;
  m.At = from + offset;
  return m.At;
}
int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->Size; }
int MapMemory(thandle_t handle, tdata_t* base, toff_t* size) {
  auto& m = *static_cast<MemoryFile*>(handle);
  *base = const_cast<std::uint8_t*>(m.Data);
  *size = m.Size;
  return 1;
}
void UnmapNothing(thandle_t, tdata_t, toff_t) {}

// libtiff's first complaint, kept for the problem; its warnings are not shown.
int KeepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  auto& first = *static_cast<std::string*>(user);
  if (first.empty()) {
    char text[200];
    std::vsnprintf(text, sizeof text, format, arguments);
    first = text;
    for (char& c : first)
      if (c == '\n' || c == '\r') c = ' ';
  }
  return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

using TiffFile = std::unique_ptr<TIFF, void (*)(TIFF*)>;

TiffFile Open(const std::string* path, MemoryFile& memory, std::string& error) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return TiffFile(nullptr, TIFFClose);
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &error);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(MaxPictureBytes));
  TIFF* tiff = path != nullptr ? TIFFOpenExt(path->c_str(), "r", options)
                               : TIFFClientOpenExt("memory", "r", &memory, ReadMemory, WriteNothing,
                                                   SeekMemory, CloseNothing, SizeOfMemory, MapMemory,
                                                   UnmapNothing, options);
  TIFFOpenOptionsFree(options);
  return TiffFile(tiff, TIFFClose);
}

// A layout read here (see the header).
struct Layout {
  std::uint32_t Width = 0, Height = 0;
  int Samples = 1;  // per pixel in the file: 1, 3 or 4
  int Bytes = 1;    // per sample: 1 or 2
  bool Tiled = false;
  std::uint32_t TileWidth = 0, TileHeight = 0;
};

std::optional<Layout> ReadableLayout(TIFF* tiff) {
  Layout l;
  std::uint16_t photometric = 0, bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG;
  std::uint16_t format = SAMPLEFORMAT_UINT, orientation = ORIENTATION_TOPLEFT;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.Width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.Height) ||
      !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
    return std::nullopt;
  }
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
  if ((bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT || planar != PLANARCONFIG_CONTIG) return std::nullopt;
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
  bool colour = photometric == PHOTOMETRIC_RGB && (samples == 3 || (samples == 4 && bits == 16));
  if (colour && samples == 4) {
    // Qt's reader takes an associated alpha for premultiplied colours and divides it out.
    std::uint16_t count = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) && count > 0 && extra != nullptr &&
        extra[0] == EXTRASAMPLE_ASSOCALPHA) {
      colour = false;
    }
  }
  // Qt reads 8-bit RGB turned to the picture's orientation.
  if (colour && bits == 8 && orientation != ORIENTATION_TOPLEFT) colour = false;
  if (!grey && !colour) return std::nullopt;
  l.Samples = samples;
  l.Bytes = bits / 8;
  l.Tiled = TIFFIsTiled(tiff) != 0;
  if (l.Tiled) {
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &l.TileWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &l.TileHeight) ||
        l.TileWidth == 0 || l.TileHeight == 0 || l.TileWidth % 16 != 0 || l.TileHeight % 16 != 0) {
      return std::nullopt;
    }
  }
  return l;
}

// The rows of the picture in the file's samples, one after another: a scanline of a
// picture in strips, a band of tiles read whole for a picture in tiles.
class SampleRowReader {
 public:
  SampleRowReader(TIFF* tiff, const Layout& layout) : tiff_(tiff), layout_(layout) {}

  // Allocates the buffers; false when there is not enough memory.
  bool Prepare() {
    try {
      rowBytes_ = std::size_t(layout_.Width) * std::size_t(layout_.Samples * layout_.Bytes);
      if (!layout_.Tiled) {
        row_.resize(std::max<std::size_t>(rowBytes_, std::size_t(std::max<tmsize_t>(0, TIFFScanlineSize(tiff_)))));
        return true;
      }
      tile_.resize(std::size_t(std::max<tmsize_t>(0, TIFFTileSize(tiff_))));
      const std::size_t tileRowBytes = std::size_t(layout_.TileWidth) * std::size_t(layout_.Samples * layout_.Bytes);
      if (tile_.size() < tileRowBytes * layout_.TileHeight) return false;
      band_.resize(rowBytes_ * layout_.TileHeight);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // The samples of row y, or null when it cannot be read (libtiff's complaint says why).
  const std::uint8_t* Row(std::uint32_t y) {
    if (!layout_.Tiled) {
      if (TIFFReadScanline(tiff_, row_.data(), y, 0) < 0) return Failed();
      return row_.data();
    }
    const std::uint32_t top = y - y % layout_.TileHeight;
    if (top != bandTop_) {
      bandTop_ = top;
      const std::size_t pixelBytes = std::size_t(layout_.Samples * layout_.Bytes);
      const std::size_t tileRowBytes = std::size_t(layout_.TileWidth) * pixelBytes;
      const std::uint32_t rows = std::min(layout_.TileHeight, layout_.Height - top);
      for (std::uint32_t x = 0; x < layout_.Width; x += layout_.TileWidth) {
        if (TIFFReadTile(tiff_, tile_.data(), x, top, 0, 0) < 0) return Failed();
        const std::size_t bytes = std::size_t(std::min(layout_.TileWidth, layout_.Width - x)) * pixelBytes;
        for (std::uint32_t j = 0; j < rows; ++j)
          std::memcpy(band_.data() + j * rowBytes_ + x * pixelBytes, tile_.data() + j * tileRowBytes, bytes);
      }
    }
    return band_.data() + (y - top) * rowBytes_;
  }

 private:
  const std::uint8_t* Failed() {
    bandTop_ = ~0u;
    return nullptr;
  }

  TIFF* tiff_;
  Layout layout_;
  std::size_t rowBytes_ = 0;
  std::vector<std::uint8_t> row_, tile_, band_;
  std::uint32_t bandTop_ = ~0u;
};

// The size of a regular file libtiff has open; 0 when it is none.
std::uint64_t SizeOfOpenFile(int fd) {
  struct stat s;
  if (fd < 0 || fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_size <= 0) return 0;
  return std::uint64_t(s.st_size);
}

// The first size bytes of a file libtiff has open, mapped for reading while it lives
// (null when they cannot be).
class FileMapping {
 public:
  FileMapping(int fd, std::uint64_t size) {
    // Without MAP_POPULATE: the pages are faulted in by the threads that read the rows,
    // side by side, faster than one call mapping them all first.
    void* m = mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (m == MAP_FAILED) return;
    data_ = static_cast<const std::uint8_t*>(m);
    size_ = size;
  }
  ~FileMapping() {
    if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), std::size_t(size_));
  }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  const std::uint8_t* Data() const { return data_; }
  std::uint64_t Size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
};

// Where each row's samples start in the file's bytes, when the picture lies in them as
// it is (uncompressed strips in the machine's byte order, every strip whole in the file);
// empty otherwise, and then libtiff reads the rows.
std::vector<std::uint64_t> RowsInPlace(TIFF* tiff, const Layout& layout, std::uint64_t fileSize) {
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  const std::uint64_t rowBytes = std::uint64_t(layout.Width) * std::uint64_t(layout.Samples * layout.Bytes);
  if (layout.Tiled || compression != COMPRESSION_NONE || (layout.Bytes == 2 && TIFFIsByteSwapped(tiff)) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0 ||
      TIFFScanlineSize64(tiff) != rowBytes) {
    return {};
  }
  const std::uint64_t strips = (std::uint64_t(layout.Height) + rowsPerStrip - 1) / rowsPerStrip;
  if (TIFFNumberOfStrips(tiff) < strips) return {};
  std::vector<std::uint64_t> starts;
  try {
    starts.resize(layout.Height);
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (std::uint64_t strip = 0; strip < strips; ++strip) {
    const std::uint64_t top = strip * rowsPerStrip;
    const std::uint64_t rows = std::min<std::uint64_t>(rowsPerStrip, layout.Height - top);
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, std::uint32_t(strip), &failed);
    const std::uint64_t count = TIFFGetStrileByteCountWithErr(tiff, std::uint32_t(strip), &failed);
    const std::uint64_t needed = rows * rowBytes;
    if (failed != 0 || count < needed || offset > fileSize || fileSize - offset < needed) return {};
    for (std::uint64_t j = 0; j < rows; ++j) starts[top + j] = offset + j * rowBytes;
  }
  return starts;
}

// The picture from a TIFF of a layout read here; fileBytes the whole file when it is held
// in memory, else null (the file libtiff has open is then mapped when its rows lie in it
// as they are).
std::string Read(TIFF* tiff, const Layout& layout, const std::string& error, const std::uint8_t* fileBytes,
                 std::uint64_t fileSize, std::int32_t scale, Picture& picture) {
  // The same limit as Qt's reader: its buffer takes 8 bytes a pixel for 16-bit colour.
  const bool colour = layout.Samples > 1;
  std::string problem = CheckPictureSize(layout.Width, layout.Height, colour && layout.Bytes == 2 ? 8 : 4);
  if (!problem.empty()) return problem;
  SampleRowReader reader(tiff, layout);
  if (!reader.Prepare()) {
    return "not enough memory for " + std::to_string(layout.Width) + " x " + std::to_string(layout.Height) +
           " pixels";
  }
  const std::int64_t width = layout.Width;
  bool failed = false;
  PictureRows rows;
  rows.Width = std::int32_t(layout.Width);
  rows.Height = std::int32_t(layout.Height);
  rows.Channels = colour ? 3 : 1;
  rows.DisplayReady = layout.Bytes == 1;
  rows.IntegerValues = layout.Bytes == 2;
  auto convert = [&](const std::uint8_t* samples, float* row) {
    if (layout.Samples == 4) {
      ColourAlphaSamplesToFloats(samples, width, row);
    } else if (layout.Bytes == 2) {
      SamplesToFloats<2>(samples, width * layout.Samples, row);
    } else {
      SamplesToFloats<1>(samples, width * layout.Samples, row);
    }
  };
  // Rows that lie in the file as they are are read straight from its bytes, in any order
  // and on several threads; the others through libtiff, in order.
  const bool inMemory = fileBytes != nullptr;
  if (!inMemory) fileSize = SizeOfOpenFile(TIFFFileno(tiff));
  const std::vector<std::uint64_t> starts = RowsInPlace(tiff, layout, fileSize);
  std::optional<FileMapping> mapping;
  if (!starts.empty() && !inMemory) {
    mapping.emplace(TIFFFileno(tiff), fileSize);
    fileBytes = mapping->Data();
  }
  if (!starts.empty() && fileBytes != nullptr) {
    rows.AnyOrder = true;
    rows.ReadRow = [&](std::int32_t y, float* row) { convert(fileBytes + starts[std::size_t(y)], row); };
  } else {
    rows.ReadRow = [&](std::int32_t y, float* row) {
      const std::uint8_t* samples = failed ? nullptr : reader.Row(std::uint32_t(y));
      if (samples == nullptr) {
        failed = true;
        std::fill(row, row + width * rows.Channels, std::numeric_limits<float>::quiet_NaN());
      } else {
        convert(samples, row);
      }
    };
  }
  problem = MakePicture(rows, scale, PictureFormat::Tiff, picture);
  if (failed) {
    return std::string("not a readable TIFF file") + (error.empty() ? "" : " (" + error + ")");
  }
  return problem;
}

// Reads the picture with libtiff when its layout is one read here, else with Qt's reader.
template <typename ReadWithQt>
std::string Load(const std::string* path, MemoryFile memory, std::int32_t scale, Picture& picture,
                 const ReadWithQt& readWithQt) {
  std::string error;
  TiffFile tiff = Open(path, memory, error);
  const std::optional<Layout> layout = tiff != nullptr ? ReadableLayout(tiff.get()) : std::nullopt;
  if (!layout) {
    tiff.reset();
    return readWithQt();
  }
  return LoadInto(picture, [&](Picture& recycled) {
    return Read(tiff.get(), *layout, error, path != nullptr ? nullptr : memory.Data, memory.Size, scale, recycled);
  });
}

}  // namespace

std::string LoadTiffPicture(const std::string& path, std::int32_t scale, Picture& picture) {
  return Load(&path, MemoryFile{}, scale, picture,
              [&] { return LoadQtPicture(path, PictureFormat::Tiff, scale, picture); });
}

std::string LoadTiffPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture) {
  return Load(nullptr, MemoryFile{data, size, 0}, scale, picture,
              [&] { return LoadQtPicture(data, size, PictureFormat::Tiff, scale, picture); });
}
