// The characters a player's name may hold, decided once for the name entry and the world table.
#include "scores/playerName.h"

bool isNameCharacter(unsigned c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isPlayerName(const std::string& name) {
    if (name.empty() || name.size() > kNameLimit) {
        return false;
    }
    for (char c : name) {
        if (!isNameCharacter(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}
