/*
 * Computes positions of Saturn, Uranus, Neptune, Pluto and the Moon by summing trigonometric
 * series. Each planet function forms mean anomalies for the time t, tabulates cosines and sines of
 * their multiples, lets the term tables add corrections to one SeriesSums, and finally joins those
 * sums to slowly changing mean values. A perturber table is reused from block to block, so each
 * fill must directly precede the summation that reads it. The Moon has its own table of scaled
 * multiples and its own rounded constants. The results are angles in radians and distances in
 * astronomical units.
 */
#include "astro/SaturnToMoonSeries.hpp"

#include <cmath>

#include "astro/Vectors.hpp"

namespace {

// ---- Term tables (written by tools/make-series-tables.py) ----

// Saturn: Jupiter block, 54 rows, with Saturn's Keplerian terms (q = 0), perturber index +1 used
constexpr PlanetTerm SaturnJupiterTerms[] = {
    // P   Q  K      DLC      DLS       DRC     DRS      DBC     DBS
    {  0, -1, 0,    12.0,    -1.4,    -13.9,    6.4,     1.2,   -1.8},
    {  0, -2, 0,     0.0,    -0.2,     -0.9,    1.0,     0.0,   -0.1},
    {  1,  1, 0,     0.9,     0.4,     -1.8,    1.9,     0.2,    0.2},
    {  1,  0, 0,  -348.3, 22907.7, -52915.5, -752.2, -3266.5, 8314.4},
    {  1,  0, 1,  -225.2,  -146.2,    337.7, -521.3,    79.6,   17.4},
    {  1,  0, 2,     1.3,    -1.4,      3.2,    2.9,     0.1,   -0.4},
    {  1, -1, 0,    -1.0,   -30.7,    108.6, -815.0,    -3.6,   -9.3},
    {  1, -2, 0,    -2.0,    -2.7,     -2.1,  -11.9,    -0.1,   -0.4},
    {  2,  1, 0,     0.1,     0.2,     -1.0,    0.3,     0.0,    0.0},
    {  2,  0, 0,    44.2,   724.0,  -1464.3,  -34.7,  -188.7,  459.1},
    {  2,  0, 1,   -17.0,   -11.3,     18.9,  -28.6,     1.0,   -3.7},
    {  2, -1, 0,    -3.5,  -426.6,   -546.5,  -26.5,    -1.6,   -2.7},
    {  2, -1, 1,     3.5,    -2.2,     -2.6,   -4.3,     0.0,    0.0},
    {  2, -2, 0,    10.5,   -30.9,   -130.5,  -52.3,    -1.9,    0.2},
    {  2, -3, 0,    -0.2,    -0.4,     -1.2,   -0.1,    -0.1,    0.0},
    {  3,  0, 0,     6.5,    30.5,    -61.1,    0.4,   -11.6,   28.1},
    {  3,  0, 1,    -1.2,    -0.7,      1.1,   -1.8,    -0.2,   -0.6},
    {  3, -1, 0,    29.0,   -40.2,     98.2,   45.3,     3.2,   -9.4},
    {  3, -1, 1,     0.6,     0.6,     -1.0,    1.3,     0.0,    0.0},
    {  3, -2, 0,   -27.0,   -21.1,    -68.5,    8.1,   -19.8,    5.4},
    {  3, -2, 1,     0.9,    -0.5,     -0.4,   -2.0,    -0.1,   -0.8},
    {  3, -3, 0,    -5.4,    -4.1,    -19.1,   26.2,    -0.1,   -0.1},
    {  4,  0, 0,     0.6,     1.4,     -3.0,   -0.2,    -0.6,    1.6},
    {  4, -1, 0,     1.5,    -2.5,     12.4,    4.7,     1.0,   -1.1},
    {  4, -2, 0,  -821.9,    -9.6,    -26.0, 1873.6,   -70.5,   -4.4},
    {  4, -2, 1,     4.1,   -21.9,    -50.3,   -9.9,     0.7,   -3.0},
    {  4, -3, 0,    -2.0,    -4.7,    -19.3,    8.2,    -0.1,   -0.3},
    {  4, -4, 0,    -1.5,     1.3,      6.5,    7.3,     0.0,    0.0},
    {  5, -2, 0, -2627.6, -1277.3,    117.4, -344.1,   -13.8,   -4.3},
    {  5, -2, 1,    63.0,   -98.6,     12.7,    6.7,     0.1,   -0.2},
    {  5, -2, 2,     1.7,     1.2,     -0.2,    0.3,     0.0,    0.0},
    {  5, -3, 0,     0.4,    -3.6,    -11.3,   -1.6,     0.0,   -0.3},
    {  5, -4, 0,    -1.4,     0.3,      1.5,    6.3,    -0.1,    0.0},
    {  5, -5, 0,     0.3,     0.6,      3.0,   -1.7,     0.0,    0.0},
    {  6, -2, 0,  -146.7,   -73.7,    166.4, -334.3,   -43.6,  -46.7},
    {  6, -2, 1,     5.2,    -6.8,     15.1,   11.4,     1.7,   -1.0},
    {  6, -3, 0,     1.5,    -2.9,     -2.2,   -1.3,     0.1,   -0.1},
    {  6, -4, 0,    -0.7,    -0.2,     -0.7,    2.8,     0.0,    0.0},
    {  6, -5, 0,     0.0,     0.5,      2.5,   -0.1,     0.0,    0.0},
    {  6, -6, 0,     0.3,    -0.1,     -0.3,   -1.2,     0.0,    0.0},
    {  7, -2, 0,    -9.6,    -3.9,      9.6,  -18.6,    -4.7,   -5.3},
    {  7, -2, 1,     0.4,    -0.5,      1.0,    0.9,     0.3,   -0.1},
    {  7, -3, 0,     3.0,     5.3,      7.5,   -3.5,     0.0,    0.0},
    {  7, -4, 0,     0.2,     0.4,      1.6,   -1.3,     0.0,    0.0},
    {  7, -5, 0,    -0.1,     0.2,      1.0,    0.5,     0.0,    0.0},
    {  7, -6, 0,     0.2,     0.0,      0.2,   -1.0,     0.0,    0.0},
    {  8, -2, 0,    -0.7,    -0.2,      0.6,   -1.2,    -0.4,   -0.4},
    {  8, -3, 0,     0.5,     1.0,     -2.0,    1.5,     0.1,    0.2},
    {  8, -4, 0,     0.4,     1.3,      3.6,   -0.9,     0.0,   -0.1},
    {  9, -4, 0,     4.0,    -8.7,    -19.9,   -9.9,     0.2,   -0.4},
    {  9, -4, 1,     0.5,     0.3,      0.8,   -1.8,     0.0,    0.0},
    { 10, -4, 0,    21.3,   -16.8,      3.3,    3.3,     0.2,   -0.2},
    { 10, -4, 1,     1.0,     1.7,     -0.4,    0.4,     0.0,    0.0},
    { 11, -4, 0,     1.6,    -1.3,      3.0,    3.7,     0.8,   -0.2},
};

// Saturn: Uranus block, 14 rows
constexpr PlanetTerm SaturnUranusTerms[] = {
    // P   Q  K    DLC    DLS    DRC    DRS   DBC   DBS
    {  0, -1, 0,   1.0,   0.7,   0.4,  -1.5,  0.1,  0.0},
    {  0, -2, 0,   0.0,  -0.4,  -1.1,   0.1, -0.1, -0.1},
    {  0, -3, 0,  -0.9,  -1.2,  -2.7,   2.1, -0.5, -0.3},
    {  1, -1, 0,   7.8,  -1.5,   2.3,  12.7,  0.0,  0.0},
    {  1, -2, 0,  -1.1,  -8.1,   5.2,  -0.3, -0.3, -0.3},
    {  1, -3, 0, -16.4, -21.0,  -2.1,   0.0,  0.4,  0.0},
    {  2, -1, 0,   0.6,  -0.1,   0.1,   1.2,  0.1,  0.0},
    {  2, -2, 0,  -4.9, -11.7,  31.5, -13.3,  0.0, -0.2},
    {  2, -3, 0,  19.1,  10.0, -22.1,  42.1,  0.1, -1.1},
    {  2, -4, 0,   0.9,  -0.1,   0.1,   1.4,  0.0,  0.0},
    {  3, -2, 0,  -0.4,  -0.9,   1.7,  -0.8,  0.0, -0.3},
    {  3, -3, 0,   2.3,   0.0,   1.0,   5.7,  0.3,  0.3},
    {  3, -4, 0,   0.3,  -0.7,   2.0,   0.7,  0.0,  0.0},
    {  3, -5, 0,  -0.1,  -0.4,   1.1,  -0.3,  0.0,  0.0},
};

// Saturn: Neptune block, 3 rows
constexpr PlanetTerm SaturnNeptuneTerms[] = {
    // P   Q  K   DLC   DLS  DRC   DRS  DBC  DBS
    {  1, -1, 0, -1.3, -1.2, 2.3, -2.5, 0.0, 0.0},
    {  1, -2, 0,  1.0, -0.1, 0.1,  1.4, 0.0, 0.0},
    {  2, -2, 0,  1.1, -0.1, 0.2,  3.3, 0.0, 0.0},
};

// Uranus: Jupiter block, 7 rows
constexpr PlanetTerm UranusJupiterTerms[] = {
    // P   Q  K    DLC   DLS     DRC     DRS   DBC  DBS
    { -1, -1, 0,   0.0,  0.0,   -0.1,    1.7, -0.1, 0.0},
    {  0, -1, 0,   0.5, -1.2,   18.9,    9.1, -0.9, 0.1},
    {  1, -1, 0, -21.2, 48.7, -455.5, -198.8,  0.0, 0.0},
    {  1, -2, 0,  -0.5,  1.2,  -10.9,   -4.8,  0.0, 0.0},
    {  2, -1, 0,  -1.3,  3.2,  -23.2,  -11.1,  0.3, 0.1},
    {  2, -2, 0,  -0.2,  0.2,    1.1,    1.5,  0.0, 0.0},
    {  3, -1, 0,   0.0,  0.2,   -1.8,    0.4,  0.0, 0.0},
};

// Uranus: Saturn block, 19 rows
constexpr PlanetTerm UranusSaturnTerms[] = {
    // P   Q  K    DLC     DLS     DRC     DRS   DBC   DBS
    {  0, -1, 0,   1.4,   -0.5,   -6.4,    9.0, -0.4, -0.8},
    {  1, -1, 0, -18.6,  -12.6,   36.7, -336.8,  1.0,  0.3},
    {  1, -2, 0,  -0.7,   -0.3,    0.5,   -7.5,  0.1,  0.0},
    {  2, -1, 0,  20.0, -141.6, -587.1, -107.0,  3.1, -0.8},
    {  2, -1, 1,   1.0,    1.4,    5.8,   -4.0,  0.0,  0.0},
    {  2, -2, 0,   1.6,   -3.8,  -35.6,  -16.0,  0.0,  0.0},
    {  3, -1, 0,  75.3, -100.9,  128.9,   77.5, -0.8,  0.1},
    {  3, -1, 1,   0.2,    1.8,   -1.9,    0.3,  0.0,  0.0},
    {  3, -2, 0,   2.3,   -1.3,   -9.5,  -17.9,  0.0,  0.1},
    {  3, -3, 0,  -0.7,   -0.5,   -4.9,    6.8,  0.0,  0.0},
    {  4, -1, 0,   3.4,   -5.0,   21.6,   14.3, -0.8, -0.5},
    {  4, -2, 0,   1.9,    0.1,    1.2,  -12.1,  0.0,  0.0},
    {  4, -3, 0,  -0.1,   -0.4,   -3.9,    1.2,  0.0,  0.0},
    {  4, -4, 0,  -0.2,    0.1,    1.6,    1.8,  0.0,  0.0},
    {  5, -1, 0,   0.2,   -0.3,    1.0,    0.6, -0.1,  0.0},
    {  5, -2, 0,  -2.2,   -2.2,   -7.7,    8.5,  0.0,  0.0},
    {  5, -3, 0,   0.1,   -0.2,   -1.4,   -0.4,  0.0,  0.0},
    {  5, -4, 0,  -0.1,    0.0,    0.1,    1.2,  0.0,  0.0},
    {  6, -2, 0,  -0.2,   -0.6,    1.4,   -0.7,  0.0,  0.0},
};

// Uranus: Neptune block, 35 rows, with Uranus's Keplerian terms (q = 0)
constexpr PlanetTerm UranusNeptuneTerms[] = {
    // P   Q  K    DLC      DLS       DRC     DRS     DBC     DBS
    {  1,  0, 0, -78.1, 19518.1, -90718.2, -334.7, 2759.5, -311.9},
    {  1,  0, 1, -81.6,   107.7,   -497.4, -379.5,   -2.8,  -43.7},
    {  1,  0, 2,  -6.6,    -3.1,     14.4,  -30.6,   -0.4,   -0.5},
    {  1,  0, 3,   0.0,    -0.5,      2.4,    0.0,    0.0,    0.0},
    {  2,  0, 0,  -2.4,   586.1,  -2145.2,  -15.3,  130.6,  -14.3},
    {  2,  0, 1,  -4.5,     6.6,    -24.2,  -17.8,    0.7,   -1.6},
    {  2,  0, 2,  -0.4,     0.0,      0.1,   -1.4,    0.0,    0.0},
    {  3,  0, 0,   0.0,    24.5,    -76.2,   -0.6,    7.0,   -0.7},
    {  3,  0, 1,  -0.2,     0.4,     -1.4,   -0.8,    0.1,   -0.1},
    {  4,  0, 0,   0.0,     1.1,     -3.0,    0.1,    0.4,    0.0},
    { -1, -1, 0,  -0.2,     0.2,      0.7,    0.7,   -0.1,    0.0},
    {  0, -1, 0,  -2.8,     2.5,      8.7,   10.5,   -0.4,   -0.1},
    {  1, -1, 0, -28.4,    20.3,    -51.4,  -72.0,    0.0,    0.0},
    {  1, -2, 0,  -0.6,    -0.1,      4.2,  -14.6,    0.2,    0.4},
    {  1, -3, 0,   0.2,     0.5,      3.4,   -1.6,   -0.1,    0.1},
    {  2, -1, 0,  -1.8,     1.3,     -5.5,   -7.7,    0.0,    0.3},
    {  2, -2, 0,  29.4,    10.2,    -29.0,   83.2,    0.0,    0.0},
    {  2, -3, 0,   8.8,    17.8,    -41.9,   21.5,   -0.1,   -0.3},
    {  2, -4, 0,   0.0,     0.1,     -2.1,   -0.9,    0.1,    0.0},
    {  3, -2, 0,   1.5,     0.5,     -1.7,    5.1,    0.1,   -0.2},
    {  3, -3, 0,   4.4,    14.6,    -84.3,   25.2,    0.1,   -0.1},
    {  3, -4, 0,   2.4,    -4.5,     12.0,    6.2,    0.0,    0.0},
    {  3, -5, 0,   2.9,    -0.9,      2.1,    6.2,    0.0,    0.0},
    {  4, -3, 0,   0.3,     1.0,     -4.0,    1.1,    0.1,   -0.1},
    {  4, -4, 0,   2.1,    -2.7,     17.9,   14.0,    0.0,    0.0},
    {  4, -5, 0,   3.0,    -0.4,      2.3,   17.6,   -0.1,   -0.1},
    {  4, -6, 0,  -0.6,    -0.5,      1.1,   -1.6,    0.0,    0.0},
    {  5, -4, 0,   0.2,    -0.2,      1.0,    0.8,    0.0,    0.0},
    {  5, -5, 0,  -0.9,    -0.1,      0.6,   -7.1,    0.0,    0.0},
    {  5, -6, 0,  -0.5,    -0.6,      3.8,   -3.6,    0.0,    0.0},
    {  5, -7, 0,   0.0,    -0.5,      3.0,    0.1,    0.0,    0.0},
    {  6, -6, 0,   0.2,     0.3,     -2.7,    1.6,    0.0,    0.0},
    {  6, -7, 0,  -0.1,     0.2,     -2.0,   -0.4,    0.0,    0.0},
    {  7, -7, 0,   0.1,    -0.2,      1.3,    0.5,    0.0,    0.0},
    {  7, -8, 0,   0.1,     0.0,      0.4,    0.9,    0.0,    0.0},
};

// Uranus: Jupiter and Saturn block, 9 rows, entry q stands for 2*M5 + q*M6
constexpr PlanetTerm UranusJupiterSaturnTerms[] = {
    // P   Q  K   DLC   DLS    DRC    DRS  DBC  DBS
    { -2, -4, 0, -0.7,  0.4,  -1.5,  -2.5, 0.0, 0.0},
    { -1, -4, 0, -0.1, -0.1,  -2.2,   1.0, 0.0, 0.0},
    {  1, -5, 0,  0.1, -0.4,   1.4,   0.2, 0.0, 0.0},
    {  1, -6, 0,  0.4,  0.5,  -0.8,  -0.8, 0.0, 0.0},
    {  2, -6, 0,  5.7,  6.3,  28.5, -25.5, 0.0, 0.0},
    {  2, -6, 1,  0.1, -0.2,  -1.1,  -0.6, 0.0, 0.0},
    {  3, -6, 0, -1.4, 29.2, -11.4,   1.1, 0.0, 0.0},
    {  3, -6, 1,  0.8, -0.4,   0.2,   0.3, 0.0, 0.0},
    {  4, -6, 0,  0.0,  1.3,  -6.0,  -0.1, 0.0, 0.0},
};

// Neptune: Jupiter block, 5 rows
constexpr PlanetTerm NeptuneJupiterTerms[] = {
    // P   Q  K    DLC    DLS    DRC     DRS   DBC   DBS
    {  0, -1, 0,   0.1,   0.1,  -3.0,    1.8, -0.3, -0.3},
    {  1,  0, 0,   0.0,   0.0, -15.9,    9.0,  0.0,  0.0},
    {  1, -1, 0, -17.6, -29.3, 416.1, -250.0,  0.0,  0.0},
    {  1, -2, 0,  -0.4,  -0.7,  10.4,   -6.2,  0.0,  0.0},
    {  2, -1, 0,  -0.2,  -0.4,   2.4,   -1.4,  0.4, -0.3},
};

// Neptune: Saturn block, 6 rows
constexpr PlanetTerm NeptuneSaturnTerms[] = {
    // P   Q  K   DLC    DLS    DRC    DRS   DBC   DBS
    {  0, -1, 0, -0.1,   0.0,   0.2,  -1.8, -0.1, -0.5},
    {  1,  0, 0,  0.0,   0.0,  -8.3, -10.4,  0.0,  0.0},
    {  1, -1, 0, 13.6, -12.7, 187.5, 201.1,  0.0,  0.0},
    {  1, -2, 0,  0.4,  -0.4,   4.5,   4.5,  0.0,  0.0},
    {  2, -1, 0,  0.4,  -0.1,   1.7,  -3.2,  0.2,  0.2},
    {  2, -2, 0, -0.1,   0.0,  -0.2,   2.7,  0.0,  0.0},
};

// Neptune: Uranus block, 24 rows, with Neptune's Keplerian terms (q = 0)
constexpr PlanetTerm NeptuneUranusTerms[] = {
    // P   Q  K   DLC     DLS       DRC    DRS      DBC    DBS
    {  1,  0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0},
    {  1,  0, 1, 31.2,   34.4,   -251.4, 227.4,    34.9,  29.3},
    {  1,  0, 2, -1.4,    3.9,    -28.6, -10.1,     0.0,  -0.9},
    {  2,  0, 0,  6.1,   68.0,   -111.4,   2.0,   -54.7,   3.7},
    {  2,  0, 1,  0.8,   -0.2,     -2.1,   2.0,    -0.2,   0.8},
    {  3,  0, 0,  0.1,    1.0,     -0.7,   0.0,    -0.8,   0.1},
    {  0, -1, 0, -0.1,   -0.3,     -3.6,   0.0,     0.0,   0.0},
    {  1,  0, 0,  0.0,    0.0,      5.5,  -6.9,     0.1,   0.0},
    {  1, -1, 0, -2.2,   -1.6,   -116.3, 163.6,     0.0,  -0.1},
    {  1, -2, 0,  0.2,    0.1,     -1.2,   0.4,     0.0,  -0.1},
    {  2, -1, 0,  4.2,   -1.1,     -4.4, -34.6,    -0.2,   0.1},
    {  2, -2, 0,  8.6,   -2.9,    -33.4, -97.0,     0.2,   0.1},
    {  3, -1, 0,  0.1,   -0.2,      2.1,  -1.2,     0.0,   0.1},
    {  3, -2, 0, -4.6,    9.3,     38.2,  19.8,     0.1,   0.1},
    {  3, -3, 0, -0.5,    1.7,     23.5,   7.0,     0.0,   0.0},
    {  4, -2, 0,  0.2,    0.8,      3.3,  -1.5,    -0.2,  -0.1},
    {  4, -3, 0,  0.9,    1.7,     17.9,  -9.1,    -0.1,   0.0},
    {  4, -4, 0, -0.4,   -0.4,     -6.2,   4.8,     0.0,   0.0},
    {  5, -3, 0, -1.6,   -0.5,     -2.2,   7.0,     0.0,   0.0},
    {  5, -4, 0, -0.4,   -0.1,     -0.7,   5.5,     0.0,   0.0},
    {  5, -5, 0,  0.2,    0.0,      0.0,  -3.5,     0.0,   0.0},
    {  6, -4, 0, -0.3,    0.2,      2.1,   2.7,     0.0,   0.0},
    {  6, -5, 0,  0.1,   -0.1,     -1.4,  -1.4,     0.0,   0.0},
    {  6, -6, 0, -0.1,    0.1,      1.4,   0.7,     0.0,   0.0},
};

// Pluto: Jupiter block, 18 rows, with Pluto's Keplerian terms (q = 0)
constexpr PlutoTerm PlutoJupiterTerms[] = {
    // P   Q      DLC        DLS        DRC      DRS       DBC        DBS
    {  1,  0,    0.06, 100924.08, -960396.0, 15965.1, 51987.68, -24288.76},
    {  2,  0, 3274.74,  17835.12, -118252.2,  3632.4, 12687.49,  -6049.72},
    {  3,  0, 1543.52,   4631.99,  -21446.6,  1167.0,  3504.00,  -1853.10},
    {  4,  0,  688.99,   1227.08,   -4823.4,   213.5,  1048.19,   -648.26},
    {  5,  0,  242.27,    415.93,   -1075.4,   140.6,   302.33,   -209.76},
    {  6,  0,  138.41,    110.91,    -308.8,   -55.3,   109.52,    -93.82},
    {  3, -1,   -0.99,      5.06,     -25.6,    19.8,     1.26,     -1.96},
    {  2, -1,    7.15,      5.61,     -96.7,    57.2,     1.64,     -2.16},
    {  1, -1,   10.79,     23.13,    -390.4,   236.4,    -0.33,      0.86},
    {  0,  1,   -0.23,      4.43,     102.8,    63.2,     3.15,      0.34},
    {  1,  1,   -1.10,     -0.92,      11.8,    -2.3,     0.43,      0.14},
    {  2,  1,    0.62,      0.84,       2.3,     0.7,     0.05,     -0.04},
    {  3,  1,   -0.38,     -0.45,       1.2,    -0.8,     0.04,      0.05},
    {  4,  1,    0.17,      0.25,       0.0,     0.2,    -0.01,     -0.01},
    {  3, -2,    0.06,      0.07,      -0.6,     0.3,     0.03,     -0.03},
    {  2, -2,    0.13,      0.20,      -2.2,     1.5,     0.03,     -0.07},
    {  1, -2,    0.32,      0.49,      -9.4,     5.7,    -0.01,      0.03},
    {  0, -2,   -0.04,     -0.07,       2.6,    -1.5,     0.07,     -0.02},
};

// Pluto: Saturn block, 8 rows
constexpr PlutoTerm PlutoSaturnTerms[] = {
    // P   Q     DLC     DLS     DRC     DRS     DBC     DBS
    {  1, -1, -29.47,  75.97, -106.4, -204.9, -40.71, -17.55},
    {  0,  1, -13.88,  18.20,   42.6,  -46.1,   1.13,   0.43},
    {  1,  1,   5.81, -23.48,   15.0,   -6.8,  -7.48,   3.07},
    {  2,  1, -10.27,  14.16,   -7.9,    0.4,   2.43,  -0.09},
    {  3,  1,   6.86, -10.66,    7.3,   -0.3,  -2.25,   0.69},
    {  2, -2,   4.32,   2.00,    0.0,   -2.2,  -0.24,   0.12},
    {  1, -2,  -5.04,  -0.83,   -9.2,   -3.1,   0.79,  -0.24},
    {  0, -2,   4.25,   2.48,   -5.9,   -3.3,   0.58,   0.02},
};

// Moon: solar perturbations, 104 rows stored as three consecutive groups
constexpr MoonSolarTerm MoonSolarTermTable[] = {
    // group 1, 35 rows
    // P  Q  R   S         CL        CS      CG        CP
    {  0, 0, 0,  4,    13.902,    14.06, -0.001,   0.2607},
    {  0, 0, 0,  3,     0.403,    -4.01,  0.394,   0.0023},
    {  0, 0, 0,  2,  2369.912,  2373.36,  0.601,  28.2333},
    {  0, 0, 0,  1,  -125.154,  -112.79, -0.725,  -0.9781},
    {  1, 0, 0,  4,     1.979,     6.98, -0.445,   0.0433},
    {  1, 0, 0,  2,   191.953,   192.72,  0.029,   3.0861},
    {  1, 0, 0,  1,    -8.466,   -13.51,  0.455,  -0.1093},
    {  1, 0, 0,  0, 22639.500, 22609.07,  0.079, 186.5398},
    {  1, 0, 0, -1,    18.609,     3.59, -0.094,   0.0118},
    {  1, 0, 0, -2, -4586.465, -4578.13, -0.077,  34.3117},
    {  1, 0, 0, -3,     3.215,     5.44,  0.192,  -0.0386},
    {  1, 0, 0, -4,   -38.428,   -38.64,  0.001,   0.6008},
    {  1, 0, 0, -6,    -0.393,    -1.43, -0.092,   0.0086},
    {  0, 1, 0,  4,    -0.289,    -1.59,  0.123,  -0.0053},
    {  0, 1, 0,  2,   -24.420,   -25.10,  0.040,  -0.3000},
    {  0, 1, 0,  1,    18.023,    17.93,  0.007,   0.1494},
    {  0, 1, 0,  0,  -668.146,  -126.98, -1.302,  -0.3997},
    {  0, 1, 0, -1,     0.560,     0.32, -0.001,  -0.0037},
    {  0, 1, 0, -2,  -165.145,  -165.06,  0.054,   1.9178},
    {  0, 1, 0, -4,    -1.877,    -6.46, -0.416,   0.0339},
    {  2, 0, 0,  4,     0.213,     1.02, -0.074,   0.0054},
    {  2, 0, 0,  2,    14.387,    14.78, -0.017,   0.2833},
    {  2, 0, 0,  1,    -0.586,    -1.20,  0.054,  -0.0100},
    {  2, 0, 0,  0,   769.016,   767.96,  0.107,  10.1657},
    {  2, 0, 0, -1,     1.750,     2.01, -0.018,   0.0155},
    {  2, 0, 0, -2,  -211.656,  -152.53,  5.679,  -0.3039},
    {  2, 0, 0, -3,     1.225,     0.91, -0.030,  -0.0088},
    {  2, 0, 0, -4,   -30.773,   -34.07, -0.308,   0.3722},
    {  2, 0, 0, -6,    -0.570,    -1.40, -0.074,   0.0109},
    {  1, 1, 0,  2,    -2.921,   -11.75,  0.787,  -0.0484},
    {  1, 1, 0,  1,     1.267,     1.52, -0.022,   0.0164},
    {  1, 1, 0,  0,  -109.673,  -115.18,  0.461,  -0.9490},
    {  1, 1, 0, -2,  -205.962,  -182.36,  2.056,   1.4437},
    {  1, 1, 0, -3,     0.233,     0.36,  0.012,  -0.0025},
    {  1, 1, 0, -4,    -4.391,    -9.66, -0.471,   0.0673},
    // group 2, 46 rows
    // P   Q   R   S        CL      CS      CG       CP
    {  1, -1,  0,  4,    0.283,   1.53, -0.111,  0.0060},
    {  1, -1,  0,  2,   14.577,  31.70, -1.540,  0.2302},
    {  1, -1,  0,  0,  147.687, 138.76,  0.679,  1.1528},
    {  1, -1,  0, -1,   -1.089,   0.55,  0.021,     0.0},
    {  1, -1,  0, -2,   28.475,  23.59, -0.443, -0.2257},
    {  1, -1,  0, -3,   -0.276,  -0.38, -0.006, -0.0036},
    {  1, -1,  0, -4,    0.636,   2.27,  0.146, -0.0102},
    {  0,  2,  0,  2,   -0.189,  -1.68,  0.131, -0.0028},
    {  0,  2,  0,  0,   -7.486,  -0.66, -0.037, -0.0086},
    {  0,  2,  0, -2,   -8.096, -16.35, -0.740,  0.0918},
    {  0,  0,  2,  2,   -5.741,  -0.04,    0.0, -0.0009},
    {  0,  0,  2,  1,    0.255,    0.0,    0.0,     0.0},
    {  0,  0,  2,  0, -411.608,  -0.20,    0.0, -0.0124},
    {  0,  0,  2, -1,    0.584,   0.84,    0.0,  0.0071},
    {  0,  0,  2, -2,  -55.173, -52.14,    0.0, -0.1052},
    {  0,  0,  2, -3,    0.254,   0.25,    0.0, -0.0017},
    {  0,  0,  2, -4,    0.025,  -1.67,    0.0,  0.0031},
    {  3,  0,  0,  2,    1.060,   2.96, -0.166,  0.0243},
    {  3,  0,  0,  0,   36.124,  50.64, -1.300,  0.6215},
    {  3,  0,  0, -2,  -13.193, -16.40,  0.258, -0.1187},
    {  3,  0,  0, -4,   -1.187,  -0.74,  0.042,  0.0074},
    {  3,  0,  0, -6,   -0.293,  -0.31, -0.002,  0.0046},
    {  2,  1,  0,  2,   -0.290,  -1.45,  0.116, -0.0051},
    {  2,  1,  0,  0,   -7.649, -10.56,  0.259, -0.1038},
    {  2,  1,  0, -2,   -8.627,  -7.59,  0.078, -0.0192},
    {  2,  1,  0, -4,   -2.740,  -2.54,  0.022,  0.0324},
    {  2, -1,  0,  2,    1.181,   3.32, -0.212,  0.0213},
    {  2, -1,  0,  0,    9.703,  11.67, -0.151,  0.1268},
    {  2, -1,  0, -1,   -0.352,  -0.37,  0.001, -0.0028},
    {  2, -1,  0, -2,   -2.494,  -1.17, -0.003, -0.0017},
    {  2, -1,  0, -4,    0.360,   0.20, -0.012, -0.0043},
    {  1,  2,  0,  0,   -1.167,  -1.25,  0.008, -0.0106},
    {  1,  2,  0, -2,   -7.412,  -6.12,  0.117,  0.0484},
    {  1,  2,  0, -4,   -0.311,  -0.65, -0.032,  0.0044},
    {  1, -2,  0,  2,    0.757,   1.82, -0.105,  0.0112},
    {  1, -2,  0,  0,    2.580,   2.32,  0.027,  0.0196},
    {  1, -2,  0, -2,    2.533,   2.40, -0.014, -0.0212},
    {  0,  3,  0, -2,   -0.344,  -0.57, -0.025,  0.0036},
    {  1,  0,  2,  2,   -0.992,  -0.02,    0.0,     0.0},
    {  1,  0,  2,  0,  -45.099,  -0.02,    0.0, -0.0010},
    {  1,  0,  2, -2,   -0.179,  -9.52,    0.0, -0.0833},
    {  1,  0,  2, -4,   -0.301,  -0.33,    0.0,  0.0014},
    {  1,  0, -2,  2,   -6.382,  -3.37,    0.0, -0.0481},
    {  1,  0, -2,  0,   39.528,  85.13,    0.0, -0.7136},
    {  1,  0, -2, -2,    9.366,   0.71,    0.0, -0.0112},
    {  1,  0, -2, -4,    0.202,   0.02,    0.0,     0.0},
    // group 3, 23 rows
    // P   Q   R   S      CL     CS      CG       CP
    {  0,  1,  2,  0,  0.415,  0.10,    0.0,  0.0013},
    {  0,  1,  2, -2, -2.152, -2.26,    0.0, -0.0066},
    {  0,  1, -2,  2, -1.440, -1.30,    0.0,  0.0014},
    {  0,  1, -2, -2,  0.384, -0.04,    0.0,     0.0},
    {  4,  0,  0,  0,  1.938,  3.60, -0.145,  0.0401},
    {  4,  0,  0, -2, -0.952, -1.58,  0.052, -0.0130},
    {  3,  1,  0,  0, -0.551, -0.94,  0.032, -0.0097},
    {  3,  1,  0, -2, -0.482, -0.57,  0.005, -0.0045},
    {  3, -1,  0,  0,  0.681,  0.96, -0.026,  0.0115},
    {  2,  2,  0, -2, -0.297, -0.27,  0.002, -0.0009},
    {  2, -2,  0, -2,  0.254,  0.21, -0.003,     0.0},
    {  1,  3,  0, -2, -0.250, -0.22,  0.004,  0.0014},
    {  2,  0,  2,  0, -3.996,   0.0,    0.0,  0.0004},
    {  2,  0,  2, -2,  0.557, -0.75,    0.0, -0.0090},
    {  2,  0, -2,  2, -0.459, -0.38,    0.0, -0.0053},
    {  2,  0, -2,  0, -1.298,  0.74,    0.0,  0.0004},
    {  2,  0, -2, -2,  0.538,  1.14,    0.0, -0.0141},
    {  1,  1,  2,  0,  0.263,  0.02,    0.0,     0.0},
    {  1,  1, -2, -2,  0.426,  0.07,    0.0, -0.0006},
    {  1, -1,  2,  0, -0.304,  0.03,    0.0,  0.0003},
    {  1, -1, -2,  2, -0.372, -0.19,    0.0, -0.0027},
    {  0,  0,  4,  0,  0.418,   0.0,    0.0,     0.0},
    {  3,  0,  2,  0, -0.330, -0.04,    0.0,     0.0},
};

// ---- End of term tables ----


}  // namespace

// ---- Saturn ----------------------------------------------------------------------------

SeriesPosition SaturnSeries(double t) {
  SeriesSums sums;
  // The anomalies of the same planet differ slightly from function to function: m5 starts from
  // 0.0565314 here, 0.0564472 for Uranus and 0.0563867 for Neptune. Each set goes with the tables
  // of its own function, so sharing one set between them would change the sums.
  const double m5 = SeriesAngle(0.0565314, 8.4302963, t);
  const double m6 = SeriesAngle(0.8829867, 3.3947688, t);
  const double m7 = SeriesAngle(0.3969537, 1.1902586, t);
  const double m8 = SeriesAngle(0.7208473, 0.6068623, t);

  MultipleTable own, pert;
  // The range has to cover the P column of each block summed below; for Saturn P runs from 0 to
  // 11. A new row with a larger P needs a larger range here. The extra terms further down also
  // take multiple 1 from this table.
  FillOwnTable(own, m6, 0, 11);
  StartPerturberTable(pert);
  // The last argument follows the Q column: the Jupiter rows reach Q = -6, the Uranus rows -5 and
  // the Neptune rows -2. Only the Jupiter block also has rows with Q = +1, which is why it takes
  // the PlusOne fill.
  FillPerturberTablePlusOne(pert, m5, 6);
  AddTerms(SaturnJupiterTerms, own, pert, t, sums);
  // From here pert stands for Uranus instead of Jupiter. Moving this line above the previous
  // AddTerms would pair Jupiter's coefficients with the angles of Uranus. The sums are not reset
  // between blocks, so the contributions pile up.
  FillPerturberTable(pert, m7, 5);
  AddTerms(SaturnUranusTerms, own, pert, t, sums);
  FillPerturberTable(pert, m8, 2);
  AddTerms(SaturnNeptuneTerms, own, pert, t, sums);

  // Jupiter-Uranus term, argument -2*M5 + 5*M6 - 3*M7, then that plus M6 and 2*M6.
  const double phi = -2.0 * m5 + 5.0 * m6 - 3.0 * m7;
  double x = std::cos(phi);
  double y = std::sin(phi);
  // These coefficients share the units of the tables: arc seconds for DL and DB, and 1e-5
  // astronomical units for DR.
  sums.DL += -0.8 * x - 0.1 * y;
  sums.DR += -0.2 * x + 1.8 * y;
  sums.DB += 0.3 * x + 0.5 * y;
  // Advances the argument by M6 with the addition theorems, using the cosine and sine already in
  // the table instead of calling the library again. x and y are both input and result, so this
  // relies on AddAngles reading its inputs before it writes.
  AddAngles(x, y, own.Cos(1), own.Sin(1), x, y);
  sums.DL += (2.4 - 0.7 * t) * x + (27.8 - 0.4 * t) * y;
  sums.DR += 2.1 * x - 0.2 * y;
  // A second step from the already advanced pair, so the argument is now -2*M5 + 7*M6 - 3*M7. The
  // order of these groups matters, because each one uses x and y as the step before left them.
  AddAngles(x, y, own.Cos(1), own.Sin(1), x, y);
  sums.DL += 0.1 * x + 1.6 * y;
  sums.DR += -3.6 * x + 0.3 * y;
  sums.DB += -0.2 * x + 0.6 * y;

  SeriesPosition out;
  // The last argument is in arc seconds: a drift that grows with t, plus the periodic sum. At t =
  // 1 the drift is 5018.6 + 1.9 = 5020.5.
  out.L = ClosingLongitude(m6, 0.2561136, (5018.6 + 1.9 * t) * t + sums.DL);
  // The sum is scaled by 1e-5 to astronomical units. The largest cosine coefficient, -52915.5, is
  // thus worth -0.529155, which takes the mean distance of 9.557584 down to about 9.03 when M6 is
  // 0.
  out.R = 9.557584 - 0.000186 * t + sums.DR * 1e-5;
  out.B = ArcsecToRadians(175.1 - 10.2 * t + sums.DB);
  return out;
}

// ---- Uranus ----------------------------------------------------------------------------

SeriesPosition UranusSeries(double t) {
  SeriesSums sums;
  const double m5 = SeriesAngle(0.0564472, 8.4302889, t);
  const double m6 = SeriesAngle(0.8829611, 3.3947583, t);
  const double m7 = SeriesAngle(0.3967117, 1.1902849, t);
  const double m8 = SeriesAngle(0.7216833, 0.6068528, t);

  MultipleTable own, pert;
  // This table starts at -2 because two rows of the combined Jupiter and Saturn block have
  // negative P, down to -2. The upper end, 7, comes from the Neptune block.
  FillOwnTable(own, m7, -2, 7);
  StartPerturberTable(pert);
  // The depths 2, 4 and 8 of the three fills match the most negative Q in the Jupiter, Saturn and
  // Neptune blocks.
  FillPerturberTable(pert, m5, 2);
  AddTerms(UranusJupiterTerms, own, pert, t, sums);
  FillPerturberTable(pert, m6, 4);
  AddTerms(UranusSaturnTerms, own, pert, t, sums);
  FillPerturberTable(pert, m8, 8);
  AddTerms(UranusNeptuneTerms, own, pert, t, sums);

  // Jupiter and Saturn together: entry q (q = -4, -5, -6) holds the angle 2*M5 + q*M6.
  pert.Cos(-1) = std::cos(m6);
  // Entry -1 is borrowed as the step of the recurrence below: it holds the angle -M6, whose cosine
  // equals that of M6 and whose sine changes sign. It must be set anew, since the last fill left
  // Neptune's angle there. No row of the combined block has Q = -1, so the step itself never
  // enters the sums.
  pert.Sin(-1) = -std::sin(m6);
  // The starting point of the recurrence. It is computed directly, because the usual fills hold
  // multiples of one angle and this one mixes two planets.
  pert.Cos(-4) = std::cos(2.0 * m5 - 4.0 * m6);
  pert.Sin(-4) = std::sin(2.0 * m5 - 4.0 * m6);
  // Each pass adds -M6 to entry k and stores the result one lower: k = -4 yields 2*M5 - 5*M6 in
  // entry -5, and k = -5 yields 2*M5 - 6*M6 in entry -6. The loop has to run downward, as each
  // entry is built from the one just written. A row such as P = 3, Q = -6 then has the argument
  // 3*M7 + 2*M5 - 6*M6.
  for (int k = -4; k >= -5; --k)
    AddAngles(pert.Cos(k), pert.Sin(k), pert.Cos(-1), pert.Sin(-1), pert.Cos(k - 1), pert.Sin(k - 1));
  AddTerms(UranusJupiterSaturnTerms, own, pert, t, sums);

  SeriesPosition out;
  out.L = ClosingLongitude(m7, 0.4734843, (5082.3 + 34.2 * t) * t + sums.DL);
  // The mean distance is a nested polynomial in t: at t = 1 it is 19.211991 - 0.000333 - 0.000005
  // = 19.211653 before the periodic part is added.
  out.R = 19.211991 + (-0.000333 - 0.000005 * t) * t + sums.DR * 1e-5;
  out.B = ArcsecToRadians(-130.61 + (-0.54 + 0.04 * t) * t + sums.DB);
  return out;
}

// ---- Neptune ---------------------------------------------------------------------------

SeriesPosition NeptuneSeries(double t) {
  SeriesSums sums;
  const double m5 = SeriesAngle(0.0563867, 8.4298907, t);
  const double m6 = SeriesAngle(0.8825086, 3.3957748, t);
  const double m7 = SeriesAngle(0.3965358, 1.1902851, t);
  const double m8 = SeriesAngle(0.7214906, 0.6068526, t);

  MultipleTable own, pert;
  // P runs from 0 to 6 over the three blocks, and the highest multiple is needed only by the
  // Uranus block.
  FillOwnTable(own, m8, 0, 6);
  StartPerturberTable(pert);
  FillPerturberTable(pert, m5, 2);
  AddTerms(NeptuneJupiterTerms, own, pert, t, sums);
  FillPerturberTable(pert, m6, 2);
  AddTerms(NeptuneSaturnTerms, own, pert, t, sums);
  FillPerturberTable(pert, m7, 6);
  // Rows with P = 1, Q = 0, K = 0 occur in each of the three Neptune blocks, and twice in this
  // one. They are separate contributions to the same argument, not duplicates to remove: their DRC
  // values add up to -15.9 - 8.3 - 25880.2 + 5.5 = -25898.9.
  AddTerms(NeptuneUranusTerms, own, pert, t, sums);

  SeriesPosition out;
  out.L = ClosingLongitude(m8, 0.1254046, (4982.8 - 21.3 * t) * t + sums.DL);
  out.R = 30.072984 + (0.001234 + 0.000003 * t) * t + sums.DR * 1e-5;
  // The mean latitude and the periodic sum are added in arc seconds and converted once, so a new
  // term must be given in arc seconds too.
  out.B = ArcsecToRadians(54.77 + (0.26 + 0.06 * t) * t + sums.DB);
  return out;
}

// ---- Pluto -----------------------------------------------------------------------------

namespace {

// The counterpart of AddTerms for rows without a K column, which is why it takes no t. Both tables
// must already hold the multiples that the rows name; P selects from own and Q from pert.
void AddPlutoTerms(std::span<const PlutoTerm> rows, const MultipleTable& own,
                   const MultipleTable& pert, SeriesSums& sums) {
  for (const PlutoTerm& row : rows) {
    // U and V are overwritten for each row with the cosine and sine of P times the planet's
    // anomaly plus Q times the perturber's. Only DL, DR and DB carry over from one row to the
    // next, and from one block to the next.
    AddAngles(own.Cos(row.P), own.Sin(row.P), pert.Cos(row.Q), pert.Sin(row.Q), sums.U, sums.V);
    sums.DL += row.Dlc * sums.U + row.Dls * sums.V;
    sums.DR += row.Drc * sums.U + row.Drs * sums.V;
    sums.DB += row.Dbc * sums.U + row.Dbs * sums.V;
  }
}

}  // namespace

SeriesPosition PlutoSeries1950(double t) {
  // The result refers to the fixed ecliptic and equinox of 1950; PlutoSeries turns it to those of
  // date. The anomalies of Jupiter and Saturn start from the same constants as in SaturnSeries.
  SeriesSums sums;
  const double m5 = SeriesAngle(0.0565314, 8.4302963, t);
  const double m6 = SeriesAngle(0.8829867, 3.3947688, t);
  const double m9 = SeriesAngle(0.0385795, 0.4026667, t);

  MultipleTable own, pert;
  FillOwnTable(own, m9, 0, 6);
  StartPerturberTable(pert);
  // Both Pluto blocks contain rows with Q = +1, for example P = 0, Q = 1, so both fills use the
  // PlusOne form. The depth 2 covers the rows with Q = -2.
  FillPerturberTablePlusOne(pert, m5, 2);
  AddPlutoTerms(PlutoJupiterTerms, own, pert, sums);
  FillPerturberTablePlusOne(pert, m6, 2);
  AddPlutoTerms(PlutoSaturnTerms, own, pert, sums);

  // Jupiter-Saturn term, argument M5 - M6, then that plus M9.
  double x = std::cos(m5 - m6);
  double y = std::sin(m5 - m6);
  sums.DL += -9.11 * x + 0.12 * y;
  sums.DR += -3.4 * x - 3.3 * y;
  sums.DB += 0.81 * x + 0.78 * y;
  // Adds M9 to the argument, so the next three lines belong to M5 - M6 + M9. As in SaturnSeries, x
  // and y are replaced in place.
  AddAngles(x, y, own.Cos(1), own.Sin(1), x, y);
  sums.DL += 5.92 * x + 0.25 * y;
  sums.DR += 2.3 * x - 3.8 * y;
  sums.DB += -0.67 * x - 0.51 * y;

  SeriesPosition out;
  // The three parts are brought to revolutions before they are added: the anomaly by dividing by
  // the series' own 2pi, the sum by dividing by the arc seconds in a circle. The largest sine
  // coefficient, 100924.08, is about 0.0779 revolutions or 28 degrees, so the orbit is far from
  // circular and the whole turns must be dropped after the addition, not before.
  out.L = TwoPi * Frac(m9 / SeriesTwoPi + 0.6232469 + sums.DL / ArcsecondsPerRevolution);
  // The largest cosine coefficient, -960396.0, becomes -9.60396 astronomical units and takes
  // 40.7247248 down to about 31.12.
  out.R = 40.7247248 + sums.DR * 1e-5;
  // Here the mean latitude is in degrees, unlike in the other planet functions, so the sum is
  // first divided by 3600 to match it.
  out.B = (sums.DB / 3600.0 - 3.909434) * RadiansPerDegree;
  return out;
}

SeriesPosition PlutoSeries(double t) {
  SeriesPosition p = PlutoSeries1950(t);
  // From the ecliptic and equinox of 1950.0 to those of date.
  const double tau = t + 0.5;
  // eta is the tilt between the two ecliptics and rho the turn of the equinox, both in radians.
  // They vanish at tau = 0, where t = -0.5, and the rotation then returns the 1950 position. After
  // one century rho is about 0.02438, or 1.4 degrees.
  const double eta = 0.000228 * tau;
  const double rho = (0.0243764 + 0.00000539 * tau) * tau;
  const double node = 3.044;
  // The sines and cosines of the old position are taken before p.B and p.L are overwritten below.
  // Longitudes are measured from node, the line in which the two ecliptics cross, so that the tilt
  // becomes a rotation about a single axis.
  const double sinEta = std::sin(eta), cosEta = std::cos(eta);
  const double sinB = std::sin(p.B), cosB = std::cos(p.B);
  const double sinDl = std::sin(node - p.L), cosDl = std::cos(node - p.L);
  // h, y and x are the rotated unit vector. h stands across the new ecliptic and is the sine of
  // the new latitude; x lies along the node and is not touched by the tilt.
  const double h = sinEta * cosB * sinDl + cosEta * sinB;
  const double y = cosEta * cosB * sinDl - sinEta * sinB;
  const double x = cosB * cosDl;
  // An arc sine written with atan. The product (1 - h)(1 + h) loses less precision than 1 - h*h
  // when h is close to 1.
  p.B = std::atan(h / std::sqrt((1.0 - h) * (1.0 + h)));
  // The angle from the node is subtracted because sinDl and cosDl were formed from node - L, not
  // from L - node. rho then moves the zero point to the equinox of date.
  double a = (node + rho - std::atan(y / x)) / SeriesTwoPi;
  // atan(y / x) cannot tell a direction from its opposite, so half a revolution is added on the
  // far side. For a point 180 degrees from the node, y / x is 0 and the atan is 0, and only this
  // step puts it on the right side.
  if (x <= 0.0) a += 0.5;
  p.L = TwoPi * Frac(a);
  return p;
}

// ---- The Moon --------------------------------------------------------------------------

namespace {

// These two roundings belong to the lunar coefficients and are used only within the Moon's series.
// The planets use SeriesTwoPi and the shared constants instead.
constexpr double MoonTwoPi = 6.283185308;  // 2pi as the lunar series writes it
constexpr double ArcsecPerRadian = 206264.81;  // the lunar series' own rounding

// Takes the argument in revolutions and drops the whole turns before scaling, so that a large
// argument does not cost precision in the sine: 1.25 becomes 0.25, and the sine is 1.
double MoonSine(double revolutions) { return std::sin(MoonTwoPi * MoonFrac(revolutions)); }

// Scaled multiples of the four fundamental arguments l, l', F, D (columns 0..3),
// rows -6..+6: Co[j][i] = FAC_i^|j| cos(j arg_i), Si likewise with sin.
struct LunarTable {
  // Multiple j sits in row j + 6, so -2 is in row 4. Rows that FillLunarColumn does not reach stay
  // zero, and a term asking for such a multiple would come out as zero without any error.
  double Co[13][4] = {};
  double Si[13][4] = {};
};

// Writes the multiples from -max to max of one argument into its column. max must be between 1 and
// 6, since the arrays have 13 rows with multiple 0 in the middle.
void FillLunarColumn(LunarTable& t, int column, double arg, double fac, int max) {
  double* co[13];
  double* si[13];
  for (int j = 0; j < 13; ++j) {
    co[j] = &t.Co[j][column];
    si[j] = &t.Si[j][column];
  }
  const int z = 6;  // row of multiple 0
  *co[z] = 1.0;
  *si[z] = 0.0;
  *co[z + 1] = fac * std::cos(arg);
  *si[z + 1] = fac * std::sin(arg);
  // Adding the angle of multiple 1 also multiplies by its scale, so multiple j ends up with the
  // factor fac to the power j without a separate computation. Each multiple needs the one before
  // it.
  for (int j = 2; j <= max; ++j)
    AddAngles(*co[z + j - 1], *si[z + j - 1], *co[z + 1], *si[z + 1], *co[z + j], *si[z + j]);
  // A negative multiple has the same cosine and the opposite sine. The scale depends only on the
  // size of the multiple, so it carries over unchanged.
  for (int j = 1; j <= max; ++j) {
    *co[z - j] = *co[z + j];
    *si[z - j] = -*si[z + j];
  }
}

// Cosine and sine of p*l + q*l' + r*F + s*D, each factor carrying its column's scale.
void LunarTerm(const LunarTable& t, int p, int q, int r, int s, double& x, double& y) {
  // Starts from the angle 0, cosine 1 and sine 0, and adds the four arguments one by one. The
  // scales multiply along the way: for 2, -1, 0, -2 the result carries the square of the scale for
  // l, times that for l', times that for D.
  x = 1.0;
  y = 0.0;
  const int multiples[4] = {p, q, r, s};
  for (int i = 0; i < 4; ++i) {
    const int m = multiples[i];
    // Multiple 0 would add nothing, so it is skipped. The index m + 6 limits each multiple to the
    // range -6 to 6.
    if (m != 0) AddAngles(x, y, t.Co[m + 6][i], t.Si[m + 6][i], x, y);
  }
}

// Cn is in arc seconds; the sum of these terms joins the main latitude before the division by
// 3600.
struct LatitudeTerm {
  double Cn;
  int P, Q, R, S;
};

// Latitude part N
constexpr LatitudeTerm MoonLatitudeTerms[] = {
    //   CN    P   Q  R   S
    {-526.069,  0,  0, 1, -2},
    {  -3.352,  0,  0, 1, -4},
    {  44.297,  1,  0, 1, -2},
    {  -6.000,  1,  0, 1, -4},
    {  20.599, -1,  0, 1,  0},
    { -30.598, -1,  0, 1, -2},
    { -24.649, -2,  0, 1,  0},
    {  -2.000, -2,  0, 1, -2},
    { -22.571,  0,  1, 1, -2},
    {  10.985,  0, -1, 1, -2},
};

// A is a phase in revolutions and B a rate in revolutions per unit of t. For the first row at t =
// 1 the argument is 0.7736 - 62.5512 = -61.7776, which MoonFrac reduces to 0.2224.
struct PlanetaryMoonTerm {
  double Coefficient, A, B;  // Coefficient * sin(2pi (A + B T)), arcsec
};

// Planetary terms of the longitude
constexpr PlanetaryMoonTerm MoonPlanetaryTerms[] = {
    {0.82, 0.7736,   -62.5512},
    {0.31, 0.0466,  -125.1025},
    {0.35, 0.5785,   -25.1042},
    {0.66, 0.4591,  1335.8075},
    {0.64, 0.3130,   -91.5680},
    {1.14, 0.1480,  1331.2898},
    {0.21, 0.5918,  1056.5859},
    {0.44, 0.5784,  1322.8595},
    {0.24, 0.2275,    -5.7374},
    {0.28, 0.2965,     2.6929},
    {0.33, 0.3132,     6.3368},
};

}  // namespace

double MoonFrac(double x) {
  // std::trunc rounds toward zero, so a negative x leaves a negative remainder that is lifted by
  // one turn: -0.25 becomes 0.75.
  double f = x - std::trunc(x);
  if (f < 0.0) f += 1.0;
  return f;
}

SeriesPosition MoonSeries(double t) {
  // dlam and ds collect arc seconds for the longitude and for the argument of the latitude, and
  // gam1c corrects the amplitude of the latitude. sinpi starts at the constant part of the
  // parallax, which the solar terms then modify.
  double dlam = 0.0, ds = 0.0, gam1c = 0.0, sinpi = 3422.7;

  // Long-period corrections (arcsec).
  const double s1 = MoonSine(0.19833 + 0.05611 * t);
  const double s2 = MoonSine(0.27869 + 0.04508 * t);
  const double s3 = MoonSine(0.16827 - 0.36903 * t);
  const double s4 = MoonSine(0.34734 - 5.37261 * t);
  const double s5 = MoonSine(0.10498 - 5.37899 * t);
  const double s6 = MoonSine(0.42681 - 0.41855 * t);
  const double s7 = MoonSine(0.14943 - 5.37511 * t);
  const double dl0 = 0.84 * s1 + 0.31 * s2 + 14.27 * s3 + 7.26 * s4 + 0.28 * s5 + 0.24 * s6;
  const double dl = 2.94 * s1 + 0.31 * s2 + 14.27 * s3 + 9.34 * s4 + 1.12 * s5 + 0.83 * s6;
  const double dls = -6.40 * s1 - 1.89 * s6;
  const double df = 0.21 * s1 + 0.31 * s2 + 14.27 * s3 - 88.70 * s4 - 15.30 * s5 + 0.24 * s6 - 1.86 * s7;
  // D is the Moon's mean longitude minus the Sun's, so its correction follows from the two others.
  // A change to dl0 or dls carries over to D here.
  const double dd = dl0 - dls;
  // A small pure number, not an angle. Its three amplitudes add up to 0.000003935 at most, which
  // changes facF below by no more than about 0.00055.
  const double dgam = -0.000003332 * MoonSine(0.59734 - 5.37261 * t) -
                      0.000000539 * MoonSine(0.35498 - 5.37899 * t) -
                      0.000000064 * MoonSine(0.39943 - 5.37511 * t);

  // Mean arguments (radians).
  const double t2 = t * t;
  // The phase and rate are in revolutions, and the whole turns are dropped before the conversion
  // to radians. The corrections, in arc seconds, are added afterwards. l0 is not one of the
  // table's arguments; it is used only for the final longitude.
  const double l0 = MoonTwoPi * MoonFrac(0.60643382 + 1336.85522467 * t - 0.00000313 * t2) + dl0 / ArcsecPerRadian;
  const double l = MoonTwoPi * MoonFrac(0.37489701 + 1325.55240982 * t + 0.00002565 * t2) + dl / ArcsecPerRadian;
  const double ls = MoonTwoPi * MoonFrac(0.99312619 + 99.99735956 * t - 0.00000044 * t2) + dls / ArcsecPerRadian;
  const double f = MoonTwoPi * MoonFrac(0.25909118 + 1342.22782980 * t - 0.00000892 * t2) + df / ArcsecPerRadian;
  const double d = MoonTwoPi * MoonFrac(0.82736186 + 1236.85308708 * t - 0.00000397 * t2) + dd / ArcsecPerRadian;

  // This factor is needed twice: as the scale of the F column and for the main latitude term near
  // the end. Both uses must see the same value.
  const double facF = 1.000002708 + 139.978 * dgam;
  LunarTable table;
  // The limits 4, 3, 4 and 6 are the largest multiples of l, l', F and D in the term tables. A new
  // row beyond them needs a higher limit, or it would read zeros. The scale for l' falls slowly
  // with t, so terms with l' weaken over the centuries, and those with 2*l' do so twice as fast.
  FillLunarColumn(table, 0, l, 1.000002208, 4);
  FillLunarColumn(table, 1, ls, 0.997504612 - 0.002495388 * t, 3);
  FillLunarColumn(table, 2, f, facF, 4);
  FillLunarColumn(table, 3, d, 1.0, 6);

  double x, y;
  // The sine feeds the longitude and the latitude argument, the cosine the latitude amplitude and
  // the parallax. With l at 90 degrees, the row with P = 1 and the other multiples 0 has a sine of
  // 1.000002208 and adds 22639.55 arc seconds, or about 6.29 degrees, to dlam, while its cosine
  // part vanishes.
  for (const MoonSolarTerm& row : MoonSolarTerms()) {
    LunarTerm(table, row.P, row.Q, row.R, row.S, x, y);
    dlam += row.Cl * y;
    ds += row.Cs * y;
    gam1c += row.Cg * x;
    sinpi += row.Cp * x;
  }

  double n = 0.0;
  // These terms use the same scaled table. Each row has R = 1, so each carries facF once, just as
  // the main latitude term does.
  for (const LatitudeTerm& row : MoonLatitudeTerms) {
    LunarTerm(table, row.P, row.Q, row.R, row.S, x, y);
    n += row.Cn * y;
  }

  // The planetary terms affect the longitude only and use plain sines without the column scales.
  for (const PlanetaryMoonTerm& row : MoonPlanetaryTerms) dlam += row.Coefficient * MoonSine(row.A + row.B * t);

  SeriesPosition out;
  // Dividing by the series' own 2pi undoes the factor used to build l0, so its rounding cancels.
  // The full-precision TwoPi then gives the returned angle.
  out.L = TwoPi * MoonFrac((l0 + dlam / ArcsecPerRadian) / MoonTwoPi);
  // The latitude is a sine of this corrected argument rather than a sum of sines alone, so ds has
  // to be complete before this line.
  const double s = f + ds / ArcsecPerRadian;
  // The bracket is in arc seconds; its main amplitude, 18519.7, is about 5.14 degrees. The
  // division by 3600 gives degrees and the last factor radians.
  out.B = (facF * (18519.7 + gam1c) * std::sin(s) - 6.24 * std::sin(3.0 * s) + n) / 3600.0 * RadiansPerDegree;
  // This factor must be applied after the sum is complete, because it scales the constant part and
  // the periodic terms alike.
  sinpi *= 0.999953253;
  // The arc seconds in a radian divided by the parallax sine give the distance in Earth radii,
  // which is then turned into astronomical units to match the planets. With the constant part
  // alone, 206264.81 / 3422.54 is about 60.27 radii, or 0.00257 units.
  out.R = (ArcsecPerRadian / sinpi) / EarthRadiiPerAU;
  return out;
}

// ---- The tables, for inspection --------------------------------------------------------

namespace {

constexpr PlanetTermBlock SaturnBlocks[] = {
    {"jupiter", SaturnJupiterTerms}, {"uranus", SaturnUranusTerms}, {"neptune", SaturnNeptuneTerms}};
// The rows of the last block cannot be read like the others: their Q belongs to the combined angle
// 2*M5 + Q*M6, not to a multiple of one planet's anomaly.
constexpr PlanetTermBlock UranusBlocks[] = {
    {"jupiter", UranusJupiterTerms}, {"saturn", UranusSaturnTerms},
    {"neptune", UranusNeptuneTerms}, {"jupiter_saturn", UranusJupiterSaturnTerms}};
constexpr PlanetTermBlock NeptuneBlocks[] = {
    {"jupiter", NeptuneJupiterTerms}, {"saturn", NeptuneSaturnTerms}, {"uranus", NeptuneUranusTerms}};
constexpr PlutoTermBlock PlutoBlocks[] = {{"jupiter", PlutoJupiterTerms}, {"saturn", PlutoSaturnTerms}};

}  // namespace

// Takes 6, 7 or 8 for Saturn, Uranus or Neptune; for another number the span is empty, so a caller
// can loop over the result without a test. The blocks are constants with static lifetime, so the
// returned spans stay valid for the whole run.
std::span<const PlanetTermBlock> OuterPlanetTermBlocks(int body) {
  switch (body) {
    case 6: return SaturnBlocks;
    case 7: return UranusBlocks;
    case 8: return NeptuneBlocks;
    default: return {};
  }
}

// Pluto has its own function because its rows are of another type, without the K column.
std::span<const PlutoTermBlock> PlutoTermBlocks() { return PlutoBlocks; }

// MoonSeries reads its solar terms through this same function, so an inspection sees exactly the
// rows that enter the sums.
std::span<const MoonSolarTerm> MoonSolarTerms() { return MoonSolarTermTable; }
