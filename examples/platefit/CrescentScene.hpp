// CrescentScene: the sky of the centre key's walk-through, for make_crescent_photo and the
// test that repeats the walk-through. Rendered with the tests' synthetic sky, the objects
// where CameraSky puts them at that UTC instant.
#pragma once

#include "tests/measure/SyntheticSky.hpp"

struct CrescentScene {
  SyntheticPhoto Photo;
  const char* Names[3] = {"Regulus", "epsilon Leonis", "Moon"};
  const char* TypedRa = "9h45m51.07s";  // epsilon Leonis as typed into platefit
  const char* TypedDec = "23d46m27.3s";
  // Regulus and epsilon Leonis as platefit reads them; the Moon in the stars' frame, as a
  // measurement against them should give it.
  double Ra[3] = {}, Dec[3] = {};
  double SeenRa[3] = {}, SeenDec[3] = {};  // where the picture shows the three
  double LightTimeSeconds = 0.0;           // the Moon's
};

CrescentScene MakeCrescentScene();
