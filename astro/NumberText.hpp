// NumberText: numbers to and from text, the same in every locale.
// Reading: the two conversions every typed number goes through (TextToInteger,
// TextToReal). Writing: right-aligned fields of fixed-point numbers and integers,
// built on std::to_chars, which writes the decimal point whatever the locale is (the
// windowed program runs in the user's locale, which may want a comma).
#pragma once

#include <cstdint>
#include <string>

// ---- Reading ----------------------------------------------------------------------
// ErrorPos is 0 on success, else the 1-based position of the first character that
// does not fit, or one past the end when the text stops too early (1 for "").
struct IntegerText {
  std::int32_t Value = 0;  // unspecified on error
  std::int32_t ErrorPos = 0;
};
struct RealText {
  double Value = 0.0;      // unspecified on error
  std::int32_t ErrorPos = 0;
};
// Optional blanks, then [+-]digits, or hex after '$', 'x', 'X', "0x", "0X" (up to
// eight digits, taken as a 32-bit pattern); nothing may follow.
IntegerText TextToInteger(const std::string& text);
// Optional blanks, [+-], digits, optional '.' and digits, optional exponent; nothing may
// follow. A decimal comma is the caller's to turn into a point.
RealText TextToReal(const std::string& text);

// ---- Writing ----------------------------------------------------------------------
// value in fixed notation with the given decimals (rounded half to even on the exact
// binary value, as printf's "%*.*f" does), blanks in front up to width characters; a
// longer number is written whole. "nan", "-nan", "inf" and "-inf" for the non-finite.
std::string FixedField(double value, int width, int decimals);
// The shortest decimal text that reads back as the same double.
std::string ShortestText(double value);
// value in decimal, blanks in front up to width characters ("%*lld").
std::string IntegerField(std::int64_t value, int width);
// The w.d field of the window's number texts: format = w + d/10. With no decimals
// (d < 1) the value rounded half away from zero in width w; else FixedField with
// width w + d + 2 and d decimals. w is taken in [0, 1000].
std::string WidthDecimalsField(double value, double format);
