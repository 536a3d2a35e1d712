// The players' own keys and pads: the rule that two players never share a key, the keys no
// player may take, and their lines in the settings file.
#include "play/keyBindings.h"

#include <cctype>

const KeyBinding kDefaultBindings[kBoundPlayers] = {kPlayer1Keys, kPlayer2Keys};
KeyChoices keyChoices;
KeyBinding (&keyBindings)[kBoundPlayers] = keyChoices.keys;
int (&padChoice)[kBoundPlayers] = keyChoices.pads;

static SDLKey* keySlot(KeyBinding& binding, int action) {
    SDLKey* slots[kKeyActionCount] = {&binding.up, &binding.down, &binding.left, &binding.right,
                                      &binding.pause};
    return action >= 0 && action < kKeyActionCount ? slots[action] : nullptr;
}

SDLKey boundKey(const KeyBinding& binding, int action) {
    SDLKey* slot = keySlot(const_cast<KeyBinding&>(binding), action);
    return slot != nullptr ? *slot : SDLK_UNKNOWN;
}

// Esc stays the pause and the way back, Enter and Space the way on; F1 and F11 open the keys and
// the fullscreen, and M, - and + set the sound on every screen before play sees a key.
bool isReservedKey(SDLKey key) {
    switch (key) {
    case SDLK_UNKNOWN:
    case SDLK_ESCAPE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
    case SDLK_F1:
    case SDLK_F11:
    case SDLK_m:
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return true;
    default:
        return false;
    }
}

static bool usesKey(const KeyBinding& binding, SDLKey key) {
    for (int action = 0; action < kKeyActionCount; ++action) {
        if (boundKey(binding, action) == key) {
            return true;
        }
    }
    return false;
}

// The draft is checked by the same rule: a binding is only kept if it is one bindKey could make.
static BindResult bindInto(KeyBinding (&bindings)[kBoundPlayers], int player, int action,
                           SDLKey key) {
    // Player 1's pause may stay Esc, its default; no other action may have a reserved key.
    bool defaultPause = player == 0 && action == kPauseGame && key == SDLK_ESCAPE;
    if (isReservedKey(key) && !defaultPause) {
        return BindResult::Reserved;
    }
    if (usesKey(bindings[1 - player], key)) {
        return BindResult::OtherPlayer;
    }
    KeyBinding& own = bindings[player];
    SDLKey old = boundKey(own, action);
    for (int other = 0; other < kKeyActionCount; ++other) {
        if (other != action && boundKey(own, other) == key) {
            *keySlot(own, other) = old;
        }
    }
    *keySlot(own, action) = key;
    return BindResult::Bound;
}

BindResult bindKey(int player, int action, SDLKey key) {
    if (player < 0 || player >= kBoundPlayers || keySlot(keyBindings[player], action) == nullptr) {
        return BindResult::Reserved;
    }
    return bindInto(keyBindings, player, action, key);
}

void resetBindings() {
    for (int player = 0; player < kBoundPlayers; ++player) {
        keyBindings[player] = kDefaultBindings[player];
        padChoice[player] = kAnyPad;
    }
}

std::string keyLabel(SDLKey key) {
    if (key == SDLK_UNKNOWN) {
        return "-";
    }
    std::string name = SDL_GetKeyName(key);
    bool wordStart = true;
    for (char& c : name) {
        if (wordStart) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        wordStart = c == ' ';
    }
    return name;
}

static const char* const kActionNames[kKeyActionCount] = {"up", "down", "left", "right", "pause"};
static constexpr int kHighestKey = SDLK_LAST - 1;

static KeyBinding (&draft)[kBoundPlayers] = keyChoices.draft;
static int (&draftPads)[kBoundPlayers] = keyChoices.draftPads;

void startReadingBindings() {
    for (int player = 0; player < kBoundPlayers; ++player) {
        draft[player] = kDefaultBindings[player];
        draftPads[player] = kAnyPad;
    }
}

// A whole number written plainly, an optional minus and at most four digits.
static bool readWhole(const std::string& text, int* value) {
    std::size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || text.size() - digits > 4) {
        return false;
    }
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    *value = std::stoi(text);
    return true;
}

// "player1." or "player2.", then the rest of the name; -1 for another name.
static int playerOf(const std::string& key, std::string* rest) {
    static const std::string kPrefix = "player";
    if (key.size() < kPrefix.size() + 2 || key.compare(0, kPrefix.size(), kPrefix) != 0 ||
        key[kPrefix.size() + 1] != '.') {
        return -1;
    }
    int player = key[kPrefix.size()] - '1';
    *rest = key.substr(kPrefix.size() + 2);
    return player >= 0 && player < kBoundPlayers ? player : -1;
}

bool readBindingLine(const std::string& key, const std::string& value) {
    std::string rest;
    int player = playerOf(key, &rest);
    int number = 0;
    if (player < 0 || !readWhole(value, &number)) {
        return false;
    }
    if (rest == "pad") {
        bool fits = number >= kAnyPad && number < kBoundPlayers;
        draftPads[player] = fits ? number : draftPads[player];
        return fits;
    }
    for (int action = 0; action < kKeyActionCount; ++action) {
        if (rest == kActionNames[action] && number >= SDLK_UNKNOWN && number <= kHighestKey) {
            *keySlot(draft[player], action) = static_cast<SDLKey>(number);
            return true;
        }
    }
    return false;
}

// Every key of the draft is one bindKey could have given: no reserved key but player 1's Esc to
// pause, no key twice, and only player 2 without a pause key.
static bool draftHolds() {
    KeyBinding rebuilt[kBoundPlayers] = {
        {SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN},
        {SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN}};
    for (int player = 0; player < kBoundPlayers; ++player) {
        for (int action = 0; action < kKeyActionCount; ++action) {
            SDLKey key = boundKey(draft[player], action);
            bool none = key == SDLK_UNKNOWN && player == 1 && action == kPauseGame;
            if (none) {
                continue;
            }
            if (key == SDLK_UNKNOWN || usesKey(rebuilt[0], key) || usesKey(rebuilt[1], key) ||
                bindInto(rebuilt, player, action, key) != BindResult::Bound) {
                return false;
            }
        }
    }
    return true;
}

bool keepReadBindings() {
    if (!draftHolds()) {
        return false;
    }
    for (int player = 0; player < kBoundPlayers; ++player) {
        keyBindings[player] = draft[player];
        padChoice[player] = draftPads[player];
    }
    return true;
}

static bool atDefaults() {
    for (int player = 0; player < kBoundPlayers; ++player) {
        for (int action = 0; action < kKeyActionCount; ++action) {
            if (boundKey(keyBindings[player], action) !=
                boundKey(kDefaultBindings[player], action)) {
                return false;
            }
        }
        if (padChoice[player] != kAnyPad) {
            return false;
        }
    }
    return true;
}

// Nothing at the defaults: the file of a player who never set a key stays as it was.
std::string bindingsText() {
    std::string text;
    if (atDefaults()) {
        return text;
    }
    for (int player = 0; player < kBoundPlayers; ++player) {
        std::string prefix = "player" + std::to_string(player + 1) + ".";
        for (int action = 0; action < kKeyActionCount; ++action) {
            text += prefix + kActionNames[action] + "=" +
                    std::to_string(boundKey(keyBindings[player], action)) + "\n";
        }
        text += prefix + "pad=" + std::to_string(padChoice[player]) + "\n";
    }
    return text;
}
