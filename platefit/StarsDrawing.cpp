/*
 * Turns a star solution into screen marks and into the texts of the hint line. A drawing call
 * first picks one magnification from the rms residual and the picture's scale, then computes the
 * marks as plain values, and only then draws them, names before symbols. The hint text works the
 * magnification out again with the same function, so the number it states matches the drawing as
 * long as both get the same picture scale. A failed solution is first reduced to a problem value,
 * which then selects its message.
 */
#include "platefit/StarsDrawing.hpp"

#include <algorithm>
#include <cmath>

#include "astro/NumberText.hpp"
#include "platefit/FittingScreen.hpp"
#include "platefit/Texts.hpp"
#include "solve/Identification.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

namespace {

// Screen pixels the rms residual is drawn as, about.
constexpr double ResidualScreenLength = 20.0;
// Both the cap on the factor and the answer when there is no usable rms to divide by.
constexpr int LargestMagnification = 100000;

// A full-size pixel coordinate on the screen: displayed pixels by the scale, then the offset.
std::int32_t OnScreen(double fullSize, std::int32_t scale, std::int32_t offset) {
  // At scale 4 and offset 10, pixel 1002 gives 250.5, rounded to 251, and lands on 261. The clamp
  // works on the double, before the cast, because a strongly magnified residual can exceed what an
  // int32 holds.
  const double shown = std::round(fullSize / scale) + offset;
  return static_cast<std::int32_t>(std::clamp<double>(shown, -OffScreen, OffScreen));
}

}  // namespace

StarsProblem ProblemOf(const StarSolution& stars) {
  if (stars.Solved) return StarsProblem::None;
  // Only the count decides, not Reason: a plate fit that failed after a successful identification
  // is Unmatched too.
  return stars.Detected < solve::LeastMatchedStars ? StarsProblem::TooFewStars : StarsProblem::Unmatched;
}

int ResidualMagnification(const solve::PlateSolution& solution, std::int32_t pictureScale) {
  const double rms = solution.RmsPixels;
  // Written as a negation so that a NaN rms is caught as well as zero.
  if (!(rms > 0.0) || !std::isfinite(rms)) return LargestMagnification;
  // The rms is in full-size pixels, so the screen length is scaled up to match. With an rms of 0.3
  // at scale 4, wanted is 20 * 4 / 0.3 = 267 and the loop settles on 200, drawn 15 screen pixels
  // long.
  const double wanted = ResidualScreenLength * std::max<std::int32_t>(pictureScale, 1) / rms;
  int best = 1;
  for (int decade = 1; decade <= LargestMagnification; decade *= 10) {
    for (int step : {1, 2, 5}) {
      const int factor = step * decade;
      // Factors come in rising order, so the last one accepted is the largest not above wanted;
      // below 1 the initial 1 stands.
      if (factor <= wanted && factor <= LargestMagnification) best = factor;
    }
  }
  return best;
}

std::vector<StarMark> StarMarks(const Picture& pic, const solve::PlateSolution& solution, int magnification) {
  std::vector<StarMark> marks;
  const std::int32_t s = std::max<std::int32_t>(pic.Scale, 1);
  for (const solve::FittedStar& star : solution.Stars) {
    StarMark mark;
    mark.X = OnScreen(star.X, s, pic.OffsetX);
    mark.Y = OnScreen(star.Y, s, pic.OffsetY);
    // Magnified in full-size pixels before the scaling, so that rounding to the screen does not
    // swallow small residuals.
    mark.EndX = OnScreen(star.X + magnification * star.ResidualX, s, pic.OffsetX);
    mark.EndY = OnScreen(star.Y + magnification * star.ResidualY, s, pic.OffsetY);
    mark.Rejected = star.Rejected;
    mark.Name = DosToWin(star.Name);
    marks.push_back(std::move(mark));
  }
  return marks;
}

void DrawStarMarks(const Picture& pic, const StarSolution& stars) {
  const int magnification = ResidualMagnification(stars.Observed, pic.Scale);
  const std::int32_t r = StarMarkRadius;
  const std::vector<StarMark> marks = StarMarks(pic, stars.Observed, magnification);
  // The names first, right of their marks with the text's middle on the star's row, so
  // that their boxes cover no mark or residual.
  SetTextAlign(0, 0);
  for (const StarMark& mark : marks)
    DrawTextAt(mark.X + r + 3, mark.Y + Screen.CharHeight / 2, mark.Name, mark.Rejected ? LightRed : Yellow);
  for (const StarMark& mark : marks) {
    if (mark.Rejected) {
      DrawLine(mark.X - r, mark.Y - r, mark.X + r, mark.Y + r, LightRed);
      DrawLine(mark.X - r, mark.Y + r, mark.X + r, mark.Y - r, LightRed);
    } else {
      SetPenColor(Yellow);
      DrawArc(mark.X, mark.Y, r, 0, 360);
    }
    // A residual that rounds to the star's own screen pixel gets no line.
    if (mark.EndX != mark.X || mark.EndY != mark.Y) DrawLine(mark.X, mark.Y, mark.EndX, mark.EndY, White);
  }
  SetPenColor(LightRed);
}

std::string StarsHintText(const StarSolution& stars, std::int32_t pictureScale, Language language) {
  const auto text = [language](TextName name) -> const std::string& { return TxtIn(name, language); };
  const solve::PlateSolution& p = stars.Observed;
  return text(TxtStarsHead) + std::to_string(p.Used) + text(TxtStarsOf) +
                std::to_string(stars.Detected) + text(TxtStarsRms) + FixedField(p.RmsArcsec, 0, 2) +
                text(TxtStarsOrder) + std::to_string(p.SipOrder) + text(TxtStarsMagnified) +
                std::to_string(ResidualMagnification(p, pictureScale));
}

std::string StarsProblemText(StarsProblem problem, const StarSolution& stars, const std::string& file,
                             Language language) {
  const auto text = [language](TextName name) -> const std::string& { return TxtIn(name, language); };
  switch (problem) {
    case StarsProblem::None:
      break;
    case StarsProblem::NoCatalogue:
      return text(TxtStarsNoCatalogue) + solve::CataloguePackage;
    case StarsProblem::CatalogueUnreadable:
      return text(TxtStarsUnreadable) + DosToWin(file);
    case StarsProblem::PictureUnreadable:
      return text(TxtStarsNoPicture);
    case StarsProblem::NoMoon:
      return text(TxtStarsNoMoon);
    case StarsProblem::TooFewStars:
      return text(TxtStarsTooFewHead) + std::to_string(stars.Detected) + text(TxtStarsTooFewTail);
    case StarsProblem::Unmatched:
      return text(TxtStarsUnmatchedHead) + std::to_string(stars.Detected) + text(TxtStarsUnmatchedTail);
  }
  return std::string();
}
