// What a player's name may hold: the name entry types by this rule and the world table checks it.
#pragma once

#include <cstddef>
#include <string>

// A typed name holds at most this many characters.
constexpr std::size_t kNameLimit = 11;

// A space, a digit or a plain letter; "#" above all never, which separates name and score in the
// high-score file.
bool isNameCharacter(unsigned c);

// A name the name entry could have typed: 1 to kNameLimit name characters.
bool isPlayerName(const std::string& name);
