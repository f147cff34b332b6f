#include "platefit/Evaluation.hpp"
#include "platefit/Fitting.hpp"
#include "platefit/Program.hpp"
#include "window/Kern2Graf.hpp"
#include "window/KernGraf.hpp"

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

void DrawAngleArc(const Circle& at, const ArcDegrees& arc) {
  DrawEllipseArc(ScreenPosition(at.x, Program.PictureOffsetX),
                 ScreenPosition(at.y, Program.PictureOffsetY), 100, 100, arc.Start, arc.End, 5,
                 0, LightRed);
}

}  // namespace

bool Evaluate() {
  const auto& c = Program.Circles;
  Evaluation = ComputeEvaluation(c[1], c[2], c[3], Program.PictureScale, Program.RefPos1,
                                 Program.RefPos2, Fitting.RefDistance);
  // With one centre for both references there are no directions to show.
  if (Evaluation.Outcome != EvaluationOutcome::SameCentres) {
    DrawAngleArc(c[1], Evaluation.Arc1);
    DrawAngleArc(c[2], Evaluation.Arc2);
  }
  SetTextAlign(0, 0);
  for (const ResultLine& line : ResultLines(Evaluation, Program.RefName1, Program.RefName2,
                                            Program.Language, Program.ResultFileName)) {
    DrawTextAt(0, line.Row * Graf.CharHeight, line.Text, ColourIndex(line.Colour));
  }
  return Evaluation.Outcome == EvaluationOutcome::Solved;
}
