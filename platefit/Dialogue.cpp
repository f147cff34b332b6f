#include "platefit/Dialogue.hpp"

#include <filesystem>
#include <system_error>

#include "platefit/Program.hpp"
#include "platefit/Texts.hpp"
#include "window/Eingabe.hpp"
#include "window/KernGraf.hpp"
#include "window/ModulGraf.hpp"

std::string ExecutablePath(const std::string& startPath) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return std::filesystem::absolute(startPath, error).string();
}

Language AskLanguage() {
  char ch = 'g';
  ReadChar(TxtIn(TxtLanguagePrompt, Language::English), ch);
  return (ch == 'G' || ch == 'g') ? Language::German : Language::English;
}

bool AskHintLine(Language language) {
  char ch = 'j';
  ReadChar(TxtIn(TxtHintLinePrompt, language), ch);
  return !(ch == 'N' || ch == 'n');
}

void AskObserver(Measurement& m) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  ReadText(text(TxtObserverPrompt), m.ObserverName);
  ReadText(text(TxtLocationPrompt), m.LocationName);
  bool ok = false;
  do {
    ReadAngle(text(TxtLatitudePrompt), m.LatitudeText, m.ObserverPolar.Latitude, ok);
  } while (!ok);
  do {
    ReadAngle(text(TxtLongitudePrompt), m.LongitudeText, m.ObserverPolar.Longitude, ok);
  } while (!ok);
  m.ObserverPolar.Radius = 1.0;
}

void AskDateAndTime(Measurement& m) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  ReadInteger(text(TxtDayPrompt), m.DayText, m.ObsDate.Day);
  m.DayText = PadDayOrMonth(m.DayText);
  ReadInteger(text(TxtMonthPrompt), m.MonthText, m.ObsDate.Month);
  m.MonthText = PadDayOrMonth(m.MonthText);
  ReadInteger(text(TxtYearPrompt), m.YearText, m.ObsDate.Year);
  ReadReal(text(TxtTimePrompt), m.TimeText, m.TimeUT);
}

void AskReference(Measurement& m, std::size_t n) {
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  Reference& ref = m.Refs[n];
  do {
    ReadChar(text(n == 0 ? TxtRef1KindPrompt : TxtRef2KindPrompt), ref.Kind);
  } while (ref.Kind != 'P' && ref.Kind != 'S' && ref.Kind != 'p' && ref.Kind != 's');
  ref.IsPlanet = ref.Kind == 'P' || ref.Kind == 'p';
  ReadText(text(ref.IsPlanet ? TxtPlanetNamePrompt : TxtStarNamePrompt), ref.Name);
  if (ref.IsPlanet) {
    ref.Position = PlanetPosition(ref.Name, m.ObsDate, m.ObserverPolar, m.TimeUT);
    return;
  }
  if (const StarEntry* star = FindStar(BuiltInStars(), ref.Name)) {
    ref.Position = star->Position;
    return;
  }
  bool ok = false;
  do {
    ReadAngle(text(TxtRaPrompt) + ref.Name, ref.RaText, ref.Position.Longitude, ok);
  } while (!ok);
  do {
    ReadAngle(text(TxtDecPrompt) + ref.Name, ref.DecText, ref.Position.Latitude, ok);
  } while (!ok);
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
  do {
    ReadText(text(TxtPicturePrompt), pic.Name);
  } while (!FileExists(pic.Name));
  pic.Path = pic.Name;
  pic.IsJpeg = IsJpegName(pic.Name);
  if (pic.IsJpeg) {
    do {
      ReadInteger(text(TxtSizePrompt), pic.ScaleText, pic.Scale);
    } while (!IsPictureScale(pic.Scale));
  } else {
    pic.Scale = 1;
  }
  ReadInteger(text(TxtOffsetXPrompt), pic.OffsetXText, pic.OffsetX);
  pic.OffsetX /= pic.Scale;
  ReadInteger(text(TxtOffsetYPrompt), pic.OffsetYText, pic.OffsetY);
  pic.OffsetY /= pic.Scale;
}
