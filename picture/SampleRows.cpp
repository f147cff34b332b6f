// Samples to floats, sixteen bytes at a time where the processor has SSE2.
#include "picture/SampleRows.hpp"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

template <int bytes>
void SamplesToFloats(const std::uint8_t* from, std::int64_t n, float* to) {
  std::int64_t x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 / bytes <= n; x += 16 / bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * bytes));
    if constexpr (bytes == 2) {
      _mm_storeu_ps(to + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
      _mm_storeu_ps(to + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
    } else {
      const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
      _mm_storeu_ps(to + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
      _mm_storeu_ps(to + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
      _mm_storeu_ps(to + x + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
      _mm_storeu_ps(to + x + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
  }
#endif
  // The rest (everything without SSE2) in groups of up to 16 bytes, each group copied out
  // before its floats are written.
  while (x < n) {
    const std::int64_t k = std::min<std::int64_t>(n - x, 16 / bytes);
    std::uint8_t group[16];
    std::memcpy(group, from + x * bytes, std::size_t(k * bytes));
    for (std::int64_t i = 0; i < k; ++i) {
      std::uint16_t v = group[i * bytes];
      if constexpr (bytes == 2) std::memcpy(&v, group + 2 * i, 2);
      to[x + i] = float(v);
    }
    x += k;
  }
}

template void SamplesToFloats<1>(const std::uint8_t*, std::int64_t, float*);
template void SamplesToFloats<2>(const std::uint8_t*, std::int64_t, float*);

void SignedSamplesToFloats(const std::uint8_t* from, std::int64_t n, float* to) {
  std::int64_t x = 0;
#ifdef __SSE2__
  // Each sample put into the top of a 32-bit word, then shifted down with its sign.
  const __m128i zero = _mm_setzero_si128();
  for (; x + 8 <= n; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * x));
    _mm_storeu_ps(to + x, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(zero, v), 16)));
    _mm_storeu_ps(to + x + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(zero, v), 16)));
  }
#endif
  for (; x < n; ++x) {
    std::int16_t v;
    std::memcpy(&v, from + 2 * x, 2);
    to[x] = float(v);
  }
}

void ColourAlphaSamplesToFloats(const std::uint8_t* from, std::int64_t n, float* to) {
  for (std::int64_t x = 0; x < n; ++x, from += 8, to += 3) {
    std::uint16_t v[4];
    std::memcpy(v, from, 8);
    to[0] = float(v[0]);
    to[1] = float(v[1]);
    to[2] = float(v[2]);
  }
}
