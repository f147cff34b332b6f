#include "window/KeptPicture.hpp"

#include "picture/PictureFile.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

struct Slot {
  Picture Kept;        // memory used again by the next load of the same size
  bool Valid = false;  // the last load succeeded (and, for Format, no JPEG or BMP came since)
  std::int32_t Scale = 1;
};

struct KeptPictureState {
  Slot Jpeg, Bmp, Format;
  std::string JpegPath;  // the file of the kept JPEG, for its full size
  Picture JpegFull;      // the kept JPEG at full size; empty until decoded
  bool JpegFullTried = false;
};
KeptPictureState Kept;

bool IsScale(std::int32_t scale) { return scale == 1 || scale == 2 || scale == 4 || scale == 8; }

}  // namespace

std::string LoadKeptPicture(const std::string& path, PictureFormat format, std::int32_t scale) {
  Kept.JpegFull = Picture();
  Kept.JpegFullTried = false;
  Slot* slot = &Kept.Format;
  if (format == PictureFormat::Jpeg || format == PictureFormat::Bmp) {
    ReleaseKeptFormatPicture();
    slot = format == PictureFormat::Jpeg ? &Kept.Jpeg : &Kept.Bmp;
    if (format == PictureFormat::Jpeg) Kept.JpegPath = path;
  }
  if (IsScale(scale)) slot->Scale = scale;
  slot->Valid = false;
  const std::string file = WinToDos(path);
  const std::string problem = LoadInto(slot->Kept, [&](Picture& recycled) {
    return LoadPicture(file, format, slot->Scale, recycled);
  });
  slot->Valid = problem.empty();
  return problem;
}

const Picture* ShownKeptPicture(bool pictureIsJpeg) {
  if (Kept.Format.Valid) return &Kept.Format.Kept;
  const Slot& slot = pictureIsJpeg ? Kept.Jpeg : Kept.Bmp;
  return slot.Valid ? &slot.Kept : nullptr;
}

const Picture* KeptFormatPicture() { return Kept.Format.Valid ? &Kept.Format.Kept : nullptr; }

void ReleaseKeptFormatPicture() {
  Kept.Format.Valid = false;
  Kept.Format.Kept = Picture{};
}

const Picture* KeptFullSizeJpeg() {
  const Slot& jpeg = Kept.Jpeg;
  if (!jpeg.Valid || jpeg.Kept.Scale == 1) return nullptr;
  if (!Kept.JpegFullTried) {
    Kept.JpegFullTried = true;
    // A file that no longer decodes, or to another size, leaves the shown pixels.
    const std::int32_t s = jpeg.Kept.Scale;
    Picture& full = Kept.JpegFull;
    if (!LoadPicture(WinToDos(Kept.JpegPath), PictureFormat::Jpeg, 1, full).empty() ||
        (full.Width + s - 1) / s != jpeg.Kept.DisplayWidth ||
        (full.Height + s - 1) / s != jpeg.Kept.DisplayHeight)
      full = Picture();
  }
  return Kept.JpegFull.Display.empty() ? nullptr : &Kept.JpegFull;
}
