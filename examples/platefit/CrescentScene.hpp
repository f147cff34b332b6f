// CrescentScene: the sky of the centre key's walk-through, for make_crescent_photo and the
// test that repeats the walk-through. Rendered with the tests' synthetic sky.
#pragma once

#include "tests/measure/SyntheticSky.hpp"

struct CrescentScene {
  SyntheticPhoto Photo;
  const char* Names[3] = {"Regulus", "epsilon Leonis", "Moon"};
  const char* TypedRa = "9h45m51.07s";  // epsilon Leonis as typed into platefit
  const char* TypedDec = "23d46m27.3s";
  double Ra[3] = {}, Dec[3] = {};  // Regulus and epsilon Leonis as platefit reads them; the Moon topocentric
};

CrescentScene MakeCrescentScene();
