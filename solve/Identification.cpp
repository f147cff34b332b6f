/*
 * Finds which detected star is which reference star by comparing the shapes of triangles, then
 * testing each placing they suggest against the other stars. Identify runs a fresh Solver on
 * growing numbers of bright stars; Run pairs triangles of the picture with those of the sky and
 * hands each pairing to Verify. Verify fits a similarity to the three pairs, scores the other
 * references by log odds, and refines with polynomials before accepting. References must come
 * brightest first, since their index serves as their brightness rank throughout. An index of -1
 * stands for the anchor, a known place given with the request.
 */
#include "solve/Identification.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "solve/TangentFit.hpp"

namespace solve {

namespace {

using Complex = std::complex<double>;
constexpr double ArcsecondsPerRadian = 180.0 * 3600.0 / std::numbers::pi;

constexpr std::size_t VerifiedStarsMost = 400;  // detected stars the verification looks among
constexpr int TestedReferencesMost = 300;  // reference stars tested, brightest first
constexpr int GridCell = 16;               // pixels: the detected stars' look-up grid
constexpr double FoundChance = 0.5;        // that a reference star on the frame is detected
constexpr double FirstLogOdds = 13.815510557964274;  // ln(10^6): worth refining
constexpr double ScaleSlack = 0.03;        // beyond the asked scale range
// With a small chance of accidental hits a miss costs about ln 0.5 = -0.69, so some twelve misses
// at the start end the test.
constexpr double GiveUpLogOdds = -8.0;     // the first look stops testing below this

struct Triangle {
  // The entries are star indices, or -1 for the anchor, not positions in the triangle.
  std::array<int, 3> Vertex{};  // A, B, C: opposite the shortest, middle, longest side
  double Ab = 0.0, Bc = 0.0;    // shortest / longest, middle / longest
  double Longest = 0.0;
  bool Positive = false;        // the turn A -> B -> C in the plane's own orientation
};

// A triangle of three points with its vertices named by the side opposite them.
bool MakeTriangle(const std::array<Complex, 3>& p, const std::array<int, 3>& index, Triangle& t) {
  const double d0 = std::abs(p[1] - p[2]), d1 = std::abs(p[0] - p[2]), d2 = std::abs(p[0] - p[1]);
  // Each side is paired with the number of the point opposite it, so sorting the lengths sorts the
  // vertices as well.
  std::array<std::pair<double, int>, 3> sides = {{{d0, 0}, {d1, 1}, {d2, 2}}};
  std::sort(sides.begin(), sides.end());
  // Coincident points and slivers are refused: with a shortest side below a twentieth of the
  // longest, small position errors change the shape too much.
  if (!(sides[2].first > 0.0) || sides[0].first < 0.05 * sides[2].first) return false;
  t.Vertex = {index[sides[0].second], index[sides[1].second], index[sides[2].second]};
  t.Ab = sides[0].first / sides[2].first;
  t.Bc = sides[1].first / sides[2].first;
  t.Longest = sides[2].first;
  const Complex a = p[sides[0].second], b = p[sides[1].second], c = p[sides[2].second];
  // The imaginary part is the cross product of AB and AC, whose sign gives the direction of the
  // turn.
  t.Positive = std::imag(std::conj(b - a) * (c - a)) > 0.0;
  return true;
}

// z = c w + t (proper) or z = c conj(w) + t (mirrored), least squares.
struct Similarity {
  Complex C{1.0, 0.0}, T{0.0, 0.0};
  bool Mirrored = false;
  Complex Apply(Complex w) const { return C * (Mirrored ? std::conj(w) : w) + T; }
  Complex Invert(Complex z) const {
    const Complex w = (z - T) / C;
    return Mirrored ? std::conj(w) : w;
  }
};

// Closed form: both sets are taken about their means, then C = sum(z conj(w)) / sum(|w|^2).
// Conjugating the sky first turns the mirrored case into the proper one. The lists must be of
// equal length and not empty.
Similarity FitSimilarity(const std::vector<Complex>& sky, const std::vector<Complex>& pixel, bool mirrored) {
  Similarity s;
  s.Mirrored = mirrored;
  Complex sm{0, 0}, pm{0, 0};
  for (std::size_t i = 0; i < sky.size(); ++i) {
    sm += mirrored ? std::conj(sky[i]) : sky[i];
    pm += pixel[i];
  }
  sm /= double(sky.size());
  pm /= double(sky.size());
  Complex num{0, 0};
  double den = 0.0;
  for (std::size_t i = 0; i < sky.size(); ++i) {
    const Complex w = (mirrored ? std::conj(sky[i]) : sky[i]) - sm;
    num += (pixel[i] - pm) * std::conj(w);
    den += std::norm(w);
  }
  // When all sky points coincide C is 0; the scale computed from it is then infinite and fails
  // Verify's range test.
  s.C = den > 0.0 ? num / den : Complex{0, 0};
  s.T = pm - s.C * sm;
  return s;
}

// Holds references to the caller's stars, reference list and request, which must outlive it. The
// constructor builds the two look-up grids; candidates_ counts on from there and is not reset, so
// one object serves one call of Run.
class Solver {
 public:
  Solver(const std::vector<DetectedStar>& stars, const std::vector<ReferenceStar>& refs,
         const IdentificationRequest& request)
      : stars_(stars), refs_(refs), q_(request) {
    diagonal_ = std::hypot(q_.Width, q_.Height);
    centre_ = Complex((q_.Width - 1) * 0.5, (q_.Height - 1) * 0.5);
    // Half the frame's diagonal as an angle at the largest scale asked for, thus the widest field
    // possible.
    fieldRadius_ = 0.5 * diagonal_ * q_.ScaleHigh / ArcsecondsPerRadian;
    verified_ = std::min(stars_.size(), VerifiedStarsMost);
    // Detected stars per pixel, counting just those the verification looks among; the odds rest on
    // it.
    density_ = double(verified_) / (double(q_.Width) * q_.Height);
    gridW_ = q_.Width / GridCell + 1;
    gridH_ = q_.Height / GridCell + 1;
    grid_.assign(std::size_t(gridW_) * gridH_, {});
    for (std::size_t i = 0; i < verified_; ++i) {
      // Clamped so that a star measured slightly outside the frame still lands in an edge cell.
      const int gx = std::clamp(int(stars_[i].X) / GridCell, 0, gridW_ - 1);
      const int gy = std::clamp(int(stars_[i].Y) / GridCell, 0, gridH_ - 1);
      grid_[std::size_t(gy) * gridW_ + gx].push_back(int(i));
    }
    // With an anchor the plane touches the sky there, which puts the anchor at the origin;
    // StandardT0 relies on that.
    t0Ra_ = q_.Anchor ? q_.Anchor->Ra : q_.NearRa;
    t0Dec_ = q_.Anchor ? q_.Anchor->Dec : q_.NearDec;
    std_.resize(refs_.size());
    usable_.assign(refs_.size(), false);
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      double xi = 0, eta = 0;
      // A reference that cannot be projected on this plane is marked and kept out of the grid and
      // the triangles; its index stays valid.
      usable_[i] = ToStandard(t0Ra_, t0Dec_, refs_[i].Ra, refs_[i].Dec, xi, eta);
      std_[i] = Complex(xi, eta);
    }
    // The references on a grid in the plane about the near point, a cell about a
    // quarter of the frame; each cell's list in brightness order.
    refCell_ = std::max(1e-6, 0.5 * fieldRadius_);
    refReach_ = 0.0;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      if (usable_[i]) refReach_ = std::max(refReach_, std::max(std::abs(std_[i].real()), std::abs(std_[i].imag())));
    }
    refCells_ = std::min(400, int(2.0 * refReach_ / refCell_) + 1);
    // When the count is capped the cells are widened to cover the whole reach: a reach of 1 with
    // cells of 0.001 would need 2001, so 400 cells of 0.005 are used.
    refCell_ = std::max(refCell_, 2.0 * refReach_ / refCells_ + 1e-12);
    refGrid_.assign(std::size_t(refCells_) * refCells_, {});
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      if (!usable_[i]) continue;
      refGrid_[RefCellOf(std_[i].real(), std_[i].imag())].push_back(int(i));
    }
  }

  // Triangles of the triangleStars brightest detected stars, at most candidateCap placings verified.
  Identification Run(int triangleStarsMost, int candidateCap);

 private:
  struct Candidate {
    std::vector<int> Detected;   // -1: the anchor
    std::vector<int> Reference;  // -1: the anchor
    bool Mirrored = false;
  };
  Complex Pixel(int d) const {
    // A negative index reads q_.Anchor, so it may occur just when the request has one.
    return d < 0 ? Complex(q_.Anchor->X, q_.Anchor->Y) : Complex(stars_[d].X, stars_[d].Y);
  }
  void Sky(int r, double& ra, double& dec) const {
    if (r < 0) {
      ra = q_.Anchor->Ra;
      dec = q_.Anchor->Dec;
    } else {
      ra = refs_[r].Ra;
      dec = refs_[r].Dec;
    }
  }
  Complex StandardT0(int r) const {
    if (r < 0) return Complex(0.0, 0.0);
    return std_[r];
  }
  int Nearest(Complex at, double radius, const std::vector<char>& used, bool unique = false) const;
  std::size_t RefCellOf(double xi, double eta) const {
    // Adding the reach moves the plane's range from -reach..+reach to 0..2 reach, so the cell
    // numbers start at 0.
    const int gx = std::clamp(int((xi + refReach_) / refCell_), 0, refCells_ - 1);
    const int gy = std::clamp(int((eta + refReach_) / refCell_), 0, refCells_ - 1);
    return std::size_t(gy) * refCells_ + gx;
  }
  // The references within radius of a point of the plane about the near point, brightest first.
  void ReferencesAround(Complex at, double radius, std::vector<int>& out) const {
    out.clear();
    const int x0 = std::clamp(int((at.real() - radius + refReach_) / refCell_), 0, refCells_ - 1);
    const int x1 = std::clamp(int((at.real() + radius + refReach_) / refCell_), 0, refCells_ - 1);
    const int y0 = std::clamp(int((at.imag() - radius + refReach_) / refCell_), 0, refCells_ - 1);
    const int y1 = std::clamp(int((at.imag() + radius + refReach_) / refCell_), 0, refCells_ - 1);
    for (int gy = y0; gy <= y1; ++gy)
      for (int gx = x0; gx <= x1; ++gx)
        for (int r : refGrid_[std::size_t(gy) * refCells_ + gx]) {
          if (std::norm(std_[r] - at) <= radius * radius) out.push_back(r);
        }
    // Cells are visited by position, which mixes their lists; sorting the indices restores the
    // brightness order of the references.
    std::sort(out.begin(), out.end());
  }
  bool Verify(const Candidate& c, Identification& out);

  const std::vector<DetectedStar>& stars_;
  const std::vector<ReferenceStar>& refs_;
  const IdentificationRequest& q_;
  double diagonal_ = 0.0, fieldRadius_ = 0.0, density_ = 0.0;
  Complex centre_;
  std::size_t verified_ = 0;
  int gridW_ = 0, gridH_ = 0;
  std::vector<std::vector<int>> grid_;
  double t0Ra_ = 0.0, t0Dec_ = 0.0;
  std::vector<Complex> std_;
  std::vector<bool> usable_;
  double refCell_ = 1.0, refReach_ = 0.0;
  int refCells_ = 1;
  std::vector<std::vector<int>> refGrid_;
  // Scratch list that Verify refills for each candidate, kept here to save allocations.
  std::vector<int> around_;
  int candidates_ = 0;
};

// Returns the unused detected star closest to a pixel and strictly within radius, or -1. Just the
// grid cells the circle touches are scanned, and used needs verified_ entries, as the grid holds
// no later star.
int Solver::Nearest(Complex at, double radius, const std::vector<char>& used, bool unique) const {
  const int x0 = std::max(0, int((at.real() - radius) / GridCell));
  const int x1 = std::min(gridW_ - 1, int((at.real() + radius) / GridCell));
  const int y0 = std::max(0, int((at.imag() - radius) / GridCell));
  const int y1 = std::min(gridH_ - 1, int((at.imag() + radius) / GridCell));
  int best = -1, within = 0;
  double bestDistance = radius;
  for (int gy = y0; gy <= y1; ++gy)
    for (int gx = x0; gx <= x1; ++gx)
      for (int i : grid_[std::size_t(gy) * gridW_ + gx]) {
        if (used[i]) continue;
        const double d = std::hypot(stars_[i].X - at.real(), stars_[i].Y - at.imag());
        if (d < radius) ++within;
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
  // Two detected stars where one is expected: which is which cannot be told, so neither.
  if (unique && within > 1) return -1;
  return best;
}

// Odds of the references tested in brightness order, found within their radius or
// not, taking the best prefix of the list.
struct Tally {
  double Best = 0.0;
  // The matches at the point where Best was reached, not those of the whole list.
  std::vector<StarMatch> Matches;
};

// Tests one pairing of three points in rising order of cost: scale and centre, a loose look at the
// references on the frame, then four rounds of fitting and matching. It writes to out just on
// success, so a failed candidate leaves no trace but the count.
bool Solver::Verify(const Candidate& c, Identification& out) {
  // Counted before any test, so candidates refused for their scale also use up the cap.
  ++candidates_;
  const std::size_t n = c.Detected.size();
  // The similarity in the plane about the near point, its frame centre, then again in
  // the plane about that centre.
  std::vector<Complex> sky(n), pixel(n);
  for (std::size_t i = 0; i < n; ++i) {
    sky[i] = StandardT0(c.Reference[i]);
    pixel[i] = Pixel(c.Detected[i]);
  }
  Similarity s = FitSimilarity(sky, pixel, c.Mirrored);
  double scale = ArcsecondsPerRadian / std::abs(s.C);
  // Written as a negated range so that a scale that is not a number is refused as well.
  if (!(scale >= q_.ScaleLow * (1 - ScaleSlack) && scale <= q_.ScaleHigh * (1 + ScaleSlack))) return false;
  const Complex centreT0 = s.Invert(centre_);
  double cRa = 0, cDec = 0;
  FromStandard(t0Ra_, t0Dec_, centreT0.real(), centreT0.imag(), cRa, cDec);
  if (SkyDistance(cRa, cDec, q_.NearRa, q_.NearDec) > q_.NearRadius) return false;
  for (std::size_t i = 0; i < n; ++i) {
    double ra = 0, dec = 0, xi = 0, eta = 0;
    Sky(c.Reference[i], ra, dec);
    // The same stars are projected again about the estimated centre, since a plane touching the
    // sky elsewhere distorts the field.
    if (!ToStandard(cRa, cDec, ra, dec, xi, eta)) return false;
    sky[i] = Complex(xi, eta);
  }
  s = FitSimilarity(sky, pixel, c.Mirrored);
  scale = ArcsecondsPerRadian / std::abs(s.C);
  const double frameRadius = 0.5 * diagonal_ * scale / ArcsecondsPerRadian * 1.05;

  // The middle of the three points, where the similarity is most reliable; the first look widens
  // its search with the distance from here.
  Complex middle{0, 0};
  for (const Complex& p : pixel) middle += p;
  middle /= double(n);
  const double densityArea = density_ * std::numbers::pi;

  // The references on the frame, brightest first, with their predicted pixels; the
  // first look gives up as soon as the odds have fallen far behind.
  std::vector<int> tested;
  std::vector<Complex> testedSky;
  std::vector<Complex> predicted;
  std::vector<char> isOwn;
  std::vector<char> used(verified_, 0);
  auto clearUsed = [&] {
    std::fill(used.begin(), used.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (c.Detected[i] >= 0 && std::size_t(c.Detected[i]) < verified_) used[c.Detected[i]] = 1;
    }
  };
  clearUsed();
  Tally first;
  for (std::size_t i = 0; i < n; ++i) {
    // A pair with the anchor is left out, as the anchor has no index in either star list.
    if (c.Detected[i] >= 0 && c.Reference[i] >= 0) first.Matches.push_back({c.Detected[i], c.Reference[i]});
  }
  {
    double odds = 0.0;
    std::vector<StarMatch> matches = first.Matches;
    // Wider than the frame because distances in the plane about the near point are stretched; the
    // exact test follows on the predicted pixel.
    ReferencesAround(centreT0, frameRadius * 1.2 + 1e-9, around_);
    for (int r : around_) {
      if (int(tested.size()) >= TestedReferencesMost) break;
      double xi = 0, eta = 0;
      if (!ToStandard(cRa, cDec, refs_[r].Ra, refs_[r].Dec, xi, eta)) continue;
      const Complex z = s.Apply(Complex(xi, eta));
      // Pixel centres lie at whole numbers, so the frame runs from -0.5 to Width - 0.5.
      if (z.real() < -0.5 || z.imag() < -0.5 || z.real() > q_.Width - 0.5 || z.imag() > q_.Height - 0.5) continue;
      tested.push_back(int(r));
      testedSky.push_back(Complex(xi, eta));
      predicted.push_back(z);
      const bool own = std::find(c.Reference.begin(), c.Reference.end(), int(r)) != c.Reference.end();
      isOwn.push_back(own);
      if (odds < GiveUpLogOdds) return false;
      // The triangle's own stars fit by construction and would prove nothing, so they are not
      // scored.
      if (own) continue;
      // Four pixels plus 2 % of the distance from the triangle: 14 pixels at a distance of 500.
      const double radius = 4.0 + 0.02 * std::abs(z - middle);
      // The chance that at least one unrelated star falls in the circle. With 400 stars on 2000 x
      // 1000 pixels and a radius of 10, 0.063 are expected and the chance is 0.061; a hit then
      // adds 2.1 and a miss takes 0.63.
      const double chance = 1.0 - std::exp(-densityArea * radius * radius);
      const int d = Nearest(z, radius, used);
      if (d >= 0) {
        used[d] = 1;
        matches.push_back({d, int(r)});
        odds += std::log(FoundChance / chance);
      } else {
        odds += std::log((1.0 - FoundChance) / (1.0 - chance));
      }
      // The best point so far is kept, so faint references missing from the picture further down
      // do not spoil a good start.
      if (odds > first.Best) {
        first.Best = odds;
        first.Matches = matches;
      }
    }
  }
  if (first.Best < FirstLogOdds) return false;

  // The radius of a tight match: the fit's scatter and the detected star's own error.
  auto tightRadius = [&](int d, double rms) {
    const double e = stars_[d].Error;
    // rms covers both axes, so half its square is the variance per axis. An rms of 1 and an error
    // of 0.2 give 3.5 * sqrt(0.54) = 2.6 pixels.
    return std::clamp(3.5 * std::sqrt(0.5 * rms * rms + e * e), 0.6, 12.0);
  };
  // Matches the tested references again at the places the current fit predicts, and replaces t
  // with the result. The triangle's stars go first and the others follow in brightness order, each
  // detected star being used once.
  auto tally = [&](const std::vector<Complex>& where, double radius, double rms, Tally& t) {
    // Two catalogue stars where one detected star would stand (a close double): which
    // one was seen cannot be told, so neither is tested.
    std::vector<char> crowded(tested.size(), 0);
    for (std::size_t a = 0; a < tested.size(); ++a)
      for (std::size_t b = a + 1; b < tested.size(); ++b) {
        // Closer than two radii means that the two search circles overlap.
        if (std::norm(where[a] - where[b]) < 4.0 * radius * radius) crowded[a] = crowded[b] = 1;
      }
    // The triangle's own stars are matched like the others (a wrong vertex drops out
    // here) but add nothing to the odds.
    std::fill(used.begin(), used.end(), 0);
    double odds = 0.0;
    t = Tally{};
    std::vector<StarMatch> matches;
    for (std::size_t k = 0; k < tested.size(); ++k) {
      if (!isOwn[k] || crowded[k]) continue;
      int d = Nearest(where[k], radius, used, true);
      if (d >= 0 && std::abs(Complex(stars_[d].X, stars_[d].Y) - where[k]) > tightRadius(d, rms)) d = -1;
      if (d >= 0) {
        used[d] = 1;
        matches.push_back({d, tested[k]});
      }
    }
    // Stored before scoring, so these matches remain even when the odds do not rise above zero.
    t.Matches = matches;
    // Taken for the full search radius even where tightRadius narrows the match, so a hit is not
    // overvalued.
    const double chance = 1.0 - std::exp(-densityArea * radius * radius);
    for (std::size_t k = 0; k < tested.size(); ++k) {
      if (isOwn[k] || crowded[k]) continue;
      int d = Nearest(where[k], radius, used, true);
      if (d >= 0 && std::abs(Complex(stars_[d].X, stars_[d].Y) - where[k]) > tightRadius(d, rms)) d = -1;
      if (d >= 0) {
        used[d] = 1;
        matches.push_back({d, tested[k]});
        odds += std::log(FoundChance / chance);
      } else {
        odds += std::log((1.0 - FoundChance) / (1.0 - chance));
      }
      if (odds > t.Best) {
        t.Best = odds;
        t.Matches = matches;
      }
    }
  };

  // Refine: a polynomial from the plane about the centre to pixels, matched again tightly.
  Tally current = first;
  PolynomialPair fit;
  double rms = 0.0;
  // Each pass fits the matches of the pass before and then matches again with that fit, so errors
  // shrink together with the search radius.
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<double> u, v, x, y;
    for (const StarMatch& m : current.Matches) {
      double xi = 0, eta = 0;
      ToStandard(cRa, cDec, refs_[m.Reference].Ra, refs_[m.Reference].Dec, xi, eta);
      u.push_back(xi);
      v.push_back(eta);
      x.push_back(stars_[m.Detected].X);
      y.push_back(stars_[m.Detected].Y);
    }
    int count = int(u.size());
    // The loose first matches fix an affine map; finer terms come as the matches tighten.
    const int order = std::min(pass + 1, count >= 30 ? 3 : count >= 14 ? 2 : 1);
    // An affine map has three unknowns per axis, so four matches are the fewest that leave
    // something to check.
    if (count < 4) return false;
    fit = FitPolynomials(u, v, x, y, {}, order, frameRadius);
    if (!fit.Ok) return false;
    // One round of clipping: matches far off the others' fit are left out of it.
    std::vector<double> miss(count);
    for (int i = 0; i < count; ++i) miss[i] = std::hypot(fit.X(u[i], v[i]) - x[i], fit.Y(u[i], v[i]) - y[i]);
    std::vector<double> sorted = miss;
    std::nth_element(sorted.begin(), sorted.begin() + count / 2, sorted.end());
    // Three times the median miss, but at least half a pixel, so that a very good fit does not
    // throw out sound matches: a median of 0.1 gives 0.5, one of 0.4 gives 1.2.
    const double limit = std::max(0.5, 3.0 * sorted[count / 2]);
    std::vector<double> cu, cv, cx, cy;
    for (int i = 0; i < count; ++i) {
      if (miss[i] > limit) continue;
      cu.push_back(u[i]);
      cv.push_back(v[i]);
      cx.push_back(x[i]);
      cy.push_back(y[i]);
    }
    // The clipped set is used just when it leaves more points than the polynomial has terms;
    // otherwise the first fit stands.
    if (int(cu.size()) < count && int(cu.size()) >= std::max(4, PolynomialTerms(order) + 1)) {
      u.swap(cu);
      v.swap(cv);
      x.swap(cx);
      y.swap(cy);
      count = int(u.size());
      fit = FitPolynomials(u, v, x, y, {}, order, frameRadius);
      if (!fit.Ok) return false;
    }
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
      sum += std::pow(fit.X(u[i], v[i]) - x[i], 2) + std::pow(fit.Y(u[i], v[i]) - y[i], 2);
    }
    // Divided by the points left over after the terms are fixed, not by all points, as a fit with
    // few spare points looks better than it is. The floor of 1 avoids dividing by zero.
    rms = std::sqrt(sum / std::max(1, count - PolynomialTerms(order)));
    std::vector<Complex> where(tested.size());
    for (std::size_t k = 0; k < tested.size(); ++k) {
      where[k] = Complex(fit.X(testedSky[k].real(), testedSky[k].imag()),
                         fit.Y(testedSky[k].real(), testedSky[k].imag()));
    }
    const double radius = std::clamp(1.0 + 3.0 * rms, 1.5, 12.0);
    // The first pass has no trustworthy scatter yet: 1e3 drives tightRadius to its cap of 12, so
    // that just the search radius counts.
    tally(where, radius, pass == 0 ? 1e3 : rms, current);
  }
  if (current.Best < AcceptedLogOdds || int(current.Matches.size()) < LeastMatchedStars) return false;
  // The anchor is checked against the final fit even when it was not a vertex of the triangle, so
  // a placing that contradicts it is refused.
  if (q_.Anchor) {
    double xi = 0, eta = 0;
    ToStandard(cRa, cDec, q_.Anchor->Ra, q_.Anchor->Dec, xi, eta);
    const double miss = std::hypot(fit.X(xi, eta) - q_.Anchor->X, fit.Y(xi, eta) - q_.Anchor->Y);
    if (miss > q_.Anchor->TolerancePixels + 3.0 * rms + 2.0) return false;
  }
  out.Solved = true;
  out.Matches = current.Matches;
  out.LogOdds = current.Best;
  // Centre and scale come from the similarity, not from the polynomial, which serves the matching
  // and the anchor check.
  out.CentreRa = cRa;
  out.CentreDec = cDec;
  out.Scale = scale;
  out.Mirrored = c.Mirrored;
  return true;
}

// Files the picture's triangles by shape, then walks through those of the sky and verifies each
// pairing of like shape and possible scale until one is accepted or the cap is reached. An
// unsolved result carries a Reason.
Identification Solver::Run(int triangleStarsMost, int candidateCap) {
  Identification out;
  const int triangleStars = int(std::min<std::size_t>(stars_.size(), triangleStarsMost));
  out.TriangleStars = triangleStars;
  const int anchorCount = q_.Anchor ? 1 : 0;
  // The anchor can stand in as one vertex, but it does not count towards the detected stars
  // needed.
  if (triangleStars + anchorCount < 3 || int(stars_.size()) < LeastMatchedStars) {
    out.Reason = "only " + std::to_string(stars_.size()) + " stars were detected; at least " +
                 std::to_string(LeastMatchedStars) + " are needed";
    return out;
  }
  // The detected triangles, by shape on a grid.
  const double tolerance = std::min(0.045, 0.025 + 0.06 * fieldRadius_);  // a lens distorts shapes by a few per cent
  // One cell more than the division gives, so that a ratio of exactly 1 still has a cell.
  const int cells = int(std::ceil(1.0 / tolerance)) + 1;
  std::vector<std::vector<Triangle>> shapes(std::size_t(cells) * cells);
  std::vector<Complex> points;
  std::vector<int> ids;
  if (q_.Anchor) {
    points.push_back(Complex(q_.Anchor->X, q_.Anchor->Y));
    ids.push_back(-1);
  }
  for (int i = 0; i < triangleStars; ++i) {
    points.push_back(Complex(stars_[i].X, stars_[i].Y));
    ids.push_back(i);
  }
  double shortestPx = 1e300, longestPx = 0.0;
  const double smallest = std::max(10.0, 0.02 * diagonal_);
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      for (std::size_t k = j + 1; k < points.size(); ++k) {
        Triangle t;
        if (!MakeTriangle({points[i], points[j], points[k]}, {ids[i], ids[j], ids[k]}, t)) continue;
        // In small triangles the position errors weigh too much, so the longest side must reach 10
        // pixels or 2 % of the diagonal.
        if (t.Longest < smallest) continue;
        shortestPx = std::min(shortestPx, t.Longest);
        longestPx = std::max(longestPx, t.Longest);
        shapes[std::size_t(int(t.Bc / tolerance)) * cells + int(t.Ab / tolerance)].push_back(t);
      }
  if (longestPx == 0.0) {
    out.Reason = "the detected stars form no triangle large enough to compare";
    return out;
  }
  // The reference stars for triangles: about as many per field as detected ones.
  std::vector<int> chosen;
  if (q_.Anchor) chosen.push_back(-1);
  const double searchRadius = q_.NearRadius + fieldRadius_;
  // The geometric mean of the scale limits, the middle of the range in terms of ratio.
  const double meanScale = std::sqrt(q_.ScaleLow * q_.ScaleHigh) / ArcsecondsPerRadian;
  const double fieldArea = double(q_.Width) * q_.Height * meanScale * meanScale;
  const double searchArea = std::numbers::pi * searchRadius * searchRadius;
  // 10 detected stars and a search area of four fields ask for 2.5 * 10 * 4 = 100 references; the
  // cap of 1500 bounds the triangle loops below.
  const double wanted = std::clamp(2.5 * triangleStars * std::max(1.0, searchArea / fieldArea), 10.0, 1500.0);
  for (std::size_t r = 0; r < refs_.size() && chosen.size() < std::size_t(wanted); ++r) {
    if (usable_[r] && std::abs(std_[r]) < searchRadius) chosen.push_back(int(r));
  }
  // The longest side a sky triangle can have and still match one of the picture's; with
  // shortestSky it lets the loops skip hopeless triples early.
  const double longestSky = longestPx * q_.ScaleHigh * (1 + ScaleSlack) / ArcsecondsPerRadian;
  const double shortestSky = shortestPx * q_.ScaleLow * (1 - ScaleSlack) / ArcsecondsPerRadian;
  const int m = int(chosen.size());
  auto at = [&](int i) { return chosen[i] < 0 ? Complex(0, 0) : std_[chosen[i]]; };

  Candidate candidate;
  // Verifies one way of laying the sky's vertices on the picture's. True means stop, because a
  // solution was found or the cap was reached; false means go on.
  auto tryPairing = [&](const Triangle& sky, const Triangle& picture, const std::array<int, 3>& order) {
    if (out.Solved || candidates_ >= candidateCap) return true;
    candidate.Detected.clear();
    candidate.Reference.clear();
    for (int v = 0; v < 3; ++v) {
      const int d = picture.Vertex[v], r = sky.Vertex[order[v]];
      // The anchor is known in both, so it may be paired just with itself.
      if ((d < 0) != (r < 0)) return false;
      candidate.Detected.push_back(d);
      candidate.Reference.push_back(r);
    }
    // Exchanging two vertices reverses the turn, so the sky's sense must be flipped before it
    // tells whether the picture is mirrored.
    const bool swapped = order[0] != 0 || order[1] != 1;  // one transposition of the sky's vertices
    const bool skyPositive = swapped ? !sky.Positive : sky.Positive;
    candidate.Mirrored = skyPositive != picture.Positive;
    return Verify(candidate, out);
  };

  // The faintest member runs in the outer loop, so all triangles among the brightest references
  // are tried before a fainter one joins.
  for (int j = 2; j < m; ++j) {
    for (int i = 0; i < j; ++i) {
      const double dij = std::abs(at(i) - at(j));
      if (dij > longestSky) continue;
      for (int k = i + 1; k < j; ++k) {
        const double dik = std::abs(at(i) - at(k)), djk = std::abs(at(j) - at(k));
        const double longest = std::max({dij, dik, djk});
        if (longest > longestSky || longest < shortestSky) continue;
        Triangle sky;
        if (!MakeTriangle({at(i), at(j), at(k)}, {chosen[i], chosen[j], chosen[k]}, sky)) continue;
        const int bc = int(sky.Bc / tolerance), ab = int(sky.Ab / tolerance);
        // A cell is one tolerance wide, so shapes within the tolerance lie in the same or a
        // neighbouring cell; the exact test follows inside.
        for (int gb = std::max(0, bc - 1); gb <= std::min(cells - 1, bc + 1); ++gb)
          for (int ga = std::max(0, ab - 1); ga <= std::min(cells - 1, ab + 1); ++ga)
            for (const Triangle& picture : shapes[std::size_t(gb) * cells + ga]) {
              if (std::abs(picture.Ab - sky.Ab) > tolerance || std::abs(picture.Bc - sky.Bc) > tolerance) continue;
              const double scale = sky.Longest * ArcsecondsPerRadian / picture.Longest;
              if (scale < q_.ScaleLow * (1 - ScaleSlack) || scale > q_.ScaleHigh * (1 + ScaleSlack)) continue;
              if (tryPairing(sky, picture, {0, 1, 2})) break;
              // When two sides are nearly equal, measuring errors can swap their order, so the
              // exchanged vertices are tried too: here the two shorter sides, below the two
              // longer.
              if (sky.Bc - sky.Ab < 2 * tolerance && tryPairing(sky, picture, {1, 0, 2})) break;
              if (1.0 - sky.Bc < 2 * tolerance && tryPairing(sky, picture, {0, 2, 1})) break;
              if (candidates_ >= candidateCap) break;
            }
        // The breaks above leave just the innermost loop; this test ends the whole search.
        if (out.Solved || candidates_ >= candidateCap) {
          out.Candidates = candidates_;
          if (!out.Solved) out.Reason = "no placing of the stars was confirmed after " +
                                        std::to_string(candidates_) + " candidates";
          return out;
        }
      }
    }
  }
  out.Candidates = candidates_;
  out.Reason = "no placing of the " + std::to_string(stars_.size()) + " detected stars among the " +
               std::to_string(refs_.size()) + " catalogue stars of the area was confirmed (" +
               std::to_string(candidates_) + " candidates tried)";
  return out;
}

}  // namespace

// Stars are chosen by their catalogue places and then moved to the picture's epoch. The
// brightest-first order of StarsNear is kept, which the solver depends on.
std::vector<ReferenceStar> ReferenceStarsNear(const Catalogue& catalogue, double ra, double dec,
                                              double radius, double magnitudeLimit, double julianYear) {
  std::vector<ReferenceStar> refs;
  for (int i : StarsNear(catalogue, ra, dec, radius, magnitudeLimit)) {
    const CatalogueStar& s = catalogue.Stars[i];
    ReferenceStar r;
    PlaceAtEpoch(s, julianYear, r.Ra, r.Dec);
    r.Magnitude = s.Magnitude;
    r.Name = s.Name;
    refs.push_back(std::move(r));
  }
  return refs;
}

Identification Identify(const std::vector<DetectedStar>& stars, const std::vector<ReferenceStar>& references,
                        const IdentificationRequest& request) {
  Identification out;
  if (request.Width <= 0 || request.Height <= 0 || !(request.ScaleLow > 0.0) ||
      !(request.ScaleHigh >= request.ScaleLow) || !(request.NearRadius >= 0.0)) {
    out.Reason = "the frame, the scale range or the search radius is not valid";
    return out;
  }
  if (references.size() < std::size_t(LeastMatchedStars)) {
    out.Reason = "the catalogue holds only " + std::to_string(references.size()) +
                 " stars in the area searched";
    return out;
  }
  // First the brightest few (quick when the list is clean), then more of them (when
  // false detections or missing stars spoil the brightest).
  const int passes[4][2] = {{10, 4}, {16, 4}, {24, 4}, {32, 4}};
  int tried = 0;
  for (const auto& pass : passes) {
    // A new solver per pass, so that its count of candidates starts at zero.
    Solver solver(stars, references, request);
    out = solver.Run(pass[0], request.MaximumCandidates / pass[1]);
    tried += out.Candidates;
    out.Candidates = tried;
    // Once a pass has used all detected stars, a larger one would repeat the same triangles.
    if (out.Solved || int(stars.size()) <= pass[0]) break;
  }
  // Recognises Run's two messages for a failed search by this word and replaces them with one
  // giving the total; other reasons pass unchanged. Rewording those messages means changing this
  // test as well.
  if (!out.Solved && out.Reason.find("confirmed") != std::string::npos) {
    out.Reason = "no placing of the " + std::to_string(stars.size()) + " detected stars among the " +
                 std::to_string(references.size()) + " catalogue stars of the area was confirmed (" +
                 std::to_string(tried) + " candidates tried)";
  }
  return out;
}

}  // namespace solve
