/*
 * Evaluates trigonometric series in t that give L, R and B for the Sun, Mercury, Venus, Mars and
 * Jupiter. Each series function fills one table with cosines and sines of multiples of its own
 * mean anomaly, and a second that is refilled for one perturbing body after another, then runs
 * each block of rows against the pair. Contributions gather in one SeriesSums, join a few terms
 * written out in code, and are scaled by the closing formulas. Row order within a block matters,
 * and so does filling the perturber table before its block is read.
 */
#include "astro/Planets1.hpp"

#include <cmath>

#include "astro/Mathe.hpp"
#include "astro/Planets2.hpp"

namespace {

// ---- Term tables (written by tools/make-series-tables.py) ----

// Sun: Venus block, 23 rows, with the Earth's Keplerian terms (q = 0)
constexpr PlanetTerm SunVenusTerms[] = {
    // P   Q  K    DLC      DLS        DRC    DRS    DBC    DBS
    {  1,  0, 0, -0.22, 6892.76, -16707.37, -0.54,  0.00,  0.00},
    {  1,  0, 1, -0.06,  -17.35,     42.04, -0.15,  0.00,  0.00},
    {  1,  0, 2, -0.01,   -0.05,      0.13, -0.02,  0.00,  0.00},
    {  2,  0, 0,  0.00,   71.98,   -139.57,  0.00,  0.00,  0.00},
    {  2,  0, 1,  0.00,   -0.36,      0.70,  0.00,  0.00,  0.00},
    {  3,  0, 0,  0.00,    1.04,     -1.75,  0.00,  0.00,  0.00},
    {  0, -1, 0,  0.03,   -0.07,     -0.16, -0.07,  0.02, -0.02},
    {  1, -1, 0,  2.35,   -4.23,     -4.75, -2.64,  0.00,  0.00},
    {  1, -2, 0, -0.10,    0.06,      0.12,  0.20,  0.02,  0.00},
    {  2, -1, 0, -0.06,   -0.03,      0.20, -0.01,  0.01, -0.09},
    {  2, -2, 0, -4.70,    2.90,      8.28, 13.42,  0.01, -0.01},
    {  3, -2, 0,  1.80,   -1.74,     -1.44, -1.57,  0.04, -0.06},
    {  3, -3, 0, -0.67,    0.03,      0.11,  2.43,  0.01,  0.00},
    {  4, -2, 0,  0.03,   -0.03,      0.10,  0.09,  0.01, -0.01},
    {  4, -3, 0,  1.51,   -0.40,     -0.88, -3.36,  0.18, -0.10},
    {  4, -4, 0, -0.19,   -0.09,     -0.38,  0.77,  0.00,  0.00},
    {  5, -3, 0,  0.76,   -0.68,      0.30,  0.37,  0.01,  0.00},
    {  5, -4, 0, -0.14,   -0.04,     -0.11,  0.43, -0.03,  0.00},
    {  5, -5, 0, -0.05,   -0.07,     -0.31,  0.21,  0.00,  0.00},
    {  6, -4, 0,  0.15,   -0.04,     -0.06, -0.21,  0.01,  0.00},
    {  6, -5, 0, -0.03,   -0.03,     -0.09,  0.09, -0.01,  0.00},
    {  6, -6, 0,  0.00,   -0.04,     -0.18,  0.02,  0.00,  0.00},
    {  7, -5, 0, -0.12,   -0.03,     -0.08,  0.31, -0.02, -0.01},
};

// Sun: Mars block, 13 rows
constexpr PlanetTerm SunMarsTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS   DBC   DBS
    {  1, -1, 0, -0.22,  0.17, -0.21, -0.27, 0.00, 0.00},
    {  1, -2, 0, -1.66,  0.62,  0.16,  0.28, 0.00, 0.00},
    {  2, -2, 0,  1.96,  0.57, -1.32,  4.55, 0.00, 0.01},
    {  2, -3, 0,  0.40,  0.15, -0.17,  0.46, 0.00, 0.00},
    {  2, -4, 0,  0.53,  0.26,  0.09, -0.22, 0.00, 0.00},
    {  3, -3, 0,  0.05,  0.12, -0.35,  0.15, 0.00, 0.00},
    {  3, -4, 0, -0.13, -0.48,  1.06, -0.29, 0.01, 0.00},
    {  3, -5, 0, -0.04, -0.20,  0.20, -0.04, 0.00, 0.00},
    {  4, -4, 0,  0.00, -0.03,  0.10,  0.04, 0.00, 0.00},
    {  4, -5, 0,  0.05, -0.07,  0.20,  0.14, 0.00, 0.00},
    {  4, -6, 0, -0.10,  0.11, -0.23, -0.22, 0.00, 0.00},
    {  5, -7, 0, -0.05,  0.00,  0.01, -0.14, 0.00, 0.00},
    {  5, -8, 0,  0.05,  0.01, -0.02,  0.10, 0.00, 0.00},
};

// Sun: Jupiter block, 12 rows
constexpr PlanetTerm SunJupiterTerms[] = {
    // P   Q  K    DLC    DLS    DRC     DRS   DBC    DBS
    { -1, -1, 0,  0.01,  0.07,  0.18,  -0.02, 0.00, -0.02},
    {  0, -1, 0, -0.31,  2.58,  0.52,   0.34, 0.02,  0.00},
    {  1, -1, 0, -7.21, -0.06,  0.13, -16.27, 0.00, -0.02},
    {  1, -2, 0, -0.54, -1.52,  3.09,  -1.12, 0.01, -0.17},
    {  1, -3, 0, -0.03, -0.21,  0.38,  -0.06, 0.00, -0.02},
    {  2, -1, 0, -0.16,  0.05, -0.18,  -0.31, 0.01,  0.00},
    {  2, -2, 0,  0.14, -2.73,  9.23,   0.48, 0.00,  0.00},
    {  2, -3, 0,  0.07, -0.55,  1.83,   0.25, 0.01,  0.00},
    {  2, -4, 0,  0.02, -0.08,  0.25,   0.06, 0.00,  0.00},
    {  3, -2, 0,  0.01, -0.07,  0.16,   0.04, 0.00,  0.00},
    {  3, -3, 0, -0.16, -0.03,  0.08,  -0.64, 0.00,  0.00},
    {  3, -4, 0, -0.04, -0.01,  0.03,  -0.17, 0.00,  0.00},
};

// Sun: Saturn block, 4 rows
constexpr PlanetTerm SunSaturnTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS   DBC    DBS
    {  0, -1, 0,  0.00,  0.32,  0.01,  0.00, 0.00,  0.00},
    {  1, -1, 0, -0.08, -0.41,  0.97, -0.18, 0.00, -0.01},
    {  1, -2, 0,  0.04,  0.10, -0.23,  0.10, 0.00,  0.00},
    {  2, -2, 0,  0.04,  0.10, -0.35,  0.13, 0.00,  0.00},
};

// Mercury: Venus block, 36 rows, with Mercury's Keplerian terms (q = 0)
constexpr PlanetTerm MercuryVenusTerms[] = {
    // P   Q  K      DLC       DLS        DRC    DRS       DBC       DBS
    {  1,  0, 0,  259.74, 84547.39, -78342.34,  0.01, 11683.22, 21203.79},
    {  1,  0, 1,    2.30,     5.04,     -7.52,  0.02,   138.55,   -71.01},
    {  1,  0, 2,    0.01,    -0.01,      0.01,  0.01,    -0.19,    -0.54},
    {  2,  0, 0, -549.71, 10394.44,  -7955.45,  0.00,  2390.29,  4306.79},
    {  2,  0, 1,   -4.77,     8.97,     -1.53,  0.00,    28.49,   -14.18},
    {  2,  0, 2,    0.00,     0.00,      0.00,  0.00,    -0.04,    -0.11},
    {  3,  0, 0, -234.04,  1748.74,  -1212.86,  0.00,   535.41,   984.33},
    {  3,  0, 1,   -2.03,     3.48,     -0.35,  0.00,     6.56,    -2.91},
    {  4,  0, 0,  -77.64,   332.63,   -219.23,  0.00,   124.40,   237.03},
    {  4,  0, 1,   -0.70,     1.10,     -0.08,  0.00,     1.59,    -0.59},
    {  5,  0, 0,  -23.59,    67.28,    -43.54,  0.00,    29.44,    58.77},
    {  5,  0, 1,   -0.23,     0.32,     -0.02,  0.00,     0.39,    -0.11},
    {  6,  0, 0,   -6.86,    14.06,     -9.18,  0.00,     7.03,    14.84},
    {  6,  0, 1,   -0.07,     0.09,     -0.01,  0.00,     0.10,    -0.02},
    {  7,  0, 0,   -1.94,     2.98,     -2.02,  0.00,     1.69,     3.80},
    {  8,  0, 0,   -0.54,     0.63,     -0.46,  0.00,     0.41,     0.98},
    {  9,  0, 0,   -0.15,     0.13,     -0.11,  0.00,     0.10,     0.25},
    { -1, -2, 0,   -0.17,    -0.06,     -0.05,  0.14,    -0.06,    -0.07},
    {  0, -1, 0,    0.24,    -0.16,     -0.11, -0.16,     0.04,    -0.01},
    {  0, -2, 0,   -0.68,    -0.25,     -0.26,  0.73,    -0.16,    -0.18},
    {  0, -5, 0,    0.37,     0.08,      0.06, -0.28,     0.13,     0.12},
    {  1, -1, 0,    0.58,    -0.41,      0.26,  0.36,     0.01,    -0.01},
    {  1, -2, 0,   -3.51,    -1.23,      0.23, -0.63,    -0.05,    -0.06},
    {  1, -3, 0,    0.08,     0.53,     -0.11,  0.04,     0.02,    -0.09},
    {  1, -5, 0,    1.44,     0.31,      0.30, -1.39,     0.34,     0.29},
    {  2, -1, 0,    0.15,    -0.11,      0.09,  0.12,     0.02,    -0.04},
    {  2, -2, 0,   -1.99,    -0.68,      0.65, -1.91,    -0.20,     0.03},
    {  2, -3, 0,   -0.34,    -1.28,      0.97, -0.26,     0.03,     0.03},
    {  2, -4, 0,   -0.33,     0.35,     -0.13, -0.13,    -0.01,     0.00},
    {  2, -5, 0,    7.19,     1.56,     -0.05,  0.12,     0.06,     0.05},
    {  3, -2, 0,   -0.52,    -0.18,      0.13, -0.39,    -0.16,     0.03},
    {  3, -3, 0,   -0.11,    -0.42,      0.36, -0.10,    -0.05,    -0.05},
    {  3, -4, 0,   -0.19,     0.22,     -0.23, -0.20,    -0.01,     0.02},
    {  3, -5, 0,    2.77,     0.49,     -0.45,  2.56,     0.40,    -0.12},
    {  4, -5, 0,    0.67,     0.12,     -0.09,  0.47,     0.24,    -0.08},
    {  5, -5, 0,    0.18,     0.03,     -0.02,  0.12,     0.09,    -0.03},
};

// Mercury: Earth block, 7 rows
constexpr PlanetTerm MercuryEarthTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS    DBC    DBS
    {  0, -4, 0, -0.11, -0.07, -0.08,  0.11, -0.02, -0.04},
    {  1, -1, 0,  0.10, -0.20,  0.15,  0.07,  0.00,  0.00},
    {  1, -2, 0, -0.35,  0.28, -0.13, -0.17, -0.01,  0.00},
    {  1, -4, 0, -0.67, -0.45,  0.00,  0.01, -0.01, -0.01},
    {  2, -2, 0, -0.20,  0.16, -0.16, -0.20, -0.01,  0.02},
    {  2, -3, 0,  0.13, -0.02,  0.02,  0.14,  0.01,  0.00},
    {  2, -4, 0, -0.33, -0.18,  0.17, -0.31, -0.04,  0.00},
};

// Mercury: Jupiter block, 10 rows
constexpr PlanetTerm MercuryJupiterTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS    DBC    DBS
    { -1, -1, 0, -0.08,  0.16,  0.15,  0.08, -0.04,  0.01},
    { -1, -2, 0,  0.10, -0.06, -0.07, -0.12,  0.07, -0.01},
    {  0, -1, 0, -0.31,  0.48, -0.02,  0.13, -0.03, -0.02},
    {  0, -2, 0,  0.42, -0.26, -0.38, -0.50,  0.20, -0.03},
    {  1, -1, 0, -0.70,  0.01, -0.02, -0.63,  0.00,  0.03},
    {  1, -2, 0,  2.61, -1.97,  1.74,  2.32,  0.01,  0.01},
    {  1, -3, 0,  0.32, -0.15,  0.13,  0.28,  0.00,  0.00},
    {  2, -1, 0, -0.18,  0.01,  0.00, -0.13, -0.03,  0.03},
    {  2, -2, 0,  0.75, -0.56,  0.45,  0.60,  0.08, -0.17},
    {  3, -2, 0,  0.20, -0.15,  0.10,  0.14,  0.04, -0.08},
};

// Mercury: Saturn block, 1 row
constexpr PlanetTerm MercurySaturnTerms[] = {
    // P   Q  K    DLC   DLS   DRC   DRS   DBC   DBS
    {  1, -2, 0, -0.19, 0.33, 0.00, 0.00, 0.00, 0.00},
};

// Venus: Mercury block, 4 rows
constexpr PlanetTerm VenusMercuryTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS    DBC    DBS
    {  1, -1, 0,  0.00,  0.00,  0.06, -0.09,  0.01,  0.00},
    {  2, -1, 0,  0.25, -0.09, -0.09, -0.27,  0.00,  0.00},
    {  4, -2, 0, -0.07, -0.08, -0.14,  0.14, -0.01, -0.01},
    {  5, -2, 0, -0.35,  0.08,  0.02,  0.09,  0.00,  0.00},
};

// Venus: Earth block, 27 rows, with Venus's Keplerian terms (q = 0)
constexpr PlanetTerm VenusEarthTerms[] = {
    // P   Q  K      DLC      DLS       DRC     DRS      DBC      DBS
    {  1,  0, 0,    2.37, 2793.23, -4899.07,   0.11, 9995.27, 7027.22},
    {  1,  0, 1,    0.10,  -19.65,    34.40,   0.22,   64.95,  -86.10},
    {  1,  0, 2,    0.06,    0.04,    -0.07,   0.11,   -0.55,   -0.07},
    {  2,  0, 0, -170.42,   73.13,   -16.59,   0.00,   67.71,   47.56},
    {  2,  0, 1,    0.93,    2.91,     0.23,   0.00,   -0.03,   -0.92},
    {  3,  0, 0,   -2.31,    0.90,    -0.08,   0.00,    0.04,    2.09},
    {  1, -1, 0,   -2.38,   -4.27,     3.27,  -1.82,    0.00,    0.00},
    {  1, -2, 0,    0.09,    0.00,    -0.08,   0.05,   -0.02,   -0.25},
    {  2, -2, 0,   -9.57,   -5.93,     8.57, -13.83,   -0.01,   -0.01},
    {  2, -3, 0,   -2.47,   -2.40,     0.83,  -0.95,    0.16,    0.24},
    {  3, -2, 0,   -0.09,   -0.05,     0.08,  -0.13,   -0.28,    0.12},
    {  3, -3, 0,    7.12,    0.32,    -0.62,  13.76,   -0.07,    0.01},
    {  3, -4, 0,   -0.65,   -0.17,     0.18,  -0.73,    0.10,    0.05},
    {  3, -5, 0,   -1.08,   -0.95,    -0.17,   0.22,   -0.03,   -0.03},
    {  4, -3, 0,    0.06,    0.00,    -0.01,   0.08,    0.14,   -0.18},
    {  4, -4, 0,    0.93,   -0.46,     1.06,   2.13,   -0.01,    0.01},
    {  4, -5, 0,   -1.53,    0.38,    -0.64,  -2.54,    0.27,    0.00},
    {  4, -6, 0,   -0.17,   -0.05,     0.03,  -0.11,    0.02,    0.00},
    {  5, -5, 0,    0.18,   -0.28,     0.71,   0.47,   -0.02,    0.04},
    {  5, -6, 0,    0.15,   -0.14,     0.30,   0.31,   -0.04,    0.03},
    {  5, -7, 0,   -0.08,    0.02,    -0.03,  -0.11,    0.01,    0.00},
    {  5, -8, 0,   -0.23,    0.00,     0.01,  -0.04,    0.00,    0.00},
    {  6, -6, 0,    0.01,   -0.14,     0.39,   0.04,    0.00,   -0.01},
    {  6, -7, 0,    0.02,   -0.05,     0.12,   0.04,   -0.01,    0.01},
    {  6, -8, 0,    0.10,   -0.10,     0.19,   0.19,   -0.02,    0.02},
    {  7, -7, 0,   -0.03,   -0.06,     0.18,  -0.08,    0.00,    0.00},
    {  8, -8, 0,   -0.03,   -0.02,     0.06,  -0.08,    0.00,    0.00},
};

// Venus: Mars block, 3 rows
constexpr PlanetTerm VenusMarsTerms[] = {
    // P   Q  K    DLC   DLS    DRC    DRS    DBC   DBS
    {  1, -3, 0, -0.65, 1.02, -0.04, -0.02, -0.02, 0.00},
    {  2, -2, 0, -0.05, 0.04, -0.09, -0.10,  0.00, 0.00},
    {  2, -3, 0, -0.50, 0.45, -0.79, -0.89,  0.01, 0.03},
};

// Venus: Jupiter block, 6 rows
constexpr PlanetTerm VenusJupiterTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS    DBC    DBS
    {  0, -1, 0, -0.05,  1.56,  0.16,  0.04, -0.08, -0.04},
    {  1, -1, 0, -2.62,  1.40, -2.35, -4.40,  0.02,  0.03},
    {  1, -2, 0, -0.47, -0.08,  0.12, -0.76,  0.04, -0.18},
    {  2, -2, 0, -0.73, -0.51,  1.27, -1.82, -0.01,  0.01},
    {  2, -3, 0, -0.14, -0.10,  0.25, -0.34,  0.00,  0.00},
    {  3, -3, 0, -0.01,  0.04, -0.11, -0.02,  0.00,  0.00},
};

// Venus: Saturn block, 2 rows
constexpr PlanetTerm VenusSaturnTerms[] = {
    // P   Q  K    DLC    DLS   DRC    DRS   DBC    DBS
    {  0, -1, 0,  0.00,  0.21, 0.00,  0.00, 0.00, -0.01},
    {  1, -1, 0, -0.11, -0.14, 0.24, -0.20, 0.01,  0.00},
};

// Mars: Venus block, 12 rows
constexpr PlanetTerm MarsVenusTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS    DBC    DBS
    {  0, -1, 0, -0.01, -0.03,  0.10, -0.04,  0.00,  0.00},
    {  1, -1, 0,  0.05,  0.10, -2.08,  0.75,  0.00,  0.00},
    {  2, -1, 0, -0.25, -0.57, -2.58,  1.18,  0.05, -0.04},
    {  2, -2, 0,  0.02,  0.02,  0.13, -0.14,  0.00,  0.00},
    {  3, -1, 0,  3.41,  5.38,  1.87, -1.15,  0.01, -0.01},
    {  3, -2, 0,  0.02,  0.02,  0.11, -0.13,  0.00,  0.00},
    {  4, -1, 0,  0.32,  0.49, -1.88,  1.21, -0.07,  0.07},
    {  4, -2, 0,  0.03,  0.03,  0.12, -0.14,  0.00,  0.00},
    {  5, -1, 0,  0.04,  0.06, -0.17,  0.11, -0.01,  0.01},
    {  5, -2, 0,  0.11,  0.09,  0.35, -0.43, -0.01,  0.01},
    {  6, -2, 0, -0.36, -0.28, -0.20,  0.25,  0.00,  0.00},
    {  7, -2, 0, -0.03, -0.03,  0.11, -0.13,  0.00, -0.01},
};

// Mars: Earth block, 53 rows, with Mars's Keplerian terms (q = 0)
constexpr PlanetTerm MarsEarthTerms[] = {
    // P   Q  K    DLC       DLS         DRC     DRS       DBC      DBS
    {  1,  0, 0, -5.32, 38481.97, -141856.04,   0.40, -6321.67, 1876.89},
    {  1,  0, 1, -1.12,    37.98,    -138.67,  -2.93,    37.28,  117.48},
    {  1,  0, 2, -0.32,    -0.03,       0.12,  -1.19,     1.04,   -0.40},
    {  2,  0, 0, 28.28,  2285.80,   -6608.37,   0.00,  -589.35,  174.81},
    {  2,  0, 1,  1.64,     3.37,     -12.93,   0.00,     2.89,   11.10},
    {  2,  0, 2,  0.00,     0.00,       0.00,   0.00,     0.10,   -0.03},
    {  3,  0, 0,  5.31,   189.29,    -461.81,   0.00,   -61.98,   18.53},
    {  3,  0, 1,  0.31,     0.35,      -1.36,   0.00,     0.25,    1.19},
    {  4,  0, 0,  0.81,    17.96,     -38.26,   0.00,    -6.88,    2.08},
    {  4,  0, 1,  0.05,     0.04,      -0.15,   0.00,     0.02,    0.14},
    {  5,  0, 0,  0.11,     1.83,      -3.48,   0.00,    -0.79,    0.24},
    {  6,  0, 0,  0.02,     0.20,      -0.34,   0.00,    -0.09,    0.03},
    { -1, -1, 0,  0.09,     0.06,       0.14,  -0.22,     0.02,   -0.02},
    {  0, -1, 0,  0.72,     0.49,       1.55,  -2.31,     0.12,   -0.10},
    {  1, -1, 0,  7.00,     4.92,      13.93, -20.48,     0.08,   -0.13},
    {  2, -1, 0, 13.08,     4.89,      -4.53,  10.01,    -0.05,    0.13},
    {  2, -2, 0,  0.14,     0.05,      -0.48,  -2.66,     0.01,    0.14},
    {  3, -1, 0,  1.38,     0.56,      -2.00,   4.85,    -0.01,    0.19},
    {  3, -2, 0, -6.85,     2.68,       8.38,  21.42,     0.00,    0.03},
    {  3, -3, 0, -0.08,     0.20,       1.20,   0.46,     0.00,    0.00},
    {  4, -1, 0,  0.16,     0.07,      -0.19,   0.47,    -0.01,    0.05},
    {  4, -2, 0, -4.41,     2.14,      -3.33,  -7.21,    -0.07,   -0.09},
    {  4, -3, 0, -0.12,     0.33,       2.22,   0.72,    -0.03,   -0.02},
    {  4, -4, 0, -0.04,    -0.06,      -0.36,   0.23,     0.00,    0.00},
    {  5, -2, 0, -0.44,     0.21,      -0.70,  -1.46,    -0.06,   -0.07},
    {  5, -3, 0,  0.48,    -2.60,      -7.25,  -1.37,     0.00,    0.00},
    {  5, -4, 0, -0.09,    -0.12,      -0.66,   0.50,     0.00,    0.00},
    {  5, -5, 0,  0.03,     0.00,       0.01,  -0.17,     0.00,    0.00},
    {  6, -2, 0, -0.05,     0.03,      -0.07,  -0.15,    -0.01,   -0.01},
    {  6, -3, 0,  0.10,    -0.96,       2.36,   0.30,     0.04,    0.00},
    {  6, -4, 0, -0.17,    -0.20,      -1.09,   0.94,     0.02,   -0.02},
    {  6, -5, 0,  0.05,     0.00,       0.00,  -0.30,     0.00,    0.00},
    {  7, -3, 0,  0.01,    -0.10,       0.32,   0.04,     0.02,    0.00},
    {  7, -4, 0,  0.86,     0.77,       1.86,  -2.01,     0.01,   -0.01},
    {  7, -5, 0,  0.09,    -0.01,      -0.05,  -0.44,     0.00,    0.00},
    {  7, -6, 0, -0.01,     0.02,       0.10,   0.08,     0.00,    0.00},
    {  8, -4, 0,  0.20,     0.16,      -0.53,   0.64,    -0.01,    0.02},
    {  8, -5, 0,  0.17,    -0.03,      -0.14,  -0.84,     0.00,    0.01},
    {  8, -6, 0, -0.02,     0.03,       0.16,   0.09,     0.00,    0.00},
    {  9, -5, 0, -0.55,     0.15,       0.30,   1.10,     0.00,    0.00},
    {  9, -6, 0, -0.02,     0.04,       0.20,   0.10,     0.00,    0.00},
    { 10, -5, 0, -0.09,     0.03,      -0.10,  -0.33,     0.00,   -0.01},
    { 10, -6, 0, -0.05,     0.11,       0.48,   0.21,    -0.01,    0.00},
    { 11, -6, 0,  0.10,    -0.35,      -0.52,  -0.15,     0.00,    0.00},
    { 11, -7, 0, -0.01,    -0.02,      -0.10,   0.07,     0.00,    0.00},
    { 12, -6, 0,  0.01,    -0.04,       0.18,   0.04,     0.01,    0.00},
    { 12, -7, 0, -0.05,    -0.07,      -0.29,   0.20,     0.01,    0.00},
    { 13, -7, 0,  0.23,     0.27,       0.25,  -0.21,     0.00,    0.00},
    { 14, -7, 0,  0.02,     0.03,      -0.10,   0.09,     0.00,    0.00},
    { 14, -8, 0,  0.05,     0.01,       0.03,  -0.23,     0.00,    0.03},
    { 15, -8, 0, -1.53,     0.27,       0.06,   0.42,     0.00,    0.00},
    { 16, -8, 0, -0.14,     0.02,      -0.10,  -0.55,    -0.01,   -0.02},
    { 16, -9, 0,  0.03,    -0.06,      -0.25,  -0.11,     0.00,    0.00},
};

// Mars: Jupiter block, 29 rows
constexpr PlanetTerm MarsJupiterTerms[] = {
    // P   Q  K     DLC     DLS     DRC     DRS    DBC    DBS
    { -2, -1, 0,   0.05,   0.03,   0.08,  -0.14,  0.01, -0.01},
    { -1, -1, 0,   0.39,   0.27,   0.92,  -1.50, -0.03, -0.06},
    { -1, -2, 0,  -0.16,   0.03,   0.13,   0.67, -0.01,  0.06},
    { -1, -3, 0,  -0.02,   0.01,   0.05,   0.09,  0.00,  0.01},
    {  0, -1, 0,   3.56,   1.13,  -5.41,  -7.18, -0.25, -0.24},
    {  0, -2, 0,  -1.44,   0.25,   1.24,   7.96,  0.02,  0.31},
    {  0, -3, 0,  -0.21,   0.11,   0.55,   1.04,  0.01,  0.05},
    {  0, -4, 0,  -0.02,   0.02,   0.11,   0.11,  0.00,  0.01},
    {  1, -1, 0,  16.67, -19.15,  61.00,  53.36, -0.06, -0.07},
    {  1, -2, 0, -21.64,   3.18,  -7.77, -54.64, -0.31,  0.50},
    {  1, -3, 0,  -2.82,   1.45,  -2.53,  -5.73,  0.01,  0.07},
    {  1, -4, 0,  -0.31,   0.28,  -0.34,  -0.51,  0.00,  0.00},
    {  2, -1, 0,   2.15,  -2.29,   7.04,   6.94,  0.33,  0.19},
    {  2, -2, 0, -15.69,   3.31, -15.70, -73.17, -0.17, -0.25},
    {  2, -3, 0,  -1.73,   1.95,  -9.19,  -7.20,  0.02, -0.03},
    {  2, -4, 0,  -0.01,   0.33,  -1.42,   0.08,  0.01, -0.01},
    {  2, -5, 0,   0.03,   0.03,  -0.13,   0.12,  0.00,  0.00},
    {  3, -1, 0,   0.26,  -0.28,   0.73,   0.71,  0.08,  0.04},
    {  3, -2, 0,  -2.06,   0.46,  -1.61,  -6.72, -0.13, -0.25},
    {  3, -3, 0,  -1.28,  -0.27,   2.21,  -6.90, -0.04, -0.02},
    {  3, -4, 0,  -0.22,   0.08,  -0.44,  -1.25,  0.00,  0.01},
    {  3, -5, 0,  -0.02,   0.03,  -0.15,  -0.08,  0.00,  0.00},
    {  4, -1, 0,   0.03,  -0.03,   0.08,   0.08,  0.01,  0.01},
    {  4, -2, 0,  -0.26,   0.06,  -0.17,  -0.70, -0.03, -0.05},
    {  4, -3, 0,  -0.20,  -0.05,   0.22,  -0.79, -0.01, -0.02},
    {  4, -4, 0,  -0.11,  -0.14,   0.93,  -0.60,  0.00,  0.00},
    {  4, -5, 0,  -0.04,  -0.02,   0.09,  -0.23,  0.00,  0.00},
    {  5, -4, 0,  -0.02,  -0.03,   0.13,  -0.09,  0.00,  0.00},
    {  5, -5, 0,   0.00,  -0.03,   0.21,   0.01,  0.00,  0.00},
};

// Mars: Saturn block, 12 rows
constexpr PlanetTerm MarsSaturnTerms[] = {
    // P   Q  K   DLC    DLS    DRC    DRS    DBC    DBS
    { -1, -1, 0, 0.03,  0.13,  0.48, -0.13,  0.02,  0.00},
    {  0, -1, 0, 0.27,  0.84,  0.40, -0.43,  0.01, -0.01},
    {  0, -2, 0, 0.12, -0.04, -0.33, -0.55, -0.01, -0.02},
    {  0, -3, 0, 0.02, -0.01, -0.07, -0.08,  0.00,  0.00},
    {  1, -1, 0, 1.12,  0.76, -2.66,  3.91, -0.01,  0.01},
    {  1, -2, 0, 1.49, -0.95,  3.07,  4.83,  0.04, -0.05},
    {  1, -3, 0, 0.21, -0.18,  0.55,  0.64,  0.00,  0.00},
    {  2, -1, 0, 0.12,  0.10, -0.29,  0.34, -0.01,  0.02},
    {  2, -2, 0, 0.51, -0.36,  1.61,  2.25,  0.03,  0.01},
    {  2, -3, 0, 0.10, -0.10,  0.50,  0.43,  0.00,  0.00},
    {  2, -4, 0, 0.01, -0.02,  0.11,  0.05,  0.00,  0.00},
    {  3, -2, 0, 0.07, -0.05,  0.16,  0.22,  0.01,  0.01},
};

// Jupiter: Saturn block, 48 rows, with Jupiter's Keplerian terms (q = 0)
constexpr PlanetTerm JupiterSaturnTerms[] = {
    // P    Q  K     DLC      DLS       DRC     DRS      DBC    DBS
    { -1,  -1, 0,   -0.2,     1.4,      2.0,    0.6,     0.1,  -0.2},
    {  0,  -1, 0,    9.4,     8.9,      3.9,   -8.3,    -0.4,  -1.4},
    {  0,  -2, 0,    5.6,    -3.0,     -5.4,   -5.7,    -2.0,   0.0},
    {  0,  -3, 0,   -4.0,    -0.1,      0.0,    5.5,     0.0,   0.0},
    {  0,  -5, 0,    3.3,    -1.6,     -1.6,   -3.1,    -0.5,  -1.2},
    {  1,   0, 0, -113.1, 19998.6, -25208.2, -142.2, -4670.7, 288.9},
    {  1,   0, 1,  -76.1,    66.9,    -84.2,  -95.8,    21.6,  29.4},
    {  1,   0, 2,   -0.5,    -0.3,      0.4,   -0.7,     0.1,  -0.1},
    {  1,  -1, 0,   78.8,   -14.5,     11.5,   64.4,    -0.2,   0.2},
    {  1,  -2, 0,   -2.0,  -132.4,     28.8,    4.3,    -1.7,   0.4},
    {  1,  -2, 1,   -1.1,    -0.7,      0.2,   -0.3,     0.0,   0.0},
    {  1,  -3, 0,   -7.5,    -6.8,     -0.4,   -1.1,     0.6,  -0.9},
    {  1,  -4, 0,    0.7,     0.7,      0.6,   -1.1,     0.0,  -0.2},
    {  1,  -5, 0,   51.5,   -26.0,    -32.5,  -64.4,    -4.9, -12.4},
    {  1,  -5, 1,   -1.2,    -2.2,     -2.7,    1.5,    -0.4,   0.3},
    {  2,   0, 0,   -3.4,   632.0,   -610.6,   -6.5,  -226.8,  12.7},
    {  2,   0, 1,   -4.2,     3.8,     -4.1,   -4.5,     0.2,   0.6},
    {  2,  -1, 0,    5.3,    -0.7,      0.7,    6.1,     0.2,   1.1},
    {  2,  -2, 0,  -76.4,  -185.1,    260.2, -108.0,     1.6,   0.0},
    {  2,  -3, 0,   66.7,    47.8,    -51.4,   69.8,     0.9,   0.3},
    {  2,  -3, 1,    0.6,    -1.0,      1.0,    0.6,     0.0,   0.0},
    {  2,  -4, 0,   17.0,     1.4,     -1.8,    9.6,     0.0,  -0.1},
    {  2,  -5, 0, 1066.2,  -518.3,     -1.3,  -23.9,     1.8,  -0.3},
    {  2,  -5, 1,  -25.4,   -40.3,     -0.9,    0.3,     0.0,   0.0},
    {  2,  -5, 2,   -0.7,     0.5,      0.0,    0.0,     0.0,   0.0},
    {  3,   0, 0,   -0.1,    28.0,    -22.1,   -0.2,   -12.5,   0.7},
    {  3,  -2, 0,   -5.0,   -11.5,     11.7,   -5.4,     2.1,  -1.0},
    {  3,  -3, 0,   16.9,    -6.4,     13.4,   26.9,    -0.5,   0.8},
    {  3,  -4, 0,    7.2,   -13.3,     20.9,   10.5,     0.1,  -0.1},
    {  3,  -5, 0,   68.5,   134.3,   -166.9,   86.5,     7.1,  15.2},
    {  3,  -5, 1,    3.5,    -2.7,      3.4,    4.3,     0.5,  -0.4},
    {  3,  -6, 0,    0.6,     1.0,     -0.9,    0.5,     0.0,   0.0},
    {  3,  -7, 0,   -1.1,     1.7,     -0.4,   -0.2,     0.0,   0.0},
    {  4,   0, 0,    0.0,     1.4,     -1.0,    0.0,    -0.6,   0.0},
    {  4,  -2, 0,   -0.3,    -0.7,      0.4,   -0.2,     0.2,  -0.1},
    {  4,  -3, 0,    1.1,    -0.6,      0.9,    1.2,     0.1,   0.2},
    {  4,  -4, 0,    3.2,     1.7,     -4.1,    5.8,     0.2,   0.1},
    {  4,  -5, 0,    6.7,     8.7,     -9.3,    8.7,    -1.1,   1.6},
    {  4,  -6, 0,    1.5,    -0.3,      0.6,    2.4,     0.0,   0.0},
    {  4,  -7, 0,   -1.9,     2.3,     -3.2,   -2.7,     0.0,  -0.1},
    {  4,  -8, 0,    0.4,    -1.8,      1.9,    0.5,     0.0,   0.0},
    {  4,  -9, 0,   -0.2,    -0.5,      0.3,   -0.1,     0.0,   0.0},
    {  4, -10, 0,   -8.6,    -6.8,     -0.4,    0.1,     0.0,   0.0},
    {  4, -10, 1,   -0.5,     0.6,      0.0,    0.0,     0.0,   0.0},
    {  5,  -5, 0,   -0.1,     1.5,     -2.5,   -0.8,    -0.1,   0.1},
    {  5,  -6, 0,    0.1,     0.8,     -1.6,    0.1,     0.0,   0.0},
    {  5,  -9, 0,   -0.5,    -0.1,      0.1,   -0.8,     0.0,   0.0},
    {  5, -10, 0,    2.5,    -2.2,      2.8,    3.1,     0.1,  -0.2},
};

// Jupiter: Uranus block, 2 rows
constexpr PlanetTerm JupiterUranusTerms[] = {
    // P   Q  K  DLC  DLS   DRC  DRS  DBC  DBS
    {  1, -1, 0, 0.4, 0.9,  0.0, 0.0, 0.0, 0.0},
    {  1, -2, 0, 0.4, 0.4, -0.4, 0.3, 0.0, 0.0},
};

// ---- End of term tables ----

constexpr double ArcsecPerRevolution = 1296000.0;

// Longitude of the closing formulas: mean anomaly in revolutions plus L0 plus the
// secular part and DL in arcseconds; the final 2pi at full precision.
double ClosingLongitude(double meanAnomaly, double l0, double secularAndDl) {
  // Dividing by SeriesTwoPi undoes the factor that SeriesAngle applied, so both must use the same
  // constant. For the Sun at t = 0, leaving out DL, 0.9931266 + 0.7859453 = 1.7790719; Frac drops
  // the whole turn and 0.7790719 of a turn remains, about 280.47 degrees. Frac keeps the sign of
  // its argument, so a negative sum gives a result between -2pi and 0, and a caller that needs the
  // range from 0 to 2pi has to shift it.
  return TwoPi * Frac(meanAnomaly / SeriesTwoPi + l0 + secularAndDl / ArcsecPerRevolution);
}

// Goes through degrees, 3600 arcseconds to each: 227.3 arcseconds are about 0.06314 degrees or
// 0.001102 radians.
double ArcsecToRadians(double arcsec) { return arcsec / 3600.0 * RadiansPerDegree; }

// a is the phase at t = 0 and b the rate, both in revolutions, so a rate of 0.0561 completes one
// cycle in about 17.8 units of t. The argument is not reduced with Frac first; the rates passed in
// this file are at most 2.4814, so whole turns pile up slowly.
double SinRevolutions(double a, double b, double t) {
  return std::sin(SeriesTwoPi * (a + b * t));
}

}  // namespace

// ---- Machinery -------------------------------------------------------------------------

double Frac(double x) { return x - std::trunc(x); }

// Whole turns are dropped before the multiplication, so a rounding error in SeriesTwoPi is not
// multiplied by their number. With a = 0.1387306, b = 162.5485917 and t = 1 the sum is
// 162.6873223, and only 0.6873223 is scaled. A negative sum gives a negative angle, which the
// cosines and sines built from it accept as well.
double SeriesAngle(double a, double b, double t) { return SeriesTwoPi * Frac(a + b * t); }

// Fills entries lo to hi with the cosine and sine of k * phi. Only phi itself goes through the
// library functions; each higher multiple comes from the one before by adding phi once more. The
// range must cover the smallest and largest P in the blocks read with this table. lo is zero or
// negative, hi is at least 1, and -lo must not exceed hi.
void FillOwnTable(MultipleTable& t, double phi, int lo, int hi) {
  t.Cos(0) = 1.0;
  t.Sin(0) = 0.0;
  t.Cos(1) = std::cos(phi);
  t.Sin(1) = std::sin(phi);
  for (int k = 1; k < hi; ++k)
    AddAngles(t.Cos(k), t.Sin(k), t.Cos(1), t.Sin(1), t.Cos(k + 1), t.Sin(k + 1));
  // Negative multiples are mirrored from the positive ones, as cosine is even and sine odd. This
  // has to follow the loop above, which fills the entries copied here.
  for (int j = 1; j <= -lo; ++j) {
    t.Cos(-j) = t.Cos(j);
    t.Sin(-j) = -t.Sin(j);
  }
}

// Sets the entry for angle zero, which rows with Q = 0 read so that they depend on the body's own
// angle alone. One call per series is enough, because FillPerturberTable leaves entry 0 untouched.
void StartPerturberTable(MultipleTable& t) {
  t.Cos(0) = 1.0;
  t.Sin(0) = 0.0;
}

// Fills entries -1 to -depth with the cosine and sine of k * psi. Only negative multiples are
// made, since the rows in this file have no Q above 0. Deeper entries keep whatever the previous
// perturber left there, so depth must reach the lowest Q of the block read next; a row beyond it
// would silently use another body's angle.
void FillPerturberTable(MultipleTable& t, double psi, int depth) {
  t.Cos(-1) = std::cos(psi);
  t.Sin(-1) = -std::sin(psi);
  // Steps outward from -1, adding the angle -psi each time. With depth 1 the loop does not run, as
  // entry -1 is already set.
  for (int k = -1; k > -depth; --k)
    AddAngles(t.Cos(k), t.Sin(k), t.Cos(-1), t.Sin(-1), t.Cos(k - 1), t.Sin(k - 1));
}

// Variant for blocks that also have rows with Q = 1: entry 1 holds +psi, and the negative entries
// follow down to -depth.
void FillPerturberTablePlusOne(MultipleTable& t, double psi, int depth) {
  t.Cos(1) = std::cos(psi);
  t.Sin(1) = std::sin(psi);
  // Starts from entry 0, so StartPerturberTable must have run first. Subtracting psi is done by
  // passing the sine of entry 1 negated.
  for (int k = 0; k > -depth; --k)
    AddAngles(t.Cos(k), t.Sin(k), t.Cos(1), -t.Sin(1), t.Cos(k - 1), t.Sin(k - 1));
}

// Adds one row's share to the three sums. U and V carry the cosine and sine factors from one call
// to the next, so the result depends on which row was handled before.
void AddTerm(const PlanetTerm& row, const MultipleTable& own, const MultipleTable& pert,
             double t, SeriesSums& sums) {
  // A row with K = 0 starts afresh with the cosine and sine of P times the own angle plus Q times
  // the perturber's. Both tables must already hold the entries it names.
  if (row.K == 0) {
    AddAngles(own.Cos(row.P), own.Sin(row.P), pert.Cos(row.Q), pert.Sin(row.Q), sums.U, sums.V);
  } else {
    // A row with K above 0 reuses the factors of the row before it, times t once more, so it must
    // directly follow the row with the same P and Q and K one lower. Sorting a table or deleting
    // its K = 0 row would attach the powers of t to the wrong angle.
    sums.U *= t;
    sums.V *= t;
  }
  // Traced with the Sun's first three rows at an own angle of 90 degrees and t = 0.5: V is 1, then
  // 0.5, then 0.25, and U stays 0. DL gains 6892.76, then -17.35 * 0.5 = -8.675, then -0.05 * 0.25
  // = -0.0125.
  sums.DL += row.Dlc * sums.U + row.Dls * sums.V;
  sums.DR += row.Drc * sums.U + row.Drs * sums.V;
  sums.DB += row.Dbc * sums.U + row.Dbs * sums.V;
}

// Rows are taken strictly in table order, which the K rule of AddTerm needs. The sums are added to
// and not reset, so successive blocks accumulate.
void AddTerms(std::span<const PlanetTerm> rows, const MultipleTable& own,
              const MultipleTable& pert, double t, SeriesSums& sums) {
  for (const PlanetTerm& row : rows) AddTerm(row, own, pert, t, sums);
}

// ---- The Sun ---------------------------------------------------------------------------

SeriesPosition SunSeries(double t) {
  // One sums object collects the blocks and the hand-written terms alike; the closing formulas may
  // read it only after the last addition.
  SeriesSums sums;
  // Phases and rates are in revolutions. The same body gets slightly different constants in each
  // series (0.1387306 here, 0.1394222 in MercurySeries), so they belong to the coefficients beside
  // them and must not be merged into one shared set.
  const double m2 = SeriesAngle(0.1387306, 162.5485917, t);
  const double m3 = SeriesAngle(0.9931266, 99.9973604, t);
  const double m4 = SeriesAngle(0.0543250, 53.1666028, t);
  const double m5 = SeriesAngle(0.0551750, 8.4293972, t);
  const double m6 = SeriesAngle(0.8816500, 3.3938722, t);
  // These three angles are not used with the tables; they serve only the barycentre correction
  // further down.
  const double d = SeriesAngle(0.8274, 1236.8531, t);
  const double a = SeriesAngle(0.3749, 1325.5524, t);
  const double uu = SeriesAngle(0.2591, 1342.2278, t);

  MultipleTable own, pert;
  // The Earth's anomaly m3 is the own angle here. P runs from -1, in the Jupiter block, to 7, in
  // the Venus block.
  FillOwnTable(own, m3, -1, 7);
  StartPerturberTable(pert);
  // The depth matches the lowest Q of the block, -6 here. The same pert table serves every block,
  // so each fill has to stand directly before the AddTerms call that reads it.
  FillPerturberTable(pert, m2, 6);
  AddTerms(SunVenusTerms, own, pert, t, sums);
  // Depth 8 is needed by the last Mars row, P = 5 and Q = -8.
  FillPerturberTable(pert, m4, 8);
  AddTerms(SunMarsTerms, own, pert, t, sums);
  // Only entries -1 to -4 become Jupiter's; -5 to -8 still hold multiples of m4. A new Jupiter row
  // with Q = -5 would need a larger depth too.
  FillPerturberTable(pert, m5, 4);
  AddTerms(SunJupiterTerms, own, pert, t, sums);
  FillPerturberTable(pert, m6, 2);
  AddTerms(SunSaturnTerms, own, pert, t, sums);

  // The Earth's centre about the Earth-Moon barycentre.
  sums.DL += 6.45 * std::sin(d) - 0.42 * std::sin(d - a) + 0.18 * std::sin(d + a) +
             0.17 * std::sin(d - m3) - 0.06 * std::sin(d + m3);
  // DR is in millionths of R's unit at this point, like the table rows, so 30.76 stands for
  // 0.00003076. It would be wrong by a factor of a million if added after the scaling below.
  sums.DR += 30.76 * std::cos(d) - 3.06 * std::cos(d - a) + 0.85 * std::cos(d + a) -
             0.58 * std::cos(d + m3) + 0.57 * std::cos(d - m3);
  // DB is in arcseconds until ArcsecToRadians converts it at the end.
  sums.DB += 0.576 * std::sin(uu);

  // Long-period terms.
  sums.DL += 6.40 * SinRevolutions(0.6983, 0.0561, t) + 1.87 * SinRevolutions(0.5764, 0.4174, t) +
             0.27 * SinRevolutions(0.4189, 0.3306, t) + 0.20 * SinRevolutions(0.3581, 2.4814, t);

  SeriesPosition out;
  // The secular part is in arcseconds, grouped to save a multiplication. At t = 1 it is 6192.3,
  // about 1.72 degrees.
  out.L = ClosingLongitude(m3, 0.7859453, (6191.2 + 1.1 * t) * t + sums.DL);
  // The factor 1e-6 belongs to the scale of the DRC and DRS columns. The first Venus row alone, at
  // an own angle of zero, gives 1.0001398 - 0.01670737 = 0.98343243.
  out.R = 1.0001398 - 0.0000007 * t + sums.DR * 1e-6;
  out.B = ArcsecToRadians(sums.DB);
  return out;
}

// ---- Mercury ---------------------------------------------------------------------------

SeriesPosition MercurySeries(double t) {
  SeriesSums sums;
  // Mercury's own angle is the fastest here, at about 415.2 turns per unit of t, against 100 for
  // the Earth. Reducing it in SeriesAngle therefore matters most.
  const double m1 = SeriesAngle(0.4855407, 415.2014314, t);
  const double m2 = SeriesAngle(0.1394222, 162.5490444, t);
  const double m3 = SeriesAngle(0.9937861, 99.9978139, t);
  const double m5 = SeriesAngle(0.0558417, 8.4298417, t);
  const double m6 = SeriesAngle(0.8823333, 3.3943333, t);

  MultipleTable own, pert;
  // P reaches down to -1 and up to 9, the highest multiple among Mercury's own q = 0 rows.
  FillOwnTable(own, m1, -1, 9);
  StartPerturberTable(pert);
  // Depth 5 covers the rows with Q = -5, which include the largest perturbation of DL in this
  // block, 7.19 at P = 2.
  FillPerturberTable(pert, m2, 5);
  AddTerms(MercuryVenusTerms, own, pert, t, sums);
  // The Earth is a perturber in this series, so its angle m3 goes into pert. The rows go down to Q
  // = -4.
  FillPerturberTable(pert, m3, 4);
  AddTerms(MercuryEarthTerms, own, pert, t, sums);
  FillPerturberTable(pert, m5, 3);
  AddTerms(MercuryJupiterTerms, own, pert, t, sums);
  // Saturn's single row needs entry -2 only.
  pert.Cos(-2) = std::cos(2.0 * m6);
  // The sine is negated because the entry stands for -2 * m6. Entries -1 and -3 still belong to
  // Jupiter, so adding a Saturn row with another Q means calling FillPerturberTable with m6
  // instead.
  pert.Sin(-2) = -std::sin(2.0 * m6);
  AddTerms(MercurySaturnTerms, own, pert, t, sums);

  // A constant offset and a slow drift in arcseconds. They have to be in DL before the longitude
  // is formed below.
  sums.DL += 2.8 + 3.2 * t;

  SeriesPosition out;
  // Builds the same kind of sum as ClosingLongitude, but scales the fraction through 360 degrees
  // instead of TwoPi. Swapping one form for the other may change the last bits of the result.
  out.L = 360.0 *
          Frac(m1 / SeriesTwoPi + 0.2151379 + ((5601.7 + 1.1 * t) * t + sums.DL) / ArcsecPerRevolution) *
          RadiansPerDegree;
  // The first q = 0 row alone, at an own angle of zero, lowers this by 0.07834234, from 0.3952829
  // to 0.3169406 at t = 0.
  out.R = 0.3952829 + 0.0000016 * t + sums.DR * 1e-6;
  // Unlike the Sun's, this B has a constant part and a drift of its own. At t = 1 they come to
  // -2522.15 - 30.18 + 0.04 = -2552.29 arcseconds, to which the periodic terms in DB are added
  // before conversion.
  out.B = ArcsecToRadians(-2522.15 + (-30.18 + 0.04 * t) * t + sums.DB);
  return out;
}

// ---- Venus -----------------------------------------------------------------------------

SeriesPosition VenusSeries(double t) {
  SeriesSums sums;
  // Mercury's anomaly is only a perturber in this series; m2 is the own angle.
  const double m1 = SeriesAngle(0.4861431, 415.2018375, t);
  const double m2 = SeriesAngle(0.1400197, 162.5494552, t);
  const double m3 = SeriesAngle(0.9944153, 99.9982208, t);
  const double m4 = SeriesAngle(0.0556297, 53.1674631, t);
  const double m5 = SeriesAngle(0.0567028, 8.4305083, t);
  const double m6 = SeriesAngle(0.8830539, 3.3947206, t);

  MultipleTable own, pert;
  // No Venus block has a negative P, so the lower bound is 0 and nothing is mirrored. A new row
  // with a negative P would need lo changed as well. The upper bound serves the row P = 8, Q = -8.
  FillOwnTable(own, m2, 0, 8);
  StartPerturberTable(pert);
  // Only Q = -1 and Q = -2 occur with Mercury.
  FillPerturberTable(pert, m1, 2);
  AddTerms(VenusMercuryTerms, own, pert, t, sums);
  // Venus's q = 0 rows sit in the Earth block, but they read entry 0 and so take nothing from m3.
  // They must stand in just one block, or they would be counted twice.
  FillPerturberTable(pert, m3, 8);
  AddTerms(VenusEarthTerms, own, pert, t, sums);
  // From here on the depths shrink from 8 to 3 and then 1, so the lower entries keep older
  // multiples that the remaining blocks do not read.
  FillPerturberTable(pert, m4, 3);
  AddTerms(VenusMarsTerms, own, pert, t, sums);
  FillPerturberTable(pert, m5, 3);
  AddTerms(VenusJupiterTerms, own, pert, t, sums);
  // Both Saturn rows have Q = -1, so this fill sets a single entry.
  FillPerturberTable(pert, m6, 1);
  AddTerms(VenusSaturnTerms, own, pert, t, sums);

  sums.DL += 2.74 * SinRevolutions(0.0764, 0.4174, t) + 0.27 * SinRevolutions(0.9201, 0.3307, t);
  // Offset and drift in arcseconds, added apart from the periodic terms above; at t = 1 they give
  // 3.7.
  sums.DL += 1.9 + 1.8 * t;

  SeriesPosition out;
  // The own angle m2 goes in unreduced by any perturbation; those reach the longitude through DL
  // alone. The same holds in the other series.
  out.L = ClosingLongitude(m2, 0.3654783, (5071.2 + 1.1 * t) * t + sums.DL);
  out.R = 0.7233482 - 0.0000002 * t + sums.DR * 1e-6;
  // Constant, drift and quadratic part in arcseconds: at t = 1 they make -67.7 + 0.04 + 0.01 =
  // -67.65.
  out.B = ArcsecToRadians(-67.7 + (0.04 + 0.01 * t) * t + sums.DB);
  return out;
}

// ---- Mars ------------------------------------------------------------------------------

SeriesPosition MarsSeries(double t) {
  SeriesSums sums;
  const double m2 = SeriesAngle(0.1382208, 162.5482542, t);
  const double m3 = SeriesAngle(0.9926208, 99.9970236, t);
  // The own angle of this series; the other four anomalies fill the perturber table in turn.
  const double m4 = SeriesAngle(0.0538553, 53.1662736, t);
  const double m5 = SeriesAngle(0.0548944, 8.4290611, t);
  const double m6 = SeriesAngle(0.8811167, 3.3935250, t);

  MultipleTable own, pert;
  // The widest table of the five series: P goes down to -2 in the Jupiter block and up to 16 in
  // the Earth block. The two mirrored entries need multiples 1 and 2, which are filled long before
  // 16.
  FillOwnTable(own, m4, -2, 16);
  StartPerturberTable(pert);
  FillPerturberTable(pert, m2, 2);
  AddTerms(MarsVenusTerms, own, pert, t, sums);
  // Depth 9 exists for the single row P = 16, Q = -9. Its K = 0 rows with Q = 0 carry Mars's own
  // motion, independent of m3.
  FillPerturberTable(pert, m3, 9);
  AddTerms(MarsEarthTerms, own, pert, t, sums);
  // The Jupiter block stops at Q = -5, so entries -6 to -9 still hold the Earth's multiples
  // afterwards.
  FillPerturberTable(pert, m5, 5);
  AddTerms(MarsJupiterTerms, own, pert, t, sums);
  FillPerturberTable(pert, m6, 4);
  AddTerms(MarsSaturnTerms, own, pert, t, sums);

  // The first term is by far the largest: at t = 0 it is 52.49 * sin(67.25 degrees), about 48.4
  // arcseconds. With a rate of 0.0549 it takes about 18.2 units of t to repeat, so over a short
  // span it looks like a nearly constant shift.
  sums.DL += 52.49 * SinRevolutions(0.1868, 0.0549, t) + 0.61 * SinRevolutions(0.9220, 0.3307, t) +
             0.32 * SinRevolutions(0.4731, 2.1485, t) + 0.28 * SinRevolutions(0.9467, 0.1133, t);
  // Unlike the other offsets added to DL here, this one has a square term: at t = 1 it is 0.14 +
  // 0.87 - 0.11 = 0.90 arcseconds.
  sums.DL += 0.14 + 0.87 * t - 0.11 * t * t;

  SeriesPosition out;
  out.L = ClosingLongitude(m4, 0.9334591, (6615.5 + 1.1 * t) * t + sums.DL);
  // The first q = 0 row alone, at an own angle of zero, gives 1.5303352 - 0.14185604 = 1.38847916
  // at t = 0, the biggest relative swing after Mercury's in this file.
  out.R = 1.5303352 + 0.0000131 * t + sums.DR * 1e-6;
  // At t = 1 the part outside DB is 596.32 - 2.92 - 0.10 = 593.30 arcseconds.
  out.B = ArcsecToRadians(596.32 + (-2.92 - 0.10 * t) * t + sums.DB);
  return out;
}

// ---- Jupiter ---------------------------------------------------------------------------

SeriesPosition JupiterSeries(double t) {
  SeriesSums sums;
  const double m5 = SeriesAngle(0.0565314, 8.4302963, t);
  const double m6 = SeriesAngle(0.8829867, 3.3947688, t);
  // Uranus enters twice: through its own block of two rows and through the three-angle argument
  // below.
  const double m7 = SeriesAngle(0.3969537, 1.1902586, t);

  MultipleTable own, pert;
  // P runs from -1 to 5. Entry 1 is read again after the blocks, so own must stay unchanged until
  // then.
  FillOwnTable(own, m5, -1, 5);
  StartPerturberTable(pert);
  // Depth 10 covers the rows with Q = -10, at P = 4 and P = 5.
  FillPerturberTable(pert, m6, 10);
  // The strongest row with a perturber is P = 2, Q = -5, with 1066.2 and -518.3 in DL. Its angle
  // moves by only 2 * 8.4302963 - 5 * 3.3947688 = -0.1132514 turns per unit of t, so it repeats
  // after about 8.8 units and acts like a slow drift.
  AddTerms(JupiterSaturnTerms, own, pert, t, sums);
  // Just entries -1 and -2 are replaced by Uranus's; its two rows read nothing deeper.
  FillPerturberTable(pert, m7, 2);
  AddTerms(JupiterUranusTerms, own, pert, t, sums);

  // Saturn-Uranus term, argument 2*M5 - 6*M6 + 3*M7, then that plus M5.
  const double phi = 2.0 * m5 - 6.0 * m6 + 3.0 * m7;
  // An argument with three anomalies does not fit the rows, which combine one own and one
  // perturber multiple, so its cosine and sine are taken directly.
  double x = std::cos(phi);
  double y = std::sin(phi);
  sums.DL += -0.8 * x + 8.5 * y;
  sums.DR += -0.1 * x;
  // Turns x and y on by M5 in place, giving the argument 3*M5 - 6*M6 + 3*M7 without new library
  // calls. The lines above need the old values, so this cannot move up.
  AddAngles(x, y, own.Cos(1), own.Sin(1), x, y);
  sums.DL += 0.4 * x + 0.5 * y;
  sums.DR += -0.7 * x + 0.5 * y;
  sums.DB += -0.1 * x;

  SeriesPosition out;
  out.L = ClosingLongitude(m5, 0.0388910, (5025.2 + 0.8 * t) * t + sums.DL);
  // Jupiter's DR is in units of 1e-5, not 1e-6 as in the other series here, and the hand-written
  // terms above follow it. The q = 0 row with -25208.2 thus means -0.252082, giving 4.956791 at an
  // own angle of zero; with 1e-6 the swing would be ten times too small.
  out.R = 5.208873 + 0.000041 * t + sums.DR * 1e-5;
  // A linear drift with no square term: at t = 1 the part outside DB is 227.0 arcseconds.
  out.B = ArcsecToRadians(227.3 - 0.3 * t + sums.DB);
  return out;
}

// ---- The tables, for inspection --------------------------------------------------------

namespace {

// Each entry pairs a perturber's name with its rows, in the order the series evaluates them. The
// entries refer to the tables themselves, so an edited row shows up here too, but a new block has
// to be added both here and in its series function. Terms written out in code, such as the
// long-period ones, do not appear.
constexpr PlanetTermBlock SunBlocks[] = {
    {"venus", SunVenusTerms}, {"mars", SunMarsTerms},
    {"jupiter", SunJupiterTerms}, {"saturn", SunSaturnTerms}};
constexpr PlanetTermBlock MercuryBlocks[] = {
    {"venus", MercuryVenusTerms}, {"earth", MercuryEarthTerms},
    {"jupiter", MercuryJupiterTerms}, {"saturn", MercurySaturnTerms}};
constexpr PlanetTermBlock VenusBlocks[] = {
    {"mercury", VenusMercuryTerms}, {"earth", VenusEarthTerms}, {"mars", VenusMarsTerms},
    {"jupiter", VenusJupiterTerms}, {"saturn", VenusSaturnTerms}};
constexpr PlanetTermBlock MarsBlocks[] = {
    {"venus", MarsVenusTerms}, {"earth", MarsEarthTerms},
    {"jupiter", MarsJupiterTerms}, {"saturn", MarsSaturnTerms}};
// The Saturn-Uranus terms of JupiterSeries are in neither block.
constexpr PlanetTermBlock JupiterBlocks[] = {
    {"saturn", JupiterSaturnTerms}, {"uranus", JupiterUranusTerms}};

}  // namespace

// Returns the blocks for a body number. The spans for 1 to 5 refer to constant arrays that last
// for the whole run, so they may be kept without copying.
std::span<const PlanetTermBlock> PlanetTermBlocks(int body) {
  switch (body) {
    case 1: return MercuryBlocks;
    case 2: return VenusBlocks;
    // Number 3 selects the Sun's tables, whose q = 0 rows are the Earth's Keplerian terms.
    case 3: return SunBlocks;
    case 4: return MarsBlocks;
    case 5: return JupiterBlocks;
    // Every other number, out-of-range values included, is passed on unchanged, so how those are
    // treated is decided there.
    default: return OuterPlanetTermBlocks(body);
  }
}
