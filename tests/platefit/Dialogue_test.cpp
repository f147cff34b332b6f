// Refused answers through the real dialogs: for each kind of question an impossible
// answer (or several) in the middle of a whole input, the reason in the message box in
// the session's language, the question again offering what it offered before, and the
// next good answer taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/InputDialog.hpp"

namespace {

// Measurement holds its angles in radians, so the checks multiply degrees by this factor: a
// latitude of -90 is expected as -90 * Deg.
constexpr double Deg = RadiansPerDegree;

// The answers of a whole input by question; a case replaces one question's answer by its
// refused answers followed by the good one.
enum Slot {
  // The order is the order in which the questions come. It indexes BaseAnswers and gives the place
  // in the transcript, so a new question needs its entry here and its row there at the same
  // position. SlotCount is then 20, the number of questions in an input without refusals.
  LanguageQ, HintQ, ObserverQ, LocationQ, LatitudeQ, LongitudeQ, DayQ, MonthQ, YearQ, TimeQ,
  Kind1Q, Name1Q, Kind2Q, Name2Q, RaQ, DecQ, PictureQ, SizeQ, OffsetXQ, OffsetYQ, SlotCount
};

// Reference 2 is a star outside the table, so that its position is asked.
std::vector<std::vector<std::string>> BaseAnswers(const std::string& language) {
  // One inner list per Slot, in enum order, and each holds a single answer so that a case can swap
  // in a longer list. The size 8 matters to the pixel position case: 100 picture pixels become 12
  // displayed ones.
  return {{language}, {Keep}, {"Anna"}, {"Hamburg"}, {"53.55"}, {"10"}, {Keep}, {Keep},
          {Keep}, {Keep}, {Keep}, {Keep}, {Keep}, {"Wega"}, {"18h36m56s"}, {"38d47m"},
          {"sky.jpg"}, {"8"}, {Keep}, {Keep}};
}

struct RefusalCase {
  const char* Name;
  const char* Language;  // the answer to the language question
  Slot At;
  std::vector<std::string> Answers;   // refused ones, then the good one
  std::vector<std::string> Messages;  // one per refused answer
  std::function<void(const Measurement&)> Check;  // the good answer was taken
  bool SameQuestionAgain = true;  // the refused question itself comes again
  std::string DayAgain = "";      // a refused date: the day offered when it comes again
};

// A single byte, as the messages are compared in the code page and not in UTF-8. It must stand
// before Cases, whose initialisers use it: objects in one file are initialised in order of
// definition. Kept as a string, it also cannot run into a following hex digit, which a "\xB0"
// escape would swallow.
const std::string DegreeSign(1, '\xB0');

const RefusalCase Cases[] = {
    // Names go into the results file's name in UTF-8, at most 100 bytes each.
    {"observer's name over 100 bytes", "e", ObserverQ, {std::string(101, 'A'), std::string(100, 'A')},
     {"A name can be at most 100 bytes long (a letter such as \xFC takes two); please type it again."},
     [](const Measurement& m) {
       EXPECT_EQ(m.ObserverName, std::string(100, 'A'));
       EXPECT_EQ(m.ResultFileName, "Hamburg(" + std::string(100, 'A') + ")030520092000UT");
     }},
    {"place of 51 umlauts, 102 bytes", "g", LocationQ, {std::string(51, '\xFC'), std::string(50, '\xFC')},
     {"Ein Name darf h\xF6" "chstens 100 Bytes lang sein (ein Buchstabe wie \xFC z\xE4hlt zwei); bitte "
      "noch einmal eingeben."},
     [](const Measurement& m) { EXPECT_EQ(m.LocationName, std::string(50, '\xFC')); }},
    {"an answer over 4096 characters", "g", ObserverQ, {std::string(4097, 'A'), "Anna"},
     {"Eine Antwort darf h\xF6" "chstens 4096 Zeichen lang sein; diese wurde nicht \xFC" "bernommen. "
      "Bitte noch einmal eingeben."},
     [](const Measurement& m) { EXPECT_EQ(m.ObserverName, "Anna"); }},
    {"language other than e or g", "x", LanguageQ, {"german", "x", "e"},
     {"Please answer e (english) or g (german). / Bitte e oder g eingeben.",
      "Please answer e (english) or g (german). / Bitte e oder g eingeben."},
     [](const Measurement& m) { EXPECT_EQ(m.Lang, Language::English); }},
    {"yes or no in English", "e", HintQ, {"no", "yes", "n"},
     {"Please answer y (yes) or n (no).", "Please answer y (yes) or n (no)."},
     [](const Measurement& m) { EXPECT_FALSE(m.HintLineOn); }},
    {"ja oder nein", "g", HintQ, {"nein", "N"},
     {"Bitte j (ja) oder n (nein) eingeben."},
     [](const Measurement& m) { EXPECT_FALSE(m.HintLineOn); }},
    {"latitude -90.5 refused, -90 taken", "e", LatitudeQ, {"-90.5", "1e308", "-90"},
     {"The latitude must lie between -90" + DegreeSign + " and +90" + DegreeSign + ".",
      "The latitude must lie between -90" + DegreeSign + " and +90" + DegreeSign + "."},
     [](const Measurement& m) { EXPECT_EQ(m.ObserverPolar.Latitude, -90 * Deg); }},
    {"latitude that is no angle", "g", LatitudeQ, {"53,55N", "53\xB0" "33'"},
     {"Kein Winkel: Grad als 12.5, 12d30m15s oder 12\xB0" "30'15\", Stunden als 5h30m eingeben."},
     [](const Measurement& m) { EXPECT_NEAR(m.ObserverPolar.Latitude, 53.55 * Deg, 1e-12); }},
    {"longitude beyond 360", "g", LongitudeQ, {"360.5", "-180.5", "-180"},
     {"Die L\xE4nge muss zwischen -180" + DegreeSign + " und +360" + DegreeSign + " liegen.",
      "Die L\xE4nge muss zwischen -180" + DegreeSign + " und +360" + DegreeSign + " liegen."},
     [](const Measurement& m) { EXPECT_EQ(m.ObserverPolar.Longitude, -180 * Deg); }},
    {"day 32 and 0", "e", DayQ, {"32", "0", "nan", "31"},
     {"The day must be a whole number from 1 to 31.", "The day must be a whole number from 1 to 31.",
      "The day must be a whole number from 1 to 31."},
     [](const Measurement& m) { EXPECT_EQ(m.DayText, "31"); }},
    {"month 13", "g", MonthQ, {"13", "0x0C"},
     {"Der Monat muss eine ganze Zahl von 1 bis 12 sein."},
     [](const Measurement& m) { EXPECT_EQ(m.ObsDate.Month, 12); }},
    {"year outside -4712..9999", "e", YearQ, {"10000", "-4713", "-4712"},
     {"The year must be a whole number from -4712 to 9999.",
      "The year must be a whole number from -4712 to 9999."},
     [](const Measurement& m) { EXPECT_EQ(m.ObsDate.Year, -4712); }},
    // Day 29 and month 2 are each possible; the year makes the date impossible, and the
    // day, month and year are asked again.
    {"February 29 2023 refused, 2024 taken", "g", DayQ, {"29", "2", "2023", "29", Keep, "2024"},
     {"Der Monat 2 des Jahres 2023 hat 28 Tage; bitte das Datum neu eingeben."},
     [](const Measurement& m) {
       EXPECT_EQ(m.ObsDate.Day, 29);
       EXPECT_EQ(m.ObsDate.Month, 2);
       EXPECT_EQ(m.ObsDate.Year, 2024);
       EXPECT_EQ(m.ResultFileName, "Hamburg(Anna)290220242000UT");
     },
     false, "28"},
    {"October 10 1582", "e", DayQ, {"10", "10", "1582", "15", Keep, Keep},
     {"October 5 to 14, 1582 were left out at the calendar reform; please give the date again."},
     [](const Measurement& m) { EXPECT_EQ(m.ObsDate.Day, 15); }, false, "31"},
    // Enter at the three questions after the refusal takes the day offered: April 30.
    {"April 31, then Enter", "e", DayQ, {"31", "4", Keep, Keep, Keep, Keep},
     {"Month 4 of the year 2009 has 30 days; please give the date again."},
     [](const Measurement& m) {
       EXPECT_EQ(m.ObsDate.Day, 30);
       EXPECT_EQ(m.ObsDate.Month, 4);
       EXPECT_EQ(m.ResultFileName, "Hamburg(Anna)300420092000UT");
     },
     false, "30"},
    {"time 24.00 refused, 23.59 taken", "e", TimeQ, {"24.00", "20.75", "-5", "1e308", "23.59"},
     {"The time must be hh.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30.",
      "The time must be hh.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30.",
      "The time must be hh.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30.",
      "The time must be hh.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30."},
     [](const Measurement& m) { EXPECT_EQ(m.TimeUT, 23.59); }},
    {"kind other than p or s", "g", Kind1Q, {"x", "ps", "P"},
     {"Bitte p (Planet) oder s (Stern) eingeben.", "Bitte p (Planet) oder s (Stern) eingeben."},
     [](const Measurement& m) { EXPECT_TRUE(m.Refs[0].IsPlanet); }},
    {"Satrun refused, Mercury taken", "e", Name1Q, {"Satrun", "Mercury"},
     {"Unknown planet; known are Mercury, Venus, Sun, Mars, Jupiter, Saturn, Uranus, Neptune "
      "and Pluto (German names too)."},
     [](const Measurement& m) {
       const PolarCoords mercury =
           BodyPosition(m.ObsDate, m.ObserverPolar, Body::Mercury, m.TimeUT, 0.0).EquatorialPolar;
       EXPECT_EQ(m.Refs[0].Position.Longitude, mercury.Longitude);
       EXPECT_EQ(m.Refs[0].Position.Latitude, mercury.Latitude);
     }},
    {"Merkur in German", "g", Name1Q, {"Saturnus", "Merkur"},
     {"Unbekannter Planet; bekannt sind Merkur, Venus, Sonne, Mars, Jupiter, Saturn, Uranus, "
      "Neptun und Pluto (auch englisch)."},
     [](const Measurement& m) {
       const PolarCoords mercury =
           BodyPosition(m.ObsDate, m.ObserverPolar, Body::Mercury, m.TimeUT, 0.0).EquatorialPolar;
       EXPECT_EQ(m.Refs[0].Position.Longitude, mercury.Longitude);
     }},
    {"right ascension past 24 h", "e", RaQ, {"24h30m", "361", "18h36m56s"},
     {"The right ascension must lie between 0h and 24h (0" + DegreeSign + " and 360" + DegreeSign + ").",
      "The right ascension must lie between 0h and 24h (0" + DegreeSign + " and 360" + DegreeSign + ")."},
     [](const Measurement& m) {
       EXPECT_NEAR(m.Refs[1].Position.Longitude, (18 + 36 / 60.0 + 56 / 3600.0) * 15 * Deg, 1e-12);
     }},
    {"declination beyond 90", "g", DecQ, {"95", "-90.01", "38d47m"},
     {"Die Deklination muss zwischen -90" + DegreeSign + " und +90" + DegreeSign + " liegen.",
      "Die Deklination muss zwischen -90" + DegreeSign + " und +90" + DegreeSign + " liegen."},
     [](const Measurement& m) {
       EXPECT_NEAR(m.Refs[1].Position.Latitude, (38 + 47 / 60.0) * Deg, 1e-12);
     }},
    {"size other than 1, 2, 4, 8", "e", SizeQ, {"3", "0", "4"},
     {"The size must be 1, 2, 4 or 8.", "The size must be 1, 2, 4 or 8."},
     [](const Measurement& m) { EXPECT_EQ(m.Pic.Scale, 4); }},
    {"pixel position that is no number", "g", OffsetXQ, {"zehn", "", "100"},
     {"Die Pixelposition muss eine ganze Zahl sein.", "Die Pixelposition muss eine ganze Zahl sein."},
     [](const Measurement& m) { EXPECT_EQ(m.Pic.OffsetX, 12); }},
};

// The "[offered]" part of a transcript line, and what comes before it.
std::string Offered(const std::string& line) {
  // A line reads as prompt, " [", offered text, "] ", answer. The result keeps the leading space
  // and both brackets, as in " [2023]". Both marks must be present: without " [" substr throws.
  // The search runs from the end, so brackets within the prompt do no harm.
  const std::size_t open = line.rfind(" ["), close = line.rfind("] ");
  return line.substr(open, close - open + 1);
}
std::string Prompt(const std::string& line) { return line.substr(0, line.rfind(" [")); }

class DialogueTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override {
    const SkyScene scene = HamburgScene();
    std::string problem;
    // The base answers name this picture, so it must exist before a session starts. A failure here
    // keeps the test body from running.
    ASSERT_TRUE(WriteJpeg("sky.jpg", scene.Width, scene.Height, RenderSky(scene), 80, problem));
  }
  // As a member it is constructed before SetUp runs, so the relative name "sky.jpg" already refers
  // to this folder.
  CurrentFolder folder_{"platefit-dialogue"};
};

TEST_P(DialogueTest, RefusedWithTheReasonThenTheGoodAnswerTaken) {
  const RefusalCase& c = GetParam();
  std::vector<std::vector<std::string>> answers = BaseAnswers(c.Language);
  answers[c.At] = c.Answers;
  // A date refused as a whole asks day, month and year again: the case holds all six.
  if (!c.SameQuestionAgain) {
    answers[MonthQ].clear();
    answers[YearQ].clear();
  }
  PlatefitSession s;
  for (const auto& a : answers) s.Answers(a);
  ASSERT_TRUE(s.WaitForFitting());
  EXPECT_EQ(s.Messages, c.Messages);
  EXPECT_EQ(s.Unexpected, 0);
  EXPECT_TRUE(s.Pending.empty());
  c.Check(s.Controller.Value());
  // Where the refused question is asked: the slot's place in the transcript.
  std::size_t first = 0;
  for (int slot = 0; slot < c.At; ++slot) first += answers[slot].size();
  ASSERT_GT(s.Transcript.size(), first + c.Answers.size());
  if (c.SameQuestionAgain) {
    for (std::size_t i = 1; i < c.Answers.size(); ++i) {
      const std::string& asked = s.Transcript[first + i];
      EXPECT_EQ(Prompt(asked), Prompt(s.Transcript[first])) << asked;
      EXPECT_EQ(Offered(asked), Offered(s.Transcript[first])) << "a refused text is not offered: " << asked;
    }
  } else {
    // The day comes again offering the month's last day.
    EXPECT_EQ(Prompt(s.Transcript[first + 3]), Prompt(s.Transcript[first]));
    EXPECT_EQ(Offered(s.Transcript[first + 3]), " [" + c.DayAgain + "]");
  }
}

// The language question, asked in English before any language is chosen, has English
// buttons; after it every dialog speaks the chosen language, its Cancel button too.
TEST(DialogueLanguage, TheDialogsCancelButtonInTheChosenLanguage) {
  const CurrentFolder folder("platefit-dialogue-language");
  const SkyScene scene = HamburgScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("sky.jpg", scene.Width, scene.Height, RenderSky(scene), 80, problem));
  for (const char* language : {"e", "g"}) {
    PlatefitSession s;
    std::vector<std::string> buttons;
    s.OnQuestion = [&](const std::string&) { buttons.push_back(ToCodePage(InputForm->EscBtn->text())); };
    for (const auto& a : BaseAnswers(language)) s.Answers(a);
    ASSERT_TRUE(s.WaitForFitting());
    ASSERT_EQ(buttons.size(), std::size_t(SlotCount));
    EXPECT_EQ(buttons[0], "Cancel") << s.Transcript[0];
    const std::string expected = language[0] == 'e' ? "Cancel" : "Abbruch";
    for (std::size_t i = 1; i < buttons.size(); ++i) EXPECT_EQ(buttons[i], expected) << s.Transcript[i];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfQuestion, DialogueTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p) {
                             // GoogleTest accepts only letters, digits and underscores here: "day
                             // 32 and 0" becomes "day_32_and_0". The cast is needed because
                             // isalnum is undefined for negative char values.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
