// The files solve-field leaves for a solved field, written by the tests with CFITSIO from
// a known placing: <base>.wcs (a header without data: TAN, the reference pixel at the
// frame's centre as --crpix-center puts it, the CD matrix of a scale and a turn) and
// <base>.corr (field_x, field_y, index_ra, index_dec), and a stand-in solve-field that
// copies them into the folder it is told to write to.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fitsio.h>

namespace solvefield {

struct Placing {
  double RaDeg = 0.0, DecDeg = 0.0;  // the sky at the frame's centre
  double Scale = 1.0;                // arc seconds per pixel
  double TurnDeg = 0.0;
  int Width = 0, Height = 0;
};

struct Correspondence {
  double FieldX = 0.0, FieldY = 0.0;     // FITS pixels
  double IndexRa = 0.0, IndexDec = 0.0;  // degrees
};

// Returns CFITSIO's status: 0 when both were written.
inline int WriteSolvedFiles(const std::string& base, const Placing& p, const std::vector<Correspondence>& corr) {
  int status = 0;
  fitsfile* f = nullptr;
  fits_create_file(&f, ("!" + base + ".wcs").c_str(), &status);
  fits_create_img(f, BYTE_IMG, 0, nullptr, &status);
  const double s = p.Scale / 3600.0, t = p.TurnDeg * 3.14159265358979323846 / 180.0;
  double crpix1 = (p.Width + 1) / 2.0, crpix2 = (p.Height + 1) / 2.0;
  double cd11 = -s * std::cos(t), cd12 = s * std::sin(t), cd21 = s * std::sin(t), cd22 = s * std::cos(t);
  double ra = p.RaDeg, dec = p.DecDeg, equinox = 2000.0;
  fits_write_key(f, TSTRING, "CTYPE1", const_cast<char*>("RA---TAN"), nullptr, &status);
  fits_write_key(f, TSTRING, "CTYPE2", const_cast<char*>("DEC--TAN"), nullptr, &status);
  fits_write_key(f, TDOUBLE, "EQUINOX", &equinox, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CRVAL1", &ra, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CRVAL2", &dec, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CRPIX1", &crpix1, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CRPIX2", &crpix2, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CD1_1", &cd11, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CD1_2", &cd12, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CD2_1", &cd21, nullptr, &status);
  fits_write_key(f, TDOUBLE, "CD2_2", &cd22, nullptr, &status);
  fits_close_file(f, &status);
  if (status != 0) return status;
  fits_create_file(&f, ("!" + base + ".corr").c_str(), &status);
  char* types[] = {const_cast<char*>("field_x"), const_cast<char*>("field_y"), const_cast<char*>("index_ra"),
                   const_cast<char*>("index_dec")};
  char* forms[] = {const_cast<char*>("1D"), const_cast<char*>("1D"), const_cast<char*>("1D"), const_cast<char*>("1D")};
  fits_create_tbl(f, BINARY_TBL, 0, 4, types, forms, nullptr, nullptr, &status);
  for (std::size_t i = 0; i < corr.size(); ++i) {
    double row[4] = {corr[i].FieldX, corr[i].FieldY, corr[i].IndexRa, corr[i].IndexDec};
    for (int c = 0; c < 4; ++c) fits_write_col(f, TDOUBLE, c + 1, LONGLONG(i + 1), 1, 1, &row[c], &status);
  }
  fits_close_file(f, &status);
  return status;
}

// A program named solve-field in folder that copies base.wcs and base.corr into the
// folder after its --dir as field.wcs and field.corr.
inline void WriteStandIn(const std::filesystem::path& folder, const std::string& base) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / "solve-field";
  std::ofstream(program) << "#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  if [ \"$1\" = --dir ]; then cp '" << base
                         << ".wcs' \"$2/field.wcs\"; cp '" << base << ".corr' \"$2/field.corr\"; fi\n  shift\ndone\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace solvefield
