#include "platefit/EvaluationDrawing.hpp"

#include <vector>

#include "astro/Constants.hpp"
#include "astro/NumberText.hpp"
#include "platefit/FittingScreen.hpp"
#include "platefit/Texts.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

namespace {

std::int32_t ColourIndex(LineColour colour) {
  switch (colour) {
    case LineColour::LightRed:
      return LightRed;
    case LineColour::Yellow:
      return Yellow;
    case LineColour::White:
      break;
  }
  return White;
}

void DrawAngleArc(const Picture& pic, const Circle& at, const ArcDegrees& arc) {
  DrawEllipseArc(ScreenPosition(at.x, pic.OffsetX), ScreenPosition(at.y, pic.OffsetY),
                 AngleArcRadius, AngleArcRadius, arc.Start, arc.End, AngleArcStepDegrees, 0,
                 LightRed);
}

// The result block on a dark box of its own: each line on a box of the full row height
// and a little wider than its text, so that the rows join and no line of the triangle, no
// arc and no circle runs through or between its numbers. Right of a short line the
// picture stays visible.
// A line above rows drawn before it (the flat block's label) gets a box of its own row only,
// so that it does not cover the top of the row below.
void DrawResultBlock(const std::vector<ResultLine>& lines, int rowAboveDrawnRows = -1) {
  const std::int32_t h = Screen.CharHeight, margin = Screen.CharWidth / 2;
  SetFill(255, Black, Black);
  for (const ResultLine& line : lines) {
    const auto width = static_cast<std::int32_t>(line.Text.size()) * Screen.CharWidth + margin;
    FillBar(0, (line.Row - 1) * h, width, line.Row == rowAboveDrawnRows ? h : h + 3);
  }
  SetTextAlign(0, 0);
  for (const ResultLine& line : lines) {
    DrawTextAt(0, line.Row * h, line.Text, ColourIndex(line.Colour));
  }
}

}  // namespace

void DrawEvaluation(const Measurement& m, const EvaluationState& e) {
  DrawMeasurementMarks(m);
  // With one centre for both references there are no directions to show.
  if (e.Outcome != EvaluationOutcome::SameCentres) {
    DrawAngleArc(m.Pic, m.At(Target::Ref1), e.Arc1);
    DrawAngleArc(m.Pic, m.At(Target::Ref2), e.Arc2);
  }
  DrawResultBlock(ResultLines(e, m.Refs[0].Name, m.Refs[1].Name, m.Lang, m.ResultFileName));
}

std::vector<ResultLine> PlateEvaluationLines(const Measurement& m, const PlateEvaluation& p,
                                             const MoonPlaceSigma& sigma, bool wcsWritten) {
  std::vector<ResultLine> lines = PlateScreenLines(m, p, PlateEvaluationRow);
  if (!p.MoonFound || lines.empty()) return lines;
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  int row = lines.back().Row + 1;
  if (sigma.Known) {
    lines.push_back({row++, LineColour::LightRed,
                     text(TxtPlaneMeasured) + FixedField(sigma.Total() * ArcsecondsPerRadian, 5, 2) +
                         text(TxtPlaneSigmaTail)});
  }
  // Longer when not written, so that its box covers the line drawn before the writing.
  lines.push_back({row, wcsWritten ? LineColour::Yellow : LineColour::LightRed,
                   text(TxtPlaneWcsHead) + m.ResultFileName + text(TxtPlaneWcsTail) +
                       (wcsWritten ? std::string() : text(TxtPlaneWcsUnwritten))});
  lines.push_back({FlatLabelRow, LineColour::Yellow, text(TxtFlatLabel)});
  return lines;
}

void DrawPlateEvaluation(const Measurement& m, const PlateEvaluation& p, const MoonPlaceSigma& sigma,
                         bool wcsWritten) {
  DrawResultBlock(PlateEvaluationLines(m, p, sigma, wcsWritten), FlatLabelRow);
}

void DrawResultsNotWritten(const Measurement& m, const EvaluationState& e) {
  if (e.Outcome != EvaluationOutcome::Solved) return;
  ResultLine line = ResultLines(e, m.Refs[0].Name, m.Refs[1].Name, m.Lang, m.ResultFileName).back();
  // The box covers the saved line too, whichever of the two is longer.
  const auto width = static_cast<std::int32_t>(line.Text.size()) * Screen.CharWidth + Screen.CharWidth / 2;
  SetFill(255, Black, Black);
  FillBar(0, (line.Row - 1) * Screen.CharHeight, width, Screen.CharHeight + 3);
  line.Text = TxtIn(TxtResultsNotWritten, m.Lang);
  line.Colour = LineColour::LightRed;
  DrawResultBlock({line});
}
