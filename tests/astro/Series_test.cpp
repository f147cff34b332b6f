// The series machinery and the term tables: multiple-angle tables, the term step
// with its working pair, table layout against the published rows and block order,
// the T = 0 values of every body, the sign conventions of the longitude, and Neptune
// summed directly from its coefficient file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "astro/Spherical.hpp"
#include "astro/SunToJupiterSeries.hpp"
#include "astro/SaturnToMoonSeries.hpp"

namespace {

// Tests the sums behind the body positions from the bottom up: tables of cosines and sines of
// multiple angles, the step that adds a term row, the stored rows, and the finished series. Rows
// are worked in stored order, because a row with K above 0 takes the cosine and sine pair left by
// the row before it and multiplies it by T; the layout test therefore checks neighbours as well as
// counts. The series take T in Julian centuries from J2000.0 and return angles in radians. The
// last test sums Neptune's coefficient file directly and compares.
constexpr double Deg = RadiansPerDegree;

// ---- Multiple-angle tables ------------------------------------------------------------

TEST(MultipleTable, OwnTableHoldsMultiplesAndMirrors) {
  MultipleTable t;
  const double phi = 0.7;
  // The range -2 to 16 takes in both signs. A negative entry mirrors the positive one: the cosine
  // is the same and the sine changes sign.
  FillOwnTable(t, phi, -2, 16);
  for (int k = -2; k <= 16; ++k) {
    // The tolerance leaves room for rounding that builds up when high multiples are made from
    // lower ones.
    EXPECT_NEAR(t.Cos(k), std::cos(k * phi), 1e-13) << k;
    EXPECT_NEAR(t.Sin(k), std::sin(k * phi), 1e-13) << k;
  }
  // Relies on a new table holding zeros, so an entry written outside -2 to 16 would show here.
  EXPECT_EQ(t.Cos(-3), 0.0) << "entries outside the range are left alone";
  EXPECT_EQ(t.Cos(17), 0.0);
}

TEST(MultipleTable, PerturberTableGoesDownFromEntryZero) {
  MultipleTable t;
  // Start comes before Fill, as in the other tests with a perturber table. Entry 0 must be cosine
  // 1 and sine 0, the pair that a row with Q = 0 needs.
  StartPerturberTable(t);
  FillPerturberTable(t, 1.1, 10);
  for (int k = 0; k >= -10; --k) {
    EXPECT_NEAR(t.Cos(k), std::cos(k * 1.1), 1e-13) << k;
    EXPECT_NEAR(t.Sin(k), std::sin(k * 1.1), 1e-13) << k;
  }
  // A shallower body rebuilds only its own depth; deeper entries keep the old body's.
  FillPerturberTable(t, 0.3, 2);
  // With depth 2 the entries down to -2 belong to the new angle, -2 * 0.3 = -0.6, while entry -3
  // still holds -3 * 1.1 = -3.3. A term row that reads deeper than the last fill would mix two
  // bodies without any error, so the depth given must cover the lowest Q of the block.
  EXPECT_NEAR(t.Sin(-2), std::sin(-0.6), 1e-15);
  EXPECT_NEAR(t.Sin(-3), std::sin(-3.3), 1e-13);
  EXPECT_EQ(t.Cos(0), 1.0);
  EXPECT_EQ(t.Sin(0), 0.0);
}

TEST(MultipleTable, PlusOneVariantHoldsThePositiveMultiple) {
  MultipleTable t;
  StartPerturberTable(t);
  // Among the planet blocks in Layouts, Saturn's "jupiter" block alone reaches Q = 1, a multiple
  // that a table going down from zero does not have. This variant adds it to the six downward
  // entries.
  FillPerturberTablePlusOne(t, 0.9, 6);
  EXPECT_NEAR(t.Sin(1), std::sin(0.9), 1e-15) << "entry +1 has the positive sine";
  for (int k = 1; k >= -6; --k) {
    EXPECT_NEAR(t.Cos(k), std::cos(k * 0.9), 1e-13) << k;
    EXPECT_NEAR(t.Sin(k), std::sin(k * 0.9), 1e-13) << k;
  }
}

// ---- The term step ---------------------------------------------------------------------

TEST(AddTerm, PowerRowsReuseTheWorkingPairTimesT) {
  MultipleTable own, pert;
  // The tables cover just what the first row below looks up: entry 2 of the own table and entry -1
  // of the other.
  FillOwnTable(own, 0.4, 0, 3);
  StartPerturberTable(pert);
  FillPerturberTable(pert, 0.25, 2);
  const double t = 0.3;
  // After P, Q and K come the cosine and sine coefficients for longitude, radius and latitude. The
  // values 1 to 6 all differ, so a swapped column changes a sum. The second and third rows have a
  // single coefficient each, which shows the factors T and T * T separately.
  const PlanetTerm rows[] = {
      {2, -1, 0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
      {2, -1, 1, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0},
      {2, -1, 2, 0.0, 100.0, 0.0, 0.0, 0.0, 0.0},
  };
  SeriesSums sums;
  AddTerms(rows, own, pert, t, sums);
  // The expected pair belongs to the argument 2 * 0.4 - 1 * 0.25 = 0.55.
  const double c = std::cos(2 * 0.4 - 0.25), s = std::sin(2 * 0.4 - 0.25);
  // With T = 0.3 the K = 1 row counts 10 * 0.3 = 3 times the cosine, and the K = 2 row 100 * 0.09
  // = 9 times the sine.
  EXPECT_NEAR(sums.DL, 1.0 * c + 2.0 * s + 10.0 * c * t + 100.0 * s * t * t, 1e-12);
  EXPECT_NEAR(sums.DR, 3.0 * c + 4.0 * s, 1e-12);
  EXPECT_NEAR(sums.DB, 5.0 * c + 6.0 * s, 1e-12);

  // A power row does not consult the tables: after a row of another argument it
  // scales that row's pair instead.
  SeriesSums moved;
  // The first row has zero coefficients and serves to set the pair to the cosine and sine of 0.4.
  // The next row is labelled (2, -1, 1) but is scaled from that pair: 10 * cos(0.4) * 0.3 is about
  // 2.763. Its own label would have given the cosine of 0.55.
  const PlanetTerm other[] = {{1, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, rows[1]};
  AddTerms(other, own, pert, t, moved);
  EXPECT_NEAR(moved.DL, 10.0 * std::cos(0.4) * t, 1e-12);
  // Leading a block, it scales the zero pair of a fresh evaluation and adds nothing.
  SeriesSums leading;
  AddTerm(rows[1], own, pert, t, leading);
  EXPECT_EQ(leading.DL, 0.0);
}

// ---- Layout of the term tables --------------------------------------------------------

struct PowerRow {
  int P, Q, K;
};

// What one block of a body's table must look like. The P and Q limits are inclusive and taken over
// all rows of the block, power rows too. Body uses the numbering of PlanetTermBlocks, in which 3
// is the Sun.
struct BlockLayout {
  int Body;
  const char* Perturber;
  int Rows;
  int PLow, PHigh, QLow, QHigh;
  std::vector<PowerRow> PowerRows;  // rows with k != 0, in stored order
};

// Built once, on the first call. Within one body the entries must stand in the order
// PlanetTermBlocks returns the blocks, since the test pairs them by position; the order of the
// bodies among themselves does not matter.
const std::vector<BlockLayout>& Layouts() {
  static const std::vector<BlockLayout> layouts = {
      {3, "venus", 23, 0, 7, -6, 0, {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}}},
      {3, "mars", 13, 1, 5, -8, -1, {}},
      {3, "jupiter", 12, -1, 3, -4, -1, {}},
      {3, "saturn", 4, 0, 2, -2, -1, {}},
      {1, "venus", 36, -1, 9, -5, 0,
       {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}, {2, 0, 2}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1}}},
      {1, "earth", 7, 0, 2, -4, -1, {}},
      {1, "jupiter", 10, -1, 3, -3, -1, {}},
      {1, "saturn", 1, 1, 1, -2, -2, {}},
      {2, "mercury", 4, 1, 5, -2, -1, {}},
      {2, "earth", 27, 1, 8, -8, 0, {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}}},
      {2, "mars", 3, 1, 2, -3, -2, {}},
      {2, "jupiter", 6, 0, 3, -3, -1, {}},
      {2, "saturn", 2, 0, 1, -1, -1, {}},
      {4, "venus", 12, 0, 7, -2, -1, {}},
      {4, "earth", 53, -1, 16, -9, 0, {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}, {2, 0, 2}, {3, 0, 1}, {4, 0, 1}}},
      {4, "jupiter", 29, -2, 5, -5, -1, {}},
      {4, "saturn", 12, -1, 3, -4, -1, {}},
      {5, "saturn", 48, -1, 5, -10, 0,
       {{1, 0, 1}, {1, 0, 2}, {1, -2, 1}, {1, -5, 1}, {2, 0, 1}, {2, -3, 1}, {2, -5, 1}, {2, -5, 2},
        {3, -5, 1}, {4, -10, 1}}},
      {5, "uranus", 2, 1, 1, -2, -1, {}},
      {6, "jupiter", 54, 0, 11, -6, 1,
       {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}, {2, -1, 1}, {3, 0, 1}, {3, -1, 1}, {3, -2, 1}, {4, -2, 1},
        {5, -2, 1}, {5, -2, 2}, {6, -2, 1}, {7, -2, 1}, {9, -4, 1}, {10, -4, 1}}},
      {6, "uranus", 14, 0, 3, -5, -1, {}},
      {6, "neptune", 3, 1, 2, -2, -1, {}},
      {7, "jupiter", 7, -1, 3, -2, -1, {}},
      {7, "saturn", 19, 0, 6, -4, -1, {{2, -1, 1}, {3, -1, 1}}},
      {7, "neptune", 35, -1, 7, -8, 0, {{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {2, 0, 1}, {2, 0, 2}, {3, 0, 1}}},
      {7, "jupiter_saturn", 9, -2, 4, -6, -4, {{2, -6, 1}, {3, -6, 1}}},
      {8, "jupiter", 5, 0, 2, -2, 0, {}},
      {8, "saturn", 6, 0, 2, -2, 0, {}},
      {8, "uranus", 24, 0, 6, -6, 0, {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}}},
  };
  return layouts;
}

TEST(TermTables, BlocksCountsRangesAndPowerRowsAsPublished) {
  // Bodies 0 and 9, the Moon and Pluto, are left out because their terms come from MoonSolarTerms
  // and PlutoTermBlocks.
  for (int body : {3, 1, 2, 4, 5, 6, 7, 8}) {
    std::vector<const BlockLayout*> expected;
    for (const BlockLayout& l : Layouts())
      if (l.Body == body) expected.push_back(&l);
    const auto blocks = PlanetTermBlocks(body);
    // Must stop the test on a difference, because the loop below indexes both lists with the same
    // b.
    ASSERT_EQ(blocks.size(), expected.size()) << "body " << body;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const BlockLayout& want = *expected[b];
      const auto rows = blocks[b].Rows;
      SCOPED_TRACE(std::string("body ") + std::to_string(body) + ", block " + blocks[b].Perturber);
      EXPECT_STREQ(blocks[b].Perturber, want.Perturber);
      EXPECT_EQ(static_cast<int>(rows.size()), want.Rows);
      std::vector<PowerRow> power;
      // The start values lie outside all the ranges in Layouts, so the first row replaces each of
      // them.
      int pLow = 99, pHigh = -99, qLow = 99, qHigh = -99;
      for (size_t i = 0; i < rows.size(); ++i) {
        pLow = std::min(pLow, rows[i].P);
        pHigh = std::max(pHigh, rows[i].P);
        qLow = std::min(qLow, rows[i].Q);
        qHigh = std::max(qHigh, rows[i].Q);
        // Rows with K = 0 count towards the ranges above, but they look up their own pair and so
        // have no demand on the row before them.
        if (rows[i].K == 0) continue;
        power.push_back({rows[i].P, rows[i].Q, rows[i].K});
        // A power row follows the row of the same argument and the next lower power.
        ASSERT_GT(i, 0u);
        // Keeps the chain that AddTerm depends on: (1, 0, 2) must come straight after (1, 0, 1),
        // and that after (1, 0, 0). If another argument came between them, T would multiply the
        // wrong pair and the sum would be wrong without any error.
        EXPECT_EQ(rows[i - 1].P, rows[i].P) << "row " << i;
        EXPECT_EQ(rows[i - 1].Q, rows[i].Q) << "row " << i;
        EXPECT_EQ(rows[i - 1].K, rows[i].K - 1) << "row " << i;
      }
      EXPECT_EQ(pLow, want.PLow);
      EXPECT_EQ(pHigh, want.PHigh);
      EXPECT_EQ(qLow, want.QLow);
      EXPECT_EQ(qHigh, want.QHigh);
      // The lengths must agree before the loop below indexes both lists.
      ASSERT_EQ(power.size(), want.PowerRows.size());
      for (size_t i = 0; i < power.size(); ++i) {
        EXPECT_EQ(power[i].P, want.PowerRows[i].P) << i;
        EXPECT_EQ(power[i].Q, want.PowerRows[i].Q) << i;
        EXPECT_EQ(power[i].K, want.PowerRows[i].K) << i;
      }
    }
  }
  EXPECT_TRUE(PlanetTermBlocks(0).empty());
  EXPECT_TRUE(PlanetTermBlocks(9).empty());
}

// Telling rows as published: body, block, where (0 first, -1 last, otherwise the
// n-th row with this p, q, k, counting from 1), and the row.
struct TellingRow {
  int Body;
  const char* Block;
  int Where;
  PlanetTerm Row;
};

// The first and last rows of a block catch a cut or shifted table, the others sample the inside.
// Neptune's "uranus" block holds two rows (1, 0, 0), which is why one entry there asks for
// occurrence 2.
const TellingRow TellingRows[] = {
    {3, "venus", 0, {1, 0, 0, -0.22, 6892.76, -16707.37, -0.54, 0.00, 0.00}},
    {3, "venus", 1, {1, 0, 1, -0.06, -17.35, 42.04, -0.15, 0.00, 0.00}},
    {3, "venus", 1, {1, 0, 2, -0.01, -0.05, 0.13, -0.02, 0.00, 0.00}},
    {3, "venus", 1, {2, 0, 0, 0.00, 71.98, -139.57, 0.00, 0.00, 0.00}},
    {3, "venus", 1, {2, -2, 0, -4.70, 2.90, 8.28, 13.42, 0.01, -0.01}},
    {3, "venus", -1, {7, -5, 0, -0.12, -0.03, -0.08, 0.31, -0.02, -0.01}},
    {3, "mars", 0, {1, -1, 0, -0.22, 0.17, -0.21, -0.27, 0.00, 0.00}},
    {3, "mars", 1, {2, -2, 0, 1.96, 0.57, -1.32, 4.55, 0.00, 0.01}},
    {3, "mars", -1, {5, -8, 0, 0.05, 0.01, -0.02, 0.10, 0.00, 0.00}},
    {3, "jupiter", 0, {-1, -1, 0, 0.01, 0.07, 0.18, -0.02, 0.00, -0.02}},
    {3, "jupiter", 1, {1, -1, 0, -7.21, -0.06, 0.13, -16.27, 0.00, -0.02}},
    {3, "jupiter", -1, {3, -4, 0, -0.04, -0.01, 0.03, -0.17, 0.00, 0.00}},
    {3, "saturn", 0, {0, -1, 0, 0.00, 0.32, 0.01, 0.00, 0.00, 0.00}},
    {3, "saturn", 1, {1, -1, 0, -0.08, -0.41, 0.97, -0.18, 0.00, -0.01}},
    {3, "saturn", 1, {1, -2, 0, 0.04, 0.10, -0.23, 0.10, 0.00, 0.00}},
    {3, "saturn", -1, {2, -2, 0, 0.04, 0.10, -0.35, 0.13, 0.00, 0.00}},
    {1, "venus", 0, {1, 0, 0, 259.74, 84547.39, -78342.34, 0.01, 11683.22, 21203.79}},
    {1, "venus", 1, {1, 0, 1, 2.30, 5.04, -7.52, 0.02, 138.55, -71.01}},
    {1, "venus", 1, {1, 0, 2, 0.01, -0.01, 0.01, 0.01, -0.19, -0.54}},
    {1, "venus", 1, {9, 0, 0, -0.15, 0.13, -0.11, 0.00, 0.10, 0.25}},
    {1, "venus", 1, {-1, -2, 0, -0.17, -0.06, -0.05, 0.14, -0.06, -0.07}},
    {1, "venus", 1, {2, -5, 0, 7.19, 1.56, -0.05, 0.12, 0.06, 0.05}},
    {1, "venus", -1, {5, -5, 0, 0.18, 0.03, -0.02, 0.12, 0.09, -0.03}},
    {1, "earth", 0, {0, -4, 0, -0.11, -0.07, -0.08, 0.11, -0.02, -0.04}},
    {1, "earth", -1, {2, -4, 0, -0.33, -0.18, 0.17, -0.31, -0.04, 0.00}},
    {1, "jupiter", 0, {-1, -1, 0, -0.08, 0.16, 0.15, 0.08, -0.04, 0.01}},
    {1, "jupiter", 1, {1, -2, 0, 2.61, -1.97, 1.74, 2.32, 0.01, 0.01}},
    {1, "jupiter", -1, {3, -2, 0, 0.20, -0.15, 0.10, 0.14, 0.04, -0.08}},
    {1, "saturn", 0, {1, -2, 0, -0.19, 0.33, 0.00, 0.00, 0.00, 0.00}},
    {2, "mercury", 0, {1, -1, 0, 0.00, 0.00, 0.06, -0.09, 0.01, 0.00}},
    {2, "mercury", -1, {5, -2, 0, -0.35, 0.08, 0.02, 0.09, 0.00, 0.00}},
    {2, "earth", 0, {1, 0, 0, 2.37, 2793.23, -4899.07, 0.11, 9995.27, 7027.22}},
    {2, "earth", 1, {1, 0, 1, 0.10, -19.65, 34.40, 0.22, 64.95, -86.10}},
    {2, "earth", 1, {2, 0, 0, -170.42, 73.13, -16.59, 0.00, 67.71, 47.56}},
    {2, "earth", 1, {3, -3, 0, 7.12, 0.32, -0.62, 13.76, -0.07, 0.01}},
    {2, "earth", -1, {8, -8, 0, -0.03, -0.02, 0.06, -0.08, 0.00, 0.00}},
    {2, "mars", 0, {1, -3, 0, -0.65, 1.02, -0.04, -0.02, -0.02, 0.00}},
    {2, "jupiter", 1, {1, -1, 0, -2.62, 1.40, -2.35, -4.40, 0.02, 0.03}},
    {2, "saturn", -1, {1, -1, 0, -0.11, -0.14, 0.24, -0.20, 0.01, 0.00}},
    {4, "venus", 0, {0, -1, 0, -0.01, -0.03, 0.10, -0.04, 0.00, 0.00}},
    {4, "venus", 1, {3, -1, 0, 3.41, 5.38, 1.87, -1.15, 0.01, -0.01}},
    {4, "venus", -1, {7, -2, 0, -0.03, -0.03, 0.11, -0.13, 0.00, -0.01}},
    {4, "earth", 0, {1, 0, 0, -5.32, 38481.97, -141856.04, 0.40, -6321.67, 1876.89}},
    {4, "earth", 1, {1, 0, 1, -1.12, 37.98, -138.67, -2.93, 37.28, 117.48}},
    {4, "earth", 1, {1, 0, 2, -0.32, -0.03, 0.12, -1.19, 1.04, -0.40}},
    {4, "earth", 1, {3, -2, 0, -6.85, 2.68, 8.38, 21.42, 0.00, 0.03}},
    {4, "earth", -1, {16, -9, 0, 0.03, -0.06, -0.25, -0.11, 0.00, 0.00}},
    {4, "jupiter", 0, {-2, -1, 0, 0.05, 0.03, 0.08, -0.14, 0.01, -0.01}},
    {4, "jupiter", 1, {2, -2, 0, -15.69, 3.31, -15.70, -73.17, -0.17, -0.25}},
    {4, "jupiter", -1, {5, -5, 0, 0.00, -0.03, 0.21, 0.01, 0.00, 0.00}},
    {4, "saturn", 0, {-1, -1, 0, 0.03, 0.13, 0.48, -0.13, 0.02, 0.00}},
    {4, "saturn", 1, {1, -2, 0, 1.49, -0.95, 3.07, 4.83, 0.04, -0.05}},
    {4, "saturn", -1, {3, -2, 0, 0.07, -0.05, 0.16, 0.22, 0.01, 0.01}},
    {5, "saturn", 0, {-1, -1, 0, -0.2, 1.4, 2.0, 0.6, 0.1, -0.2}},
    {5, "saturn", 1, {1, 0, 0, -113.1, 19998.6, -25208.2, -142.2, -4670.7, 288.9}},
    {5, "saturn", 1, {1, 0, 1, -76.1, 66.9, -84.2, -95.8, 21.6, 29.4}},
    {5, "saturn", 1, {2, -5, 0, 1066.2, -518.3, -1.3, -23.9, 1.8, -0.3}},
    {5, "saturn", 1, {2, -5, 1, -25.4, -40.3, -0.9, 0.3, 0.0, 0.0}},
    {5, "saturn", -1, {5, -10, 0, 2.5, -2.2, 2.8, 3.1, 0.1, -0.2}},
    {5, "uranus", 0, {1, -1, 0, 0.4, 0.9, 0.0, 0.0, 0.0, 0.0}},
    {5, "uranus", -1, {1, -2, 0, 0.4, 0.4, -0.4, 0.3, 0.0, 0.0}},
    {6, "jupiter", 0, {0, -1, 0, 12.0, -1.4, -13.9, 6.4, 1.2, -1.8}},
    {6, "jupiter", 1, {1, 1, 0, 0.9, 0.4, -1.8, 1.9, 0.2, 0.2}},
    {6, "jupiter", 1, {1, 0, 0, -348.3, 22907.7, -52915.5, -752.2, -3266.5, 8314.4}},
    {6, "jupiter", 1, {1, 0, 1, -225.2, -146.2, 337.7, -521.3, 79.6, 17.4}},
    {6, "jupiter", 1, {5, -2, 0, -2627.6, -1277.3, 117.4, -344.1, -13.8, -4.3}},
    {6, "jupiter", 1, {5, -2, 1, 63.0, -98.6, 12.7, 6.7, 0.1, -0.2}},
    {6, "jupiter", 1, {5, -2, 2, 1.7, 1.2, -0.2, 0.3, 0.0, 0.0}},
    {6, "jupiter", -1, {11, -4, 0, 1.6, -1.3, 3.0, 3.7, 0.8, -0.2}},
    {6, "uranus", 0, {0, -1, 0, 1.0, 0.7, 0.4, -1.5, 0.1, 0.0}},
    {6, "uranus", 1, {2, -3, 0, 19.1, 10.0, -22.1, 42.1, 0.1, -1.1}},
    {6, "uranus", -1, {3, -5, 0, -0.1, -0.4, 1.1, -0.3, 0.0, 0.0}},
    {6, "neptune", 0, {1, -1, 0, -1.3, -1.2, 2.3, -2.5, 0.0, 0.0}},
    {6, "neptune", -1, {2, -2, 0, 1.1, -0.1, 0.2, 3.3, 0.0, 0.0}},
    {7, "jupiter", 0, {-1, -1, 0, 0.0, 0.0, -0.1, 1.7, -0.1, 0.0}},
    {7, "jupiter", 1, {1, -1, 0, -21.2, 48.7, -455.5, -198.8, 0.0, 0.0}},
    {7, "jupiter", -1, {3, -1, 0, 0.0, 0.2, -1.8, 0.4, 0.0, 0.0}},
    {7, "saturn", 0, {0, -1, 0, 1.4, -0.5, -6.4, 9.0, -0.4, -0.8}},
    {7, "saturn", 1, {2, -1, 0, 20.0, -141.6, -587.1, -107.0, 3.1, -0.8}},
    {7, "saturn", -1, {6, -2, 0, -0.2, -0.6, 1.4, -0.7, 0.0, 0.0}},
    {7, "neptune", 0, {1, 0, 0, -78.1, 19518.1, -90718.2, -334.7, 2759.5, -311.9}},
    {7, "neptune", 1, {1, 0, 3, 0.0, -0.5, 2.4, 0.0, 0.0, 0.0}},
    {7, "neptune", 1, {3, -3, 0, 4.4, 14.6, -84.3, 25.2, 0.1, -0.1}},
    {7, "neptune", -1, {7, -8, 0, 0.1, 0.0, 0.4, 0.9, 0.0, 0.0}},
    {7, "jupiter_saturn", 0, {-2, -4, 0, -0.7, 0.4, -1.5, -2.5, 0.0, 0.0}},
    {7, "jupiter_saturn", 1, {3, -6, 0, -1.4, 29.2, -11.4, 1.1, 0.0, 0.0}},
    {7, "jupiter_saturn", -1, {4, -6, 0, 0.0, 1.3, -6.0, -0.1, 0.0, 0.0}},
    {8, "jupiter", 0, {0, -1, 0, 0.1, 0.1, -3.0, 1.8, -0.3, -0.3}},
    {8, "jupiter", 1, {1, -1, 0, -17.6, -29.3, 416.1, -250.0, 0.0, 0.0}},
    {8, "saturn", 1, {1, -1, 0, 13.6, -12.7, 187.5, 201.1, 0.0, 0.0}},
    {8, "saturn", -1, {2, -2, 0, -0.1, 0.0, -0.2, 2.7, 0.0, 0.0}},
    {8, "uranus", 0, {1, 0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0}},
    {8, "uranus", 1, {1, 0, 1, 31.2, 34.4, -251.4, 227.4, 34.9, 29.3}},
    {8, "uranus", 1, {1, -1, 0, -2.2, -1.6, -116.3, 163.6, 0.0, -0.1}},
    {8, "uranus", 2, {1, 0, 0, 0.0, 0.0, 5.5, -6.9, 0.1, 0.0}},
    {8, "uranus", -1, {6, -6, 0, -0.1, 0.1, 1.4, 0.7, 0.0, 0.0}},
};

// Compares the coefficients exactly, which holds because the same decimal literal gives the same
// double. The checks do not stop at the first difference, so a failure shows all the columns that
// are wrong.
void ExpectRow(const PlanetTerm& got, const PlanetTerm& want) {
  EXPECT_EQ(got.P, want.P);
  EXPECT_EQ(got.Q, want.Q);
  EXPECT_EQ(got.K, want.K);
  EXPECT_EQ(got.Dlc, want.Dlc);
  EXPECT_EQ(got.Dls, want.Dls);
  EXPECT_EQ(got.Drc, want.Drc);
  EXPECT_EQ(got.Drs, want.Drs);
  EXPECT_EQ(got.Dbc, want.Dbc);
  EXPECT_EQ(got.Dbs, want.Dbs);
}

TEST(TermTables, TellingRowsInTheirPlaces) {
  for (const TellingRow& t : TellingRows) {
    SCOPED_TRACE(std::string("body ") + std::to_string(t.Body) + ", block " + t.Block + ", row (" +
                 std::to_string(t.Row.P) + ", " + std::to_string(t.Row.Q) + ", " + std::to_string(t.Row.K) + ")");
    // Stays empty when no block has the wanted name.
    std::span<const PlanetTerm> rows;
    for (const PlanetTermBlock& b : PlanetTermBlocks(t.Body))
      if (std::string(b.Perturber) == t.Block) rows = b.Rows;
    // A wrong block name ends the test here, before front() or back() is called on an empty span,
    // which is undefined.
    ASSERT_FALSE(rows.empty());
    if (t.Where == 0) {
      ExpectRow(rows.front(), t.Row);
    } else if (t.Where == -1) {
      ExpectRow(rows.back(), t.Row);
    } else {
      int seen = 0;
      const PlanetTerm* found = nullptr;
      // The count stands last in the condition, so it goes up for matching rows alone. With Where
      // = 2 the first match makes seen 1 and is passed over, and the second is kept; too few
      // matches leave found null.
      for (const PlanetTerm& r : rows)
        if (r.P == t.Row.P && r.Q == t.Row.Q && r.K == t.Row.K && ++seen == t.Where) found = &r;
      ASSERT_NE(found, nullptr);
      ExpectRow(*found, t.Row);
    }
  }
}

TEST(TermTables, SaturnsJupiterBlockInterleavesKeplerianRows) {
  // Index 0 is the "jupiter" block, the first of body 6 in Layouts.
  const auto rows = PlanetTermBlocks(6)[0].Rows;
  // The row (1, 0), with no multiple of the perturber, follows (1, 1) here instead of opening the
  // block. A change that sorted such rows to the front would break this order.
  const int firstFour[4][2] = {{0, -1}, {0, -2}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].P, firstFour[i][0]) << i;
    EXPECT_EQ(rows[i].Q, firstFour[i][1]) << i;
  }
  // Equal P is allowed, as rows with the same P and another Q or K follow one another; P must not
  // fall.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].P, rows[i].P) << "ordered by p, row " << i;
}

TEST(TermTables, PlutoRowsInPublishedOrder) {
  const auto blocks = PlutoTermBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_STREQ(blocks[0].Perturber, "jupiter");
  EXPECT_STREQ(blocks[1].Perturber, "saturn");
  // Pairs of P and Q in stored order, 18 for the first block and 8 for the second. Q goes up to 1
  // and down to -2, and the six rows with Q = 0 stand in the first block.
  const std::vector<std::pair<int, int>> jupiter = {{1, 0}, {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
                                                    {3, -1}, {2, -1}, {1, -1}, {0, 1},  {1, 1},  {2, 1},
                                                    {3, 1},  {4, 1},  {3, -2}, {2, -2}, {1, -2}, {0, -2}};
  const std::vector<std::pair<int, int>> saturn = {{1, -1}, {0, 1},  {1, 1},  {2, 1},
                                                   {3, 1},  {2, -2}, {1, -2}, {0, -2}};
  for (int b = 0; b < 2; ++b) {
    const auto& want = b == 0 ? jupiter : saturn;
    // Guards the indexing below, and also the fixed indices up to 17 and 7 used after the loop.
    ASSERT_EQ(blocks[b].Rows.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(blocks[b].Rows[i].P, want[i].first) << b << " " << i;
      EXPECT_EQ(blocks[b].Rows[i].Q, want[i].second) << b << " " << i;
    }
  }
  // The order test looks at P and Q alone, so a few coefficients are sampled to show that numbers
  // and arguments still belong together.
  const PlutoTerm& first = blocks[0].Rows[0];
  EXPECT_EQ(first.Dls, 100924.08);
  EXPECT_EQ(first.Drc, -960396.0);
  EXPECT_EQ(first.Dbs, -24288.76);
  EXPECT_EQ(blocks[0].Rows[5].Dlc, 138.41);   // last Keplerian, (6, 0)
  EXPECT_EQ(blocks[0].Rows[8].Dls, 23.13);    // largest perturbation, (1, -1)
  EXPECT_EQ(blocks[0].Rows[17].Drc, 2.6);     // last, (0, -2)
  EXPECT_EQ(blocks[1].Rows[0].Dlc, -29.47);   // Saturn first
  EXPECT_EQ(blocks[1].Rows[7].Dlc, 4.25);     // Saturn last
}

TEST(TermTables, MoonSolarRowsInThreeGroups) {
  const auto rows = MoonSolarTerms();
  // The three groups are rows 0 to 34, 35 to 80 and 81 to 103, so 35 + 46 + 23 = 104.
  ASSERT_EQ(rows.size(), 104u);
  struct Telling {
    size_t Index;
    MoonSolarTerm Row;
  };
  // Each pair of neighbouring indices, 34 and 35, then 80 and 81, holds the last row of one group
  // and the first of the next. A row lost or added in one group shifts the later ones and fails
  // here even if the total is right.
  const Telling telling[] = {
      {0, {0, 0, 0, 4, 13.902, 14.06, -0.001, 0.2607}},
      {34, {1, 1, 0, -4, -4.391, -9.66, -0.471, 0.0673}},       // last of group 1
      {35, {1, -1, 0, 4, 0.283, 1.53, -0.111, 0.006}},         // first of group 2
      {80, {1, 0, -2, -4, 0.202, 0.02, 0.000, 0.0000}},        // last of group 2
      {81, {0, 1, 2, 0, 0.415, 0.10, 0.000, 0.0013}},          // first of group 3
      {103, {3, 0, 2, 0, -0.330, -0.04, 0.000, 0.0000}},       // last
  };
  for (const Telling& t : telling) {
    const MoonSolarTerm& r = rows[t.Index];
    EXPECT_EQ(r.P, t.Row.P) << t.Index;
    EXPECT_EQ(r.Q, t.Row.Q) << t.Index;
    EXPECT_EQ(r.R, t.Row.R) << t.Index;
    EXPECT_EQ(r.S, t.Row.S) << t.Index;
    EXPECT_EQ(r.Cl, t.Row.Cl) << t.Index;
    EXPECT_EQ(r.Cs, t.Row.Cs) << t.Index;
    EXPECT_EQ(r.Cg, t.Row.Cg) << t.Index;
    EXPECT_EQ(r.Cp, t.Row.Cp) << t.Index;
  }
  // These rows are found by their four multiples and may stand anywhere, so a failure points to
  // the coefficients and not to the order.
  const MoonSolarTerm named[] = {
      {0, 0, 0, 2, 2369.912, 2373.36, 0.601, 28.2333},
      {0, 0, 0, 1, -125.154, -112.79, -0.725, -0.9781},
      {1, 0, 0, 0, 22639.500, 22609.07, 0.079, 186.5398},
      {1, 0, 0, -2, -4586.465, -4578.13, -0.077, 34.3117},
      {0, 1, 0, 0, -668.146, -126.98, -1.302, -0.3997},
      {2, 0, 0, 0, 769.016, 767.96, 0.107, 10.1657},
      {2, 0, 0, -2, -211.656, -152.53, 5.679, -0.3039},
      {0, 0, 2, 0, -411.608, -0.20, 0.000, -0.0124},
  };
  for (const MoonSolarTerm& want : named) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const MoonSolarTerm& r) {
      return r.P == want.P && r.Q == want.Q && r.R == want.R && r.S == want.S;
    });
    // Needed before the iterator is dereferenced, as find_if returns end() when no row matches.
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->Cl, want.Cl);
    EXPECT_EQ(it->Cs, want.Cs);
    EXPECT_EQ(it->Cg, want.Cg);
    EXPECT_EQ(it->Cp, want.Cp);
  }
  // The start values 9 and -9 lie outside the limits checked below, so the first row sets all
  // eight.
  int pLow = 9, pHigh = -9, qLow = 9, qHigh = -9, rLow = 9, rHigh = -9, sLow = 9, sHigh = -9;
  for (const MoonSolarTerm& r : rows) {
    pLow = std::min(pLow, r.P), pHigh = std::max(pHigh, r.P);
    qLow = std::min(qLow, r.Q), qHigh = std::max(qHigh, r.Q);
    rLow = std::min(rLow, r.R), rHigh = std::max(rHigh, r.R);
    sLow = std::min(sLow, r.S), sHigh = std::max(sHigh, r.S);
    if (r.R != 0) {
      EXPECT_EQ(r.Cg, 0.0) << "rows with r != 0 carry no CG";
    }
  }
  EXPECT_EQ(pLow, 0);
  EXPECT_EQ(pHigh, 4);
  EXPECT_EQ(qLow, -2);
  EXPECT_EQ(qHigh, 3);
  EXPECT_EQ(rLow, -2);
  EXPECT_EQ(rHigh, 4);
  EXPECT_EQ(sLow, -6);
  EXPECT_EQ(sHigh, 4);
}

// ---- Results -----------------------------------------------------------------------------

TEST(Series, ValuesAtJ2000) {
  // Positions at T = 0 with a tolerance for each coordinate, since the reference values are
  // rounded to different places.
  struct Case {
    const char* Name;
    SeriesPosition (*Series)(double);
    double L, B, R;  // degrees, degrees, AU (rounded as published)
    double TolL, TolB, TolR;
  };
  // Most tolerances are half a unit of the last place given: 0.98 AU allows 0.005. The Sun's
  // latitude must be within one arc second of zero, 1/3600 degree. The Moon's 63.1 is in Earth
  // radii and is divided by EarthRadiiPerAU, because the series returns AU.
  const Case cases[] = {
      {"Sun", SunSeries, 280.0, 0.0, 0.98, 0.5, 1.0 / 3600.0, 0.005},
      {"Mercury", MercurySeries, 254.0, -3.0, 0.47, 0.5, 0.05, 0.005},
      {"Venus", VenusSeries, 183.0, 3.3, 0.72, 0.5, 0.05, 0.005},
      {"Mars", MarsSeries, 359.0, -1.4, 1.39, 0.5, 0.05, 0.005},
      {"Jupiter", JupiterSeries, 36.0, -1.2, 4.97, 0.5, 0.05, 0.005},
      {"Saturn", SaturnSeries, 46.0, -2.3, 9.18, 0.5, 0.05, 0.005},
      {"Uranus", UranusSeries, 316.0, -0.7, 19.9, 0.5, 0.05, 0.05},
      {"Neptune", NeptuneSeries, 304.0, 0.2, 30.1, 0.5, 0.05, 0.05},
      {"Pluto", PlutoSeries, 251.0, 11.2, 30.2, 0.5, 0.05, 0.05},
      {"Moon", MoonSeries, 223.0, 5.2, 63.1 / EarthRadiiPerAU, 0.5, 0.05, 0.05 / EarthRadiiPerAU},
  };
  for (const Case& c : cases) {
    const SeriesPosition p = c.Series(0.0);
    // The series returns radians, so dividing by Deg gives the degrees of the table.
    EXPECT_NEAR(p.L / Deg, c.L, c.TolL) << c.Name;
    EXPECT_NEAR(p.B / Deg, c.B, c.TolB) << c.Name;
    EXPECT_NEAR(p.R, c.R, c.TolR) << c.Name;
  }
  // Pluto before its rotation from 1950.0 stands about 0.7 degrees lower in longitude.
  EXPECT_NEAR((PlutoSeries(0.0).L - PlutoSeries1950(0.0).L) / Deg, 0.7, 0.02);
}

TEST(Series, PlutoRotationIsTheIdentityAt1950) {
  // T = -0.5 is half a century before J2000.0, that is 1950, where the rotation angle is zero. The
  // longitudes are compared through std::remainder, so values just below a full turn and just
  // above zero count as close.
  const SeriesPosition rotated = PlutoSeries(-0.5);
  const SeriesPosition raw = PlutoSeries1950(-0.5);
  EXPECT_NEAR(rotated.B, raw.B, 1e-14);
  // Up to the two ways of writing 2pi: revolutions of 6.283185307, times the exact 2pi.
  EXPECT_NEAR(std::remainder(rotated.L - raw.L, TwoPi), 0.0, 1e-9);
  // Exact, because turning the axes must not touch the distance.
  EXPECT_EQ(rotated.R, raw.R);
}

// The truncating fractional part leaves the planetary longitudes negative for some
// dates before J2000.0 and never after; the Moon's own Frac never does.
TEST(Series, LongitudeSignConventions) {
  // CanBeNegative tells which kind of fractional part ends the series: one cutting towards zero,
  // or one rounding down.
  struct Case {
    const char* Name;
    SeriesPosition (*Series)(double);
    bool CanBeNegative;
  };
  const Case cases[] = {{"Sun", SunSeries, true},         {"Mercury", MercurySeries, true},
                        {"Venus", VenusSeries, true},     {"Mars", MarsSeries, true},
                        {"Jupiter", JupiterSeries, true}, {"Saturn", SaturnSeries, true},
                        {"Uranus", UranusSeries, true},   {"Neptune", NeptuneSeries, true},
                        {"Moon", MoonSeries, false},      {"Pluto", PlutoSeries, false}};
  for (const Case& c : cases) {
    int negative = 0;
    // Starts at 1, so T = 0 is not among the dates. The 4000 steps of 0.001 century reach 400
    // years in both directions, as the loop also tries the mirrored date.
    for (int i = 1; i <= 4000; ++i) {
      const double before = -i / 1000.0;  // four centuries back, in steps of 36.5 days
      const SeriesPosition p = c.Series(before);
      EXPECT_GT(p.L, -TwoPi) << c.Name << " T = " << before;
      EXPECT_LT(p.L, TwoPi) << c.Name << " T = " << before;
      // Counted over the whole span, because a planet's longitude is negative on some of these
      // dates and not on others.
      if (p.L < 0.0) ++negative;
      EXPECT_GE(c.Series(-before).L, 0.0) << c.Name << " T = " << -before;
    }
    // Where negative values may occur at least one must be seen, so a planet switched to the
    // Moon's rounding fails here although its angles would be the same up to a full turn.
    if (c.CanBeNegative)
      EXPECT_GT(negative, 0) << c.Name;
    else
      EXPECT_EQ(negative, 0) << c.Name;
  }
  // Cutting -1.25 towards zero takes away -1 and leaves -0.25; rounding down takes away -2 and
  // leaves 0.75. For positive values both agree. These numbers are exact in binary, so no
  // tolerance is needed.
  EXPECT_EQ(Frac(-1.25), -0.25);
  EXPECT_EQ(MoonFrac(-1.25), 0.75);
  EXPECT_EQ(Frac(2.5), 0.5);
  EXPECT_EQ(MoonFrac(2.5), 0.5);
}

// The coefficient file of a series, the generator's source (tools/series), without its header.
std::vector<std::vector<std::string>> ReadCsv(const std::string& name) {
  // A file that cannot be opened gives no rows and no error; the caller has to check for an empty
  // result.
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/tools/series/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    // Splits at the commas and keeps the fields as text, so the caller converts them by column:
    // block name, P, Q, K and then six coefficients.
    std::istringstream s(line);
    std::string f;
    while (std::getline(s, f, ',')) fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

// Neptune recomputed here term by term with direct sines and cosines, from the
// coefficient file: checks the angle recursion, the block order and that the
// Uranus block's second (1, 0, 0) row adds to the first.
TEST(Series, NeptuneEqualsItsDirectSum) {
  const auto csv = ReadCsv("neptune.csv");
  // Without this a missing file would show up as a puzzling difference in the results, with all
  // three sums at zero.
  ASSERT_FALSE(csv.empty());
  // Well away from 0, where the rows with K above 0 would drop out of the comparison.
  const double t = 0.734;
  // Takes a, the revolutions at T = 0, and b, the revolutions per century, and gives radians. For
  // m8 this is 0.7214906 + 0.6068526 * 0.734 = 1.16692, of which 0.16692 of a turn remains.
  const auto angle = [&](double a, double b) { return SeriesTwoPi * Frac(a + b * t); };
  const double m8 = angle(0.7214906, 0.6068526);
  // In the order jupiter, saturn, uranus, the same as the index block chosen from the first column
  // below.
  const double perturber[3] = {angle(0.0563867, 8.4298907), angle(0.8825086, 3.3957748),
                               angle(0.3965358, 1.1902851)};
  const auto direct = [&](bool withSecondRow) {
    double dl = 0, dr = 0, db = 0;
    int seen100 = 0;
    for (const auto& c : csv) {
      const int block = c[0] == "jupiter" ? 0 : c[0] == "saturn" ? 1 : 2;
      const int p = std::stoi(c[1]), q = std::stoi(c[2]), k = std::stoi(c[3]);
      // The counter moves on rows (1, 0, 0) of the uranus block alone, because it comes after
      // those tests in the condition. Its second such row is then left out if the caller asks for
      // that.
      if (block == 2 && p == 1 && q == 0 && k == 0 && ++seen100 == 2 && !withSecondRow) continue;
      const double arg = p * m8 + q * perturber[block];
      // Works out the power of T afresh for each row, so the result does not depend on the order
      // of the file; the library reaches the same factor by repeated multiplication.
      const double u = std::cos(arg) * std::pow(t, k), v = std::sin(arg) * std::pow(t, k);
      dl += std::stod(c[4]) * u + std::stod(c[5]) * v;
      dr += std::stod(c[6]) * u + std::stod(c[7]) * v;
      db += std::stod(c[8]) * u + std::stod(c[9]) * v;
    }
    SeriesPosition p;
    // Turns m8 back into revolutions and adds the arc seconds divided by 1296000, the 360 * 3600
    // in a full turn. The division must use SeriesTwoPi, as angle() does, and the outer factor
    // TwoPi: 6.283185307 and the exact value differ by 1.8e-10, far more than the 1e-12 allowed
    // below.
    p.L = TwoPi * Frac(m8 / SeriesTwoPi + 0.1254046 + ((4982.8 - 21.3 * t) * t + dl) / 1296000.0);
    // The radius sum is in units of 1e-5 AU, while longitude and latitude sums are in arc seconds.
    p.R = 30.072984 + (0.001234 + 0.000003 * t) * t + dr * 1e-5;
    p.B = (54.77 + (0.26 + 0.06 * t) * t + db) / 3600.0 * Deg;
    return p;
  };
  const SeriesPosition got = NeptuneSeries(t);
  const SeriesPosition want = direct(true);
  EXPECT_NEAR(got.L, want.L, 1e-12);
  EXPECT_NEAR(got.B, want.B, 1e-12);
  EXPECT_NEAR(got.R, want.R, 1e-12);
  // That row adds 5.5 * cos(m8) - 6.9 * sin(m8) to the radius sum. With m8 = 1.0488 rad this is
  // about -3.24, or 3.2e-5 AU, well above the limit, so a library that dropped or overwrote the
  // row could not pass the comparison above.
  EXPECT_GT(std::fabs(got.R - direct(false).R), 1e-6) << "the second (1, 0, 0) row counts";
}

}  // namespace
