// What a gamepad does on each screen: flies, presses the keys it stands for, spells names.
#include "screens/padControl.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "media/assets.h"
#include "play/gameState.h"
#include "play/keyBindings.h"
#include "play/newGame.h"
#include "play/player.h"
#include "play/playerKeys.h"
#include "play/playerSlots.h"
#include "screens/centring.h"
#include "screens/gameOver.h"
#include "screens/nameEntryKeys.h"
#include "screens/padNotice.h"
#include "screens/pads.h"
#include "system/clock.h"
#include "system/restart.h"

static constexpr int kLetterCount = sizeof kPadLetters - 1;
// A browser shows a pad only once a button on it is pressed: the menu looks for new ones this
// often, and on the desktop for a pad more than the system showed at the last look.
static constexpr Uint32 kNewPadLookMs = 1000;
static constexpr int kCursorGap = 2;    // between the letters and their underline
static constexpr int kCursorHeight = 3; // the underline's thickness

int padPlayer(int pad, int openPads, int players) {
    if (players <= 0 || pad < 0 || pad >= openPads) {
        return -1;
    }
    if (players == 1) {
        return 0;
    }
    if (openPads == 1) {
        return 1;
    }
    return pad < kMaxPlayers ? pad : -1;
}

// A pad a player has chosen flies that player. With no pad chosen the pads go by padPlayer's
// rule; once one player has chosen, the pads nobody chose fly the player who chose none.
static int chosenPadPlayer(int place) {
    int players = std::min(playerCount(), kBoundPlayers);
    int unchosen = -1;
    for (int player = 0; player < players; ++player) {
        if (padChoice[player] == place) {
            return player;
        }
        if (padChoice[player] == kAnyPad && unchosen < 0) {
            unchosen = player;
        }
    }
    bool noneChosen =
        players > 0 && padChoice[0] == kAnyPad && (players == 1 || padChoice[1] == kAnyPad);
    return noneChosen ? padPlayer(place, padsOpened, playerCount()) : unchosen;
}

static int letterIndex(char c) {
    const char* at = std::strchr(kPadLetters, c);
    return at != nullptr && c != '\0' ? static_cast<int>(at - kPadLetters) : -1;
}

// The next letter up or down the list from c, round its ends; a place without a letter yet starts
// at either end.
static char steppedLetter(int index, int by) {
    if (index < 0) {
        return by > 0 ? kPadLetters[0] : kPadLetters[kLetterCount - 1];
    }
    return kPadLetters[(index + by + kLetterCount) % kLetterCount];
}

PadName stepPadName(PadName name, PadStep step) {
    int length = static_cast<int>(name.text.size());
    int last = static_cast<int>(kNameLimit) - 1;
    name.cursor = std::max(0, std::min({name.cursor, length, last}));
    if (step == PadStep::Left) {
        name.cursor = std::max(0, name.cursor - 1);
    } else if (step == PadStep::Right) {
        // On to the next place, the empty one after the name at most.
        name.cursor = std::min({name.cursor + 1, length, last});
    } else {
        int by = step == PadStep::Up ? 1 : -1;
        if (name.cursor == length) {
            name.text += steppedLetter(-1, by);
        } else {
            char& letter = name.text[name.cursor];
            letter = steppedLetter(letterIndex(letter), by);
        }
    }
    return name;
}

// What the pads have done on the screens, one record.
struct PadControlState {
    int padNameCursor = 0;
    bool padSpelled = false; // a pad has spelled on the name entry shown
    GameState lastState = STATE_MENU;
    Uint32 lastLook = 0; // when the menu last looked for a pad plugged in
};
static PadControlState padControl;
static int& padNameCursor = padControl.padNameCursor;
static bool& padSpelled = padControl.padSpelled;

static bool isNameEntry() {
    return gameState == STATE_GAME_OVER || gameState == STATE_ENTRY_P1 ||
           gameState == STATE_ENTRY_P2;
}

// An event's type: 8 bits in SDL 1.2, 32 in a browser's SDL.
using EventType = decltype(SDL_Event::type);

static SDL_Event keyEvent(EventType type, SDLKey sym, Uint16 unicode = 0) {
    SDL_Event key = {};
    key.type = type;
    key.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    key.key.keysym.sym = sym;
    key.key.keysym.unicode = unicode;
    return key;
}

// Directions that went down with this event, each as a step.
static int pressedSteps(const PadChange& change, PadStep steps[4]) {
    int count = 0;
    const bool went[] = {
        change.after.up && !change.before.up, change.after.down && !change.before.down,
        change.after.left && !change.before.left, change.after.right && !change.before.right};
    const PadStep as[] = {PadStep::Up, PadStep::Down, PadStep::Left, PadStep::Right};
    for (int i = 0; i < 4; ++i) {
        if (went[i]) {
            steps[count++] = as[i];
        }
    }
    return count;
}

static SDLKey arrowFor(PadStep step) {
    switch (step) {
    case PadStep::Up:
        return SDLK_UP;
    case PadStep::Down:
        return SDLK_DOWN;
    case PadStep::Left:
        return SDLK_LEFT;
    default:
        return SDLK_RIGHT;
    }
}

// What every pad that flies the player holds, together.
static HeldKeys heldForPlayer(int slot) {
    HeldKeys held{false, false, false, false};
    for (int i = 0; i < padCount; ++i) {
        if (chosenPadPlayer(pads[i].place) == slot) {
            HeldKeys pad = padDirections(pads[i]);
            held = HeldKeys{held.up || pad.up, held.down || pad.down, held.left || pad.left,
                            held.right || pad.right};
        }
    }
    return held;
}

static void flyPlayers() {
    for (int slot = 0; slot < playerCount() && slot < kMaxPlayers; ++slot) {
        holdPadKeys(playerSlots[slot].player, heldForPlayer(slot));
    }
}

// A stick or d-pad still held from the flight as the screen opens spells nothing.
static void spell(TextInput& field, const PadStep steps[], int count) {
    if (!nameWanted() || nameEntryOpening() || count == 0) {
        return;
    }
    PadName name{field.text, padNameCursor};
    for (int i = 0; i < count; ++i) {
        name = stepPadName(name, steps[i]);
    }
    padNameCursor = name.cursor;
    padSpelled = true;
    field.setText(name.text);
}

// The buttons as keys: south is Enter, east goes back as Esc does, and Start pauses and resumes
// as Esc does. Only south's release is passed on: the name entry lets a key pressed as it opens
// type again once it is released; Esc's release in play would let go of player 1's keys.
static int buttonKeys(const PadChange& change, SDL_Event keys[]) {
    if (change.button == PadButton::South) {
        keys[0] = keyEvent(change.pressed ? SDL_KEYDOWN : SDL_KEYUP, SDLK_RETURN, '\r');
        return 1;
    }
    if (change.button == PadButton::None || !change.pressed) {
        return 0;
    }
    // In play only Start pauses: a thumb slipping onto east does not stop the game.
    if (gameState == STATE_PLAY && change.button != PadButton::Start) {
        return 0;
    }
    keys[0] = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    return 1;
}

int takePadEvent(const SDL_Event& event, TextInput& field, SDL_Event keys[kMostPadKeys]) {
    PadChange change = takePadChange(event);
    if (change.pad < 0) {
        return 0;
    }
    PadStep steps[4];
    int stepCount = pressedSteps(change, steps);
    if (gameState == STATE_PLAY) {
        flyPlayers();
        if (change.button == PadButton::South) {
            return 0; // south has nothing to press in play
        }
        return buttonKeys(change, keys);
    }
    if (isNameEntry()) {
        spell(field, steps, stepCount);
        return buttonKeys(change, keys);
    }
    int count = 0;
    for (int i = 0; i < stepCount; ++i) {
        keys[count++] = keyEvent(SDL_KEYDOWN, arrowFor(steps[i]));
    }
    return count + buttonKeys(change, keys + count);
}

static GameState& lastState = padControl.lastState;
static Uint32& lastLook = padControl.lastLook;

static std::string padName(const Pad& pad) {
    const char* name = pad.device != nullptr ? SDL_JoystickName(pad.index) : nullptr;
    return name != nullptr ? name : "";
}

// Each pad open now that was not open before, by name (two of a kind count as two), is named.
static void noteNewPads(std::vector<std::string> before) {
    for (int i = 0; i < padCount; ++i) {
        std::string name = padName(pads[i]);
        auto known = std::find(before.begin(), before.end(), name);
        if (known != before.end()) {
            before.erase(known);
        } else {
            notePadFound(name.c_str());
        }
    }
}

static std::vector<std::string> openPadNames() {
    std::vector<std::string> names;
    for (int i = 0; i < padCount; ++i) {
        names.push_back(padName(pads[i]));
    }
    return names;
}

// SDL 1.2 sees a pad plugged in only once its joystick subsystem restarts: it restarts when the
// system shows a pad more; a browser's SDL shows new pads itself.
static void lookAgain() {
    std::vector<std::string> before = openPadNames();
    bool more = morePadsPluggedIn();
    // A pad pulled out on the menu flies nobody in the next game, and the others take their
    // places again from the first.
    if (dropLostPads() || more) {
        reopenPads();
    } else {
        openNewPads();
    }
    noteNewPads(before);
}

static void lookForPads(GameState state) {
    if (state == STATE_MENU && lastState != STATE_MENU) {
        std::vector<std::string> before = openPadNames();
        reopenPads(); // on the way back to the menu: pads plugged in meanwhile
        noteNewPads(before);
        lastLook = gameTicks();
    } else if (state == STATE_MENU && gameTicks() - lastLook >= kNewPadLookMs) {
        lookAgain();
        lastLook = gameTicks();
    }
}

void resetPadControl() {
    restart(padControl);
}

void notePadsOpened() {
    lastLook = gameTicks();
}

void followPads() {
    GameState state = gameState;
    lookForPads(state);
    if (state == STATE_PLAY && lastState != STATE_PLAY) {
        flyPlayers(); // what the pads hold flies on after a pause, as the keys do
    }
    // A pad gone mid-game pauses the game, as a window left behind does, instead of holding its
    // directions for ever; it stays out until the menu looks for pads again.
    if (state == STATE_PLAY && dropLostPads()) {
        pausePlay();
    }
    if (state != lastState) {
        padNameCursor = 0; // a new name starts at its first letter
        padSpelled = false;
    }
    lastState = gameState;
}

void drawPadCursor(const TextInput& field) {
    if (!isNameEntry() || !padSpelled || !nameWanted() || font == nullptr) {
        return;
    }
    int cursor = std::min(padNameCursor, static_cast<int>(field.text.size()));
    int nameWidth = 0, beforeWidth = 0, letterWidth = 0, height = 0;
    std::string letter = cursor < static_cast<int>(field.text.size())
                             ? field.text.substr(cursor, 1)
                             : std::string(1, kPadLetters[0]);
    if (TTF_SizeText(font, field.text.c_str(), &nameWidth, &height) != 0 ||
        TTF_SizeText(font, field.text.substr(0, cursor).c_str(), &beforeWidth, &height) != 0 ||
        TTF_SizeText(font, letter.c_str(), &letterWidth, &height) != 0) {
        return;
    }
    SDL_Rect line{static_cast<Sint16>(centredX(nameWidth) + beforeWidth),
                  static_cast<Sint16>(kNameFieldY + TTF_FontAscent(font) + kCursorGap),
                  static_cast<Uint16>(letterWidth), kCursorHeight};
    SDL_FillRect(screen, &line, SDL_MapRGB(screen->format, textColor.r, textColor.g, textColor.b));
}
