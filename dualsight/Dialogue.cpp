#include "dualsight/Dialogue.hpp"

#include "astro/AstrRout.hpp"
#include "dualsight/Methods.hpp"
#include "terminal/ModulDos.hpp"

const char* const EarlierProjectTitle = "Lunar Distance by Parallax";

namespace {

const std::string Rule52(52, '=');
const std::string AgainPrompt = "                           once more (y/n) ? ";
const std::string PixelPrompt = "                     ";

// An angle is asked until it parses; a failed angle gets no beep.
void AskAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value) {
  bool ok = false;
  do {
    ReadAngle(terminal, prompt, text, value, ok);
  } while (!ok);
}

void AskPixel(Terminal& terminal, const std::string& heading, PixelTexts& text,
              PixelPosition& pixel) {
  terminal.WriteLine(heading);
  ReadInteger(terminal, PixelPrompt + "x = ", text.X, pixel.X);
  ReadInteger(terminal, PixelPrompt + "y = ", text.Y, pixel.Y);
}

void AskObserver(Terminal& terminal, ParallaxInput& input, int k) {
  ObserverInput& o = input.Observers[k];
  terminal.WriteLine(" Observer " + std::to_string(k + 1) + ":");
  terminal.WriteLine(" ===========");
  terminal.ReadText(" Observer's name: ", o.ObserverName);
  terminal.ReadText("Name of location = ", o.LocationName);
  terminal.WriteLine("geographical position:");
  AskAngle(terminal, " latitude = ", o.LatitudeText, o.Latitude);
  AskAngle(terminal,
           k == 0 ? " longitude (east of Greenwich: >0) =  " : " longitude (east of Greenwich: >0) = ",
           o.LongitudeText, o.Longitude);
  terminal.WriteLine("");
  if (input.Method == 1 || input.Method == 4) {
    terminal.WriteLine("measured pixel positions");
    terminal.WriteLine("========================");
    AskPixel(terminal, " reference object 1:", o.PixelText[Reference1], o.Pixel[Reference1]);
    AskPixel(terminal, " reference object 2:", o.PixelText[Reference2], o.Pixel[Reference2]);
    AskPixel(terminal, " moon:", o.PixelText[Moon], o.Pixel[Moon]);
  } else {
    terminal.WriteLine(" measured topocentric coordinates of the moon:");
    terminal.WriteLine(" =============================================");
    AskAngle(terminal, " longitude = ", o.MoonAlphaText, o.MoonAlpha);
    AskAngle(terminal, "  latitude = ", o.MoonDeltaText, o.MoonDelta);
  }
  if (k == 0) terminal.WriteLine("");
}

}  // namespace

void WriteIntroduction(Terminal& terminal) {
  const std::string lines[] = {
      "This program calculates the moon's geocentric distance from",
      "two simultaneously measured topocentric positions of the moon.",
      "",
      "The calculation can be done by one of the following four methods:",
      "Method 1: The parallactic displacement of the moon is calculated from the",
      "          pixel coordinates of two reference objects and of the moon in the ",
      "          pictures taken by the different observers. Additinally, the angular",
      "          distance between the reference objects and the equatorial coordinates",
      "          of one of them must be known.",
      "Method 2: The respective topocentric positions of the moon must be determined ",
      "          from the pictures in advance. Additionally, only the angular ",
      "          distance between the reference objects must be known.",
      "Method 3: The exact procedure. It takes use of the same input parameters as",
      std::string("          method 2. As in the VSK project \"") + EarlierProjectTitle + "\",",
      "          the distance to then moon is determined by calculating the ",
      "          intersection of the both lines of view.",
      "Method 4: Method 3 is completed by the calculation of the moon'positions",
      "          using the known positions of the reference objects and the pixel",
      "          coordinates of the three objects in the pictures of the different",
      "          observers.",
      "",
      "In Methods 1 and 2, the projected distance between the observers is calculated",
      "only approximetely.",
      "",
  };
  for (const std::string& line : lines) terminal.WriteLine(line);
}

void AskObservations(Terminal& terminal, ParallaxInput& input) {
  WriteIntroduction(terminal);
  terminal.ReadChar(std::string("Which method should be used (1,2,3,4) ? (") + input.MethodChar +
                        ") ",
                    input.MethodChar);
  if (input.MethodChar >= '1' && input.MethodChar <= '4') input.Method = input.MethodChar - '0';
  terminal.WriteLine("");

  if (input.Method == 1) {
    terminal.WriteLine("equatorial position of one of the reference objects:");
    terminal.WriteLine(Rule52);
    AskAngle(terminal, "     right ascension = ", input.Ref1AlphaText, input.Ref1Alpha);
    AskAngle(terminal, "         declination = ", input.Ref1DeltaText, input.Ref1Delta);
    double degrees = 0.0;
    ReadReal(terminal, "Angular distance between the reference objects in degrees",
             input.RefDistanceText, degrees);
    input.RefDistance = degrees * RadiansPerDegree;
  } else {
    terminal.WriteLine("equatorial position of reference object 1:");
    terminal.WriteLine(Rule52);
    AskAngle(terminal, "     right ascension = ", input.Ref1AlphaText, input.Ref1Alpha);
    AskAngle(terminal, "         declination = ", input.Ref1DeltaText, input.Ref1Delta);
    terminal.WriteLine("equatorial position of reference object 2:");
    terminal.WriteLine(Rule52);
    AskAngle(terminal, "     right ascension = ", input.Ref2AlphaText, input.Ref2Alpha);
    AskAngle(terminal, "         declination = ", input.Ref2DeltaText, input.Ref2Delta);
  }

  terminal.WriteLine(" Date:");
  ReadInteger(terminal, "   Day: ", input.DayText, input.Date.Day);
  ReadInteger(terminal, " Month: ", input.MonthText, input.Date.Month);
  ReadInteger(terminal, "  Year: ", input.YearText, input.Date.Year);
  double clock = 0.0;
  ReadReal(terminal, " observation time (h.min UT) = ", input.TimeText, clock);
  input.UTHours = HhMmToHours(clock);
  terminal.WriteLine("");

  AskObserver(terminal, input, 0);
  AskObserver(terminal, input, 1);
}

int RunSession(Terminal& terminal, ReportFiles& files, std::ostream& errors) {
  ParallaxInput input;
  ParallaxResult result;
  try {
    do {
      AskObservations(terminal, input);
      const MethodOutcome outcome = RunMethod(input, result);
      if (!outcome.Ok) {
        terminal.WriteLine(outcome.Message);
        terminal.WriteLine("No report is written for this calculation.");
        terminal.WriteLine("");
      } else if (input.Method == 1) {
        WritePixelReport(input, result, files, terminal);
      } else {
        WritePositionReport(input, result, files, terminal);
      }
      terminal.ReadChar(AgainPrompt, input.AgainChar);
    } while (input.AgainChar != 'n');
  } catch (const TerminalClosed& closed) {
    errors << "dualsight: " << closed.what() << '\n';
    return 1;
  }
  return 0;
}
