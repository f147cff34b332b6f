// Names to bodies: BodyByName against the names of both languages and BodyNumber.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "astro/Spherical.hpp"

namespace {

// Looks up bodies by name in two ways: first a table of accepted and refused names, then a
// comparison with the numbers BodyNumber gives. Refused names must yield an empty optional,
// including "Mond", shortened names and names with a blank at either end.
TEST(BodyByName, GermanAndEnglishNamesAnyCaseAndNothingElse) {
  struct Case {
    const char* name;
    std::optional<Body> body;
  };
  const Case cases[] = {
      {"Merkur", Body::Mercury},  {"Mercury", Body::Mercury}, {"MERCURY", Body::Mercury},
      {"venus", Body::Venus},     {"Sonne", Body::Sun},       {"Sun", Body::Sun},
      {"sun", Body::Sun},         {"Mars", Body::Mars},       {"JUPITER", Body::Jupiter},
      {"Saturn", Body::Saturn},   {"uranus", Body::Uranus},   {"Neptun", Body::Neptune},
      {"Neptune", Body::Neptune}, {"Pluto", Body::Pluto},     {"Moon", Body::Moon},
      {"moon", Body::Moon},
      {"", std::nullopt},         {"Mond", std::nullopt},     {"Earth", std::nullopt},
      {"Saturn ", std::nullopt},  {" Mars", std::nullopt},    {"Sirius", std::nullopt},
      {"Merc", std::nullopt},     {"Jupiters", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Body> got = BodyByName(c.name);
    // Stops the test when just one side is empty, so that both optionals hold a body when they are
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.body.has_value()) << '"' << c.name << '"';
    if (got) {
      EXPECT_EQ(*got, *c.body) << '"' << c.name << '"';
    }
  }
}

TEST(BodyByName, AgreesWithBodyNumberOnEveryNameBodyNumberKnows) {
  for (const char* name : {"Merkur", "Venus", "Sonne", "Sun", "Mars", "Jupiter", "Saturn", "Uranus",
                           "Neptun", "Pluto"}) {
    ASSERT_TRUE(BodyByName(name).has_value()) << name;
    // The cast also pins the enum's values: a Body renumbered without BodyNumber would fail here.
    EXPECT_EQ(static_cast<Body>(BodyNumber(name)), *BodyByName(name)) << name;
  }
}

}  // namespace
