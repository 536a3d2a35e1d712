// Small data the tests make for themselves: a silent WAV in memory and high-score tables as rows.
#pragma once

#include <SDL.h>
#include <string>
#include <utility>
#include <vector>

#include "scores/highScoreTable.h"

namespace testing_support {

// Seconds of silence as a 22050 Hz 16-bit stereo WAV file, for sounds and music the mixer can
// load without files.
std::vector<Uint8> silentWave(Uint32 seconds = 1);

using Rows = std::vector<std::pair<std::string, Sint32>>;
HighScoreTable tableOf(const Rows& rows);
Rows rowsOf(const HighScoreTable& table);

} // namespace testing_support
