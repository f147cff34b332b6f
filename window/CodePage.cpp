// Windows Western code page (1252) to and from the toolkit's strings.
#include <QString>

#include "window/Surface.hpp"

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character there.
constexpr char16_t High1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ByteToUnicode(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) {
    char16_t u = High1252[b - 0x80];
    return u != 0 ? u : char16_t(b);  // undefined bytes pass as their control code points
  }
  return char16_t(b);
}

int UnicodeToByte(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (High1252[i] == u || (High1252[i] == 0 && u == 0x80 + i)) return 0x80 + i;
  return -1;
}

}  // namespace

QString FromCodePage(const std::string& text) {
  QString s;
  s.reserve(qsizetype(text.size()));
  for (unsigned char b : text) s.append(QChar(ByteToUnicode(b)));
  return s;
}

std::string ToCodePage(const QString& text) {
  std::string s;
  s.reserve(std::size_t(text.size()));
  for (QChar c : text) {
    int b = UnicodeToByte(c.unicode());
    s.push_back(b < 0 ? '?' : char(b));
  }
  return s;
}
