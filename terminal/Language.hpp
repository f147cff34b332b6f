// Language: the language in which a session speaks to its user (platefit asks at its start).
#pragma once

#include <cstdint>

enum class Language : std::uint8_t { German = 1, English = 2 };
