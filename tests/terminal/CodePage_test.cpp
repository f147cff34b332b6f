// The code-page table against the C library's own CP1252 converter (iconv), byte by byte
// and code point by code point, with the window's rule for the five undefined bytes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>

#include "terminal/ConsoleTerminal.hpp"

namespace {

// One conversion with iconv; false when the converter has no character for it.
bool Convert(const char* from, const char* to, const void* in, std::size_t inSize, void* out,
             std::size_t outSize) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* inPtr = static_cast<char*>(const_cast<void*>(in));
  char* outPtr = static_cast<char*>(out);
  const std::size_t done = iconv(cd, &inPtr, &inSize, &outPtr, &outSize);
  iconv_close(cd);
  return done != static_cast<std::size_t>(-1) && inSize == 0 && outSize == 0;
}

bool IsUndefined(unsigned b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

TEST(CodePage, EveryByteAsTheCLibraryReadsIt) {
  const iconv_t probe = iconv_open("UTF-32LE", "CP1252");
  ASSERT_NE(probe, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP1252 converter";
  iconv_close(probe);
  int defined = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    char32_t expected = 0;
    if (Convert("CP1252", "UTF-32LE", &byte, 1, &expected, sizeof expected)) {
      ++defined;
      EXPECT_EQ(CodePageToUnicode(byte), expected) << "byte " << b;
      EXPECT_EQ(UnicodeToCodePage(expected), static_cast<int>(b)) << "byte " << b;
    } else {
      EXPECT_TRUE(IsUndefined(b)) << "byte " << b;
      EXPECT_EQ(CodePageToUnicode(byte), static_cast<char32_t>(b)) << "undefined byte " << b;
      EXPECT_EQ(UnicodeToCodePage(b), static_cast<int>(b)) << "undefined byte " << b;
      EXPECT_EQ(WinToDos(std::string(1, static_cast<char>(byte))), "?") << "undefined byte " << b;
    }
  }
  EXPECT_EQ(defined, 251);
}

TEST(CodePage, EveryCodePointOfTheBasicPlane) {
  int mapped = 0;
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;  // surrogates are no characters
    unsigned char byte = 0;
    const bool held = Convert("UTF-32LE", "CP1252", &cp, sizeof cp, &byte, 1);
    const int got = UnicodeToCodePage(cp);
    if (held) {
      ++mapped;
      EXPECT_EQ(got, byte) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    } else if (!(cp >= 0x80 && cp < 0xA0 && IsUndefined(cp))) {
      EXPECT_EQ(got, -1) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
  }
  EXPECT_EQ(mapped, 250);  // every defined byte but 0
}

}  // namespace
