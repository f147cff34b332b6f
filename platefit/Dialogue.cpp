#include "platefit/Dialogue.hpp"

#include <filesystem>
#include <system_error>

#include "astro/Spherical.hpp"
#include "platefit/Program.hpp"
#include "platefit/Texts.hpp"
#include "terminal/Prompts.hpp"
#include "terminal/SafeFile.hpp"
#include "window/InputDialog.hpp"
#include "window/MainWindow.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"
#include "window/WindowPrompts.hpp"

std::string ExecutablePath(const std::string& startPath) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return std::filesystem::absolute(startPath, error).string();
}

namespace {

// The questions' terminal: the input dialog, the bell drawn at the text cursor as on the
// window terminal, and a refusal's line in the message box, where it is read before the
// question comes again.
class QuestionTerminal : public Terminal {
 public:
  void WriteText(const std::string& text) override { WindowTerm().WriteText(text); }
  void WriteLine(const std::string& text) override { ShowErrorMessage(text); }
  void ReadText(const std::string& prompt, std::string& value) override {
    WindowTerm().ReadText(prompt, value);
  }
};

// For one-character choices: an emptied field keeps the offered character, as ReadChar
// always did.
class ChoiceTerminal : public QuestionTerminal {
 public:
  void ReadText(const std::string& prompt, std::string& value) override {
    std::string answer = value;
    QuestionTerminal::ReadText(prompt, answer);
    if (!answer.empty()) value = answer;
  }
};

// The picture question: the input dialog with its "…" button, whose file dialog shows
// the pictures the program reads.
class PictureTerminal : public QuestionTerminal {
 public:
  explicit PictureTerminal(Language language)
      : filters_{{TxtIn(TxtPictureFiles, language),
                  {"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.tif", "*.tiff", "*.fits", "*.fit",
                   "*.fts", "*.dng", "*.cr2", "*.cr3", "*.nef", "*.arw", "*.orf", "*.raf"}}} {}
  void ReadText(const std::string& prompt, std::string& value) override {
    ReadFileName(prompt, value, filters_);
  }

 private:
  std::vector<FileNameFilter> filters_;
};

Terminal& Questions() {
  static QuestionTerminal terminal;
  return terminal;
}

Terminal& Choices() {
  static ChoiceTerminal terminal;
  return terminal;
}

AngleRule AngleWithin(double lowDegrees, double highDegrees, TextName range, Language language) {
  return AngleRule{TxtIn(TxtAngleForms, language),
                   DegreesWithin(lowDegrees, highDegrees, TxtIn(range, language))};
}

IntegerRule IntegerFrom(std::int32_t low, std::int32_t high, TextName range, Language language) {
  return IntegerRule{TxtIn(range, language), IntegerWithin(low, high, TxtIn(range, language))};
}

// Why a date of valid day, month and year is not a day of the calendar; empty when it is.
std::string DateRefusal(const CalendarDate& date, Language language) {
  if (DateExists(date)) return {};
  const auto text = [language](TextName name) -> const std::string& { return TxtIn(name, language); };
  if (date.Year == 1582 && date.Month == 10) return text(TxtDateReform);
  return text(TxtDateMonth) + std::to_string(date.Month) + text(TxtDateOfYear) +
         std::to_string(date.Year) + text(TxtDateHas) +
         std::to_string(DaysInMonth(date.Month, date.Year)) + text(TxtDateDays);
}

// Why the named file cannot be the picture; empty when its headers read.
std::string PictureRefusal(const std::string& name, Language language) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(WinToDos(name), error);
  const std::string head = "\"" + name + "\": ";
  // A name that leads nowhere is told as missing; any other failure (a loop of symbolic
  // links, a folder that may not be searched) as the system tells it.
  if (error && error != std::errc::no_such_file_or_directory &&
      error != std::errc::not_a_directory) {
    return head + TxtIn(TxtPictureUnreached, language) +
           ReasonIn(language, DosToWin(SystemReason(error.value()))) + ".";
  }
  if (name.empty() || !std::filesystem::exists(status)) return head + TxtIn(TxtPictureMissing, language);
  if (std::filesystem::is_directory(status)) return head + TxtIn(TxtPictureFolder, language);
  if (!std::filesystem::is_regular_file(status)) return head + TxtIn(TxtPictureSpecial, language);
  // PNG, TIFF, FITS and camera raw are known by their content; their pixels are read
  // when the picture is shown.
  if (IsFormatPictureFile(name)) return {};
  const std::string problem = PictureHeaderProblem(name, IsJpegName(name));
  if (problem.empty()) return {};
  return head + TxtIn(TxtPictureUnreadable, language) + ReasonIn(language, problem);
}

// The size question is asked for a JPEG by its name, and for the formats shown reduced
// by their content; a BMP is shown as it is.
bool PictureTakesSize(const Picture& pic) { return pic.IsJpeg || IsFormatPictureFile(pic.Name); }

}  // namespace

Language AskLanguage() {
  char ch = 'g';
  ReadChoice(Choices(), TxtIn(TxtLanguagePrompt, Language::English), ch, "eEgG",
             TxtIn(TxtLanguageRefusal, Language::English));
  return (ch == 'G' || ch == 'g') ? Language::German : Language::English;
}

bool AskHintLine(Language language) {
  char ch = language == Language::German ? 'j' : 'y';
  ReadChoice(Choices(), TxtIn(TxtHintLinePrompt, language), ch, "jJyYnN",
             TxtIn(TxtYesNoRefusal, language));
  return !(ch == 'N' || ch == 'n');
}

void AskObserver(Measurement& m) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  // Both names go into the results file's name, in UTF-8.
  const TextRule nameRule{[tooLong = text(TxtNameLength)](const std::string& name) {
    return WinToDos(name).size() <= LongestName ? std::string() : tooLong;
  }};
  ReadText(Questions(), text(TxtObserverPrompt), m.ObserverName, nameRule);
  ReadText(Questions(), text(TxtLocationPrompt), m.LocationName, nameRule);
  ReadAngle(Questions(), text(TxtLatitudePrompt), m.LatitudeText, m.ObserverPolar.Latitude,
            AngleWithin(-90.0, 90.0, TxtLatitudeRange, m.Lang));
  ReadAngle(Questions(), text(TxtLongitudePrompt), m.LongitudeText, m.ObserverPolar.Longitude,
            AngleWithin(-180.0, 360.0, TxtLongitudeRange, m.Lang));
  m.ObserverPolar.Radius = 1.0;
}

// Day, month and year, each in its range, until they name a day of the calendar; a date
// that is not one rings, says why and asks all three again, the day offering the month's
// last day, which makes the date exist: Enter at all three goes on.
void AskDateAndTime(Measurement& m) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  for (;;) {
    ReadInteger(Questions(), text(TxtDayPrompt), m.DayText, m.ObsDate.Day,
                IntegerFrom(1, 31, TxtDayRange, m.Lang));
    m.DayText = PadDayOrMonth(m.DayText);
    ReadInteger(Questions(), text(TxtMonthPrompt), m.MonthText, m.ObsDate.Month,
                IntegerFrom(1, 12, TxtMonthRange, m.Lang));
    m.MonthText = PadDayOrMonth(m.MonthText);
    ReadInteger(Questions(), text(TxtYearPrompt), m.YearText, m.ObsDate.Year,
                IntegerFrom(FirstCalendarYear, LastCalendarYear, TxtYearRange, m.Lang));
    const std::string refusal = DateRefusal(m.ObsDate, m.Lang);
    if (refusal.empty()) break;
    Questions().WriteText(std::string(1, Bell));
    Questions().WriteLine(refusal);
    m.DayText = PadDayOrMonth(std::to_string(DaysInMonth(m.ObsDate.Month, m.ObsDate.Year)));
  }
  const std::string& timeRange = text(TxtTimeRange);
  ReadReal(Questions(), text(TxtTimePrompt), m.TimeText, m.TimeUT,
           RealRule{timeRange, [timeRange](double t) {
                      return IsClockValue(t) ? std::string() : timeRange;
                    }});
}

void AskReference(Measurement& m, std::size_t n) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  Reference& ref = m.Refs[n];
  ReadChoice(Choices(), text(n == 0 ? TxtRef1KindPrompt : TxtRef2KindPrompt), ref.Kind, "pPsS",
             text(TxtKindRefusal));
  ref.IsPlanet = ref.Kind == 'P' || ref.Kind == 'p';
  if (ref.IsPlanet) {
    const std::string& unknown = text(TxtPlanetUnknown);
    ReadText(Questions(), text(TxtPlanetNamePrompt), ref.Name,
             TextRule{[unknown](const std::string& name) {
               return BodyByName(name) ? std::string() : unknown;
             }});
    ref.Position = PlanetPosition(ref.Name, m.ObsDate, m.ObserverPolar, m.TimeUT);
    return;
  }
  ReadText(text(TxtStarNamePrompt), ref.Name);
  if (const StarEntry* star = FindStar(BuiltInStars(), ref.Name)) {
    ref.Position = star->Position;
    return;
  }
  ReadAngle(Questions(), text(TxtRaPrompt) + ref.Name, ref.RaText, ref.Position.Longitude,
            AngleWithin(0.0, 360.0, TxtRaRange, m.Lang));
  ReadAngle(Questions(), text(TxtDecPrompt) + ref.Name, ref.DecText, ref.Position.Latitude,
            AngleWithin(-90.0, 90.0, TxtDecRange, m.Lang));
  ref.Position.Radius = 1.0;
}

void UpdatePlanetReferences(Measurement& m) {
  for (Reference& ref : m.Refs) {
    if (ref.IsPlanet) ref.Position = PlanetPosition(ref.Name, m.ObsDate, m.ObserverPolar, m.TimeUT);
  }
}

void AskPicture(Measurement& m) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  Picture& pic = m.Pic;
  const Language language = m.Lang;
  PictureTerminal files(language);
  ReadText(files, text(TxtPicturePrompt), pic.Name,
           TextRule{[language](const std::string& name) { return PictureRefusal(name, language); }});
  pic.Path = pic.Name;
  pic.IsJpeg = IsJpegName(pic.Name);
  if (PictureTakesSize(pic)) {
    const std::string& sizeRange = text(TxtSizeRange);
    ReadInteger(Questions(), text(TxtSizePrompt), pic.ScaleText, pic.Scale,
                IntegerRule{sizeRange, [sizeRange](std::int32_t scale) {
                              return IsPictureScale(scale) ? std::string() : sizeRange;
                            }});
  } else {
    pic.Scale = 1;
  }
  const IntegerRule pixelRule{text(TxtPixelUnreadable), {}};
  ReadInteger(Questions(), text(TxtOffsetXPrompt), pic.OffsetXText, pic.OffsetX, pixelRule);
  pic.OffsetX /= pic.Scale;
  ReadInteger(Questions(), text(TxtOffsetYPrompt), pic.OffsetYText, pic.OffsetY, pixelRule);
  pic.OffsetY /= pic.Scale;
}
