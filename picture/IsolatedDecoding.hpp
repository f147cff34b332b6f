// IsolatedDecoding: FITS and camera raw files decoded in a helper process of their own.
//
// CFITSIO and LibRaw fail on crafted files in ways no status reports (a header card that
// overflows a buffer, a compressed tile read past its end, a camera model name too long),
// so they run in the helper program moon-parallax-decoder, where such a failure ends only
// the helper. The helper is started with posix_spawn, not fork: a forked copy of a process
// whose OpenMP threads have started hangs in LibRaw's first parallel region. It hands the
// decoded samples back in a memory file (memfd) that both processes map; the picture is
// made here from them.
//
// The helper is looked for, in this order, next to the running program (the build tree:
// every build folder with programs has a link to it), then where the package installs it
// seen from the installed program's folder (bin/../libexec/moon-parallax/, so for
// /usr/bin/platefit /usr/libexec/moon-parallax/moon-parallax-decoder, whatever the prefix).
// Never through PATH or the environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <semaphore.h>

#include "picture/DecoderHelperReady.hpp"
#include "picture/Picture.hpp"

// ---- What the helper writes ---------------------------------------------------------
// The memory file starts with a DecodedLayout. A camera raw helper writes all samples at
// DecodedSamplesOffset and ends. A FITS helper streams: after the layout it writes one run
// of rows after another into StreamSlots slots of SampleBytes each from
// DecodedSamplesOffset (run k into slot k % StreamSlots), paced by the StreamControl at
// DecodedControlOffset, so that decoding and the making of the picture overlap and no
// buffer of the whole picture is needed.
enum class SampleType : std::int32_t { Signed16 = 1, Unsigned16 = 2, Float32 = 3 };

struct DecodedLayout {
  char Problem[256] = {};     // empty when the samples were decoded
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Channels = 0;  // 1 or 3
  std::int32_t Type = 0;      // a SampleType
  std::int32_t Planar = 0;    // 1: plane after plane; 0: the channels of a pixel together
  std::int32_t BottomUp = 0;  // 1: rows stored bottom first (in a stream: within each run)
  // As PictureRows: whole numbers within IntegerBase .. IntegerBase + 65535 (or NaN).
  std::int32_t IntegerValues = 0;
  float IntegerBase = 0.0f;
  float DisplayGain[3] = {1.0f, 1.0f, 1.0f};
  std::int32_t RowsPerRun = 0;  // a stream's rows per run (see FitsPictureDecoding); 0: no stream
  std::uint64_t SampleBytes = 0;  // of all samples, or of one slot of a stream
};

struct StreamControl {
  sem_t Filled;    // posted by the helper for the layout, then for each run it has written
  sem_t Freed;     // posted by the caller for each run it has used; starts at StreamSlots
  sem_t Command;   // posted by the caller, after setting Again, when it has used a pass
  std::int32_t Again = 0;   // 1: every run once more (a colour picture at size 1); 0: end
  std::int32_t Failed = 0;  // 1: a run failed, the layout's Problem says why
};
constexpr std::size_t DecodedControlOffset = 1024;
constexpr std::size_t DecodedSamplesOffset = 4096;
constexpr std::int64_t StreamSlots = 3;

// The bytes of one sample of type (0 for no valid type).
std::size_t SampleTypeBytes(std::int32_t type);
// Puts problem (cut to fit, one line) into layout.Problem.
void SetDecodedProblem(DecodedLayout& layout, const std::string& problem);
// Where a decoder puts its samples: bytes of memory, or null when there is none.
using SampleMemory = std::function<std::uint8_t*(std::size_t bytes)>;

// ---- The caller's side --------------------------------------------------------------
enum class IsolatedFormat { Fits, CameraRaw };

// The helper's name, and the places it is looked for (see above), in order.
constexpr const char* DecoderHelperName = "moon-parallax-decoder";
std::vector<std::string> DecoderHelperCandidates();

// Decodes the file at path (taken literally), or the size bytes at data when path is
// null, in the helper, and makes the picture at 1/scale from its samples. Empty text with
// picture filled, or the problem with picture left empty (a helper that ends by a signal
// or with a status other than 0 gives "the FITS decoder failed on this file", "the camera
// raw decoder failed on this file").
std::string DecodeIsolated(IsolatedFormat format, const std::string* path, const std::uint8_t* data,
                           std::size_t size, std::int32_t scale, Picture& picture);

// Makes the picture at 1/scale from all samples a helper wrote (layout, then
// availableBytes bytes of samples); checks every field first, as they come from
// another process.
std::string MakePictureFromSamples(const DecodedLayout& layout, const std::uint8_t* samples,
                                   std::size_t availableBytes, std::int32_t scale,
                                   PictureFormat format, Picture& picture);
