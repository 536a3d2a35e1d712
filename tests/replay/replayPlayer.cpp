// The replay's player: keys and clicks by the frame, and a steering hand that chases coins,
// meets the other character and at last flies into obstacles so that every game ends.
#include "replayPlayer.h"

#include <algorithm>
#include <cstdlib>

#include "play/coin.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "screens/mainMenu.h"
#include "system/window.h"
#include "testSupport.h"

namespace replay {

using testing_support::pushKey;
using testing_support::pushMouse;

namespace {

// Where the pointer goes: the middle of each button's hot area, and a corner away from them all.
constexpr Uint16 kStartX = 320, kStartY = 215;
constexpr Uint16 kExitX = 320, kExitY = 355;
constexpr Uint16 kOnePlayerX = 160, kTwoPlayerX = 480, kModeY = 320;
constexpr Uint16 kBackX = 320, kBackY = 430;
constexpr Uint16 kAwayX = 600, kAwayY = 20;

enum class Act {
    ToggleDecorations,
    PointAtStart,
    PointAway,
    ClickStart,
    PointAtOnePlayer,
    ClickOnePlayer,
    ClickTwoPlayer,
    RightClick,
    ClickExit,
    Escape,
    ToggleFullscreen,
    PointAtBack,
    ClickBack,
};

struct Cue {
    int round; // the menu visit this belongs to
    int visit; // which visit of the screen in that round, from 1 (pauses only; else 1)
    int frame; // the pass within the screen, from 1
    Act act;
};

// The menu of each round: decorations on, off and on again with a hover, a click and a way back
// from the mode choice; fullscreen and decorations off for the first full game; windowed with
// decorations on again for the second.
constexpr Cue kMenuCues[] = {
    {0, 1, 5, Act::ToggleDecorations},  {0, 1, 20, Act::PointAtStart},
    {0, 1, 25, Act::PointAway},         {0, 1, 40, Act::ToggleDecorations},
    {0, 1, 50, Act::ToggleDecorations}, {0, 1, 70, Act::ClickStart},
    {0, 1, 80, Act::PointAtOnePlayer},  {0, 1, 90, Act::RightClick},
    {0, 1, 100, Act::ClickStart},       {0, 1, 110, Act::ClickOnePlayer},
    {1, 1, 10, Act::ToggleFullscreen},  {1, 1, 15, Act::ToggleDecorations},
    {1, 1, 30, Act::ClickStart},        {1, 1, 40, Act::ClickOnePlayer},
    {2, 1, 10, Act::ToggleDecorations}, {2, 1, 20, Act::ToggleFullscreen},
    {2, 1, 60, Act::ClickStart},        {2, 1, 70, Act::ClickTwoPlayer},
    {3, 1, 30, Act::ClickStart},        {3, 1, 40, Act::ClickTwoPlayer},
    {4, 1, 30, Act::ClickExit},
};

// Play: the first game goes fullscreen and back and pauses twice; the others pause once. F11
// stays out of the pause screen: it fades over what the new window holds, and sdl12-compat gives
// a new window whatever its allocator left there, so no digest of it could be kept.
constexpr Cue kPlayCues[] = {
    {0, 1, 30, Act::ToggleFullscreen}, {0, 1, 60, Act::Escape},  {0, 1, 140, Act::ToggleFullscreen},
    {0, 1, 150, Act::Escape},          {1, 1, 200, Act::Escape}, {2, 1, 250, Act::Escape},
};

// Pause: the first game resumes with ESC, then leaves by BACK TO MAIN MENU after the fade has
// settled, hovering on and off the button first.
constexpr Cue kPauseCues[] = {
    {0, 1, 20, Act::Escape},     {0, 2, 130, Act::PointAtBack}, {0, 2, 145, Act::PointAway},
    {0, 2, 160, Act::ClickBack}, {1, 1, 40, Act::Escape},       {2, 1, 40, Act::Escape},
};

// The names typed in each round's entries, in turn: \b is Backspace, \r is Enter. In the last
// game player 1 stays below the table, so player 2's entry comes first and alone.
struct NameCue {
    int round;
    int entry; // from 1
    const char* keys;
};
constexpr NameCue kNames[] = {
    {1, 1, "NUBX\bY\r"}, {2, 1, "ONE\r"}, {2, 2, "TWO\r"}, {3, 1, "LATE\r"}};
// A name screen ignores the keys of its first half second; the player starts typing after it.
constexpr int kFirstKeyFrame = 20;
constexpr int kKeyGap = 3;
constexpr int kHighScoreFrames = 40;

// Steering: each character keeps to its column and row unless it has something to chase.
constexpr int kHomeX = 150;
constexpr int kHomeRow1 = 160, kHomeRow2 = 320;
constexpr int kDeadBand = 8;     // closer than this to its aim a character holds still
constexpr int kMeetPeriod = 100; // player 2 flies to player 1 every other such stretch

// How each round's game is flown: after how much play each character seeks obstacles, so that
// the game ends, and whether player 1 chases coins.
struct Flight {
    int round;
    int huntAfter1;
    int huntAfter2;
    bool coins1;
};
constexpr Flight kFlights[] = {
    {0, 1000, 1000, true}, {1, 1000, 1000, true}, {2, 1000, 1000, true}, {3, 0, 2000, false}};

const Flight& flightOf(int round) {
    for (const Flight& flight : kFlights) {
        if (flight.round == round) {
            return flight;
        }
    }
    return kFlights[0];
}

void click(Uint16 x, Uint16 y, Uint8 button = SDL_BUTTON_LEFT) {
    pushMouse(SDL_MOUSEMOTION, x, y);
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y, button);
    pushMouse(SDL_MOUSEBUTTONUP, x, y, button);
}

void tap(SDLKey key, Uint16 unicode = 0) {
    pushKey(SDL_KEYDOWN, key, unicode);
    pushKey(SDL_KEYUP, key);
}

void perform(Act act) {
    switch (act) {
    case Act::ToggleDecorations:
        tap(SDLK_d, 'd');
        break;
    case Act::PointAtStart:
        pushMouse(SDL_MOUSEMOTION, kStartX, kStartY);
        break;
    case Act::PointAway:
        pushMouse(SDL_MOUSEMOTION, kAwayX, kAwayY);
        break;
    case Act::ClickStart:
        click(kStartX, kStartY);
        break;
    case Act::PointAtOnePlayer:
        pushMouse(SDL_MOUSEMOTION, kOnePlayerX, kModeY);
        break;
    case Act::ClickOnePlayer:
        click(kOnePlayerX, kModeY);
        break;
    case Act::ClickTwoPlayer:
        click(kTwoPlayerX, kModeY);
        break;
    case Act::RightClick:
        click(kOnePlayerX, kModeY, SDL_BUTTON_RIGHT);
        break;
    case Act::ClickExit:
        click(kExitX, kExitY);
        break;
    case Act::Escape:
        tap(SDLK_ESCAPE, 27);
        break;
    case Act::ToggleFullscreen:
        tap(SDLK_F11);
        break;
    case Act::PointAtBack:
        pushMouse(SDL_MOUSEMOTION, kBackX, kBackY);
        break;
    case Act::ClickBack:
        click(kBackX, kBackY);
        break;
    }
}

template <std::size_t N> void performCues(const Cue (&cues)[N], int round, int visit, int frame) {
    for (const Cue& cue : cues) {
        if (cue.round == round && cue.visit == visit && cue.frame == frame) {
            perform(cue.act);
        }
    }
}

void typeKey(char c) {
    if (c == '\b') {
        tap(SDLK_BACKSPACE, '\b');
    } else if (c == '\r') {
        tap(SDLK_RETURN, '\r');
    } else {
        tap(static_cast<SDLKey>(SDLK_a + (c - 'A')), static_cast<Uint16>(c));
    }
}

int centreY(const SDL_Rect& box) {
    return box.y + box.h / 2;
}

bool onScreen(const SDL_Rect& box) {
    return box.x + box.w > 0 && box.x < kScreenWidth;
}

// The row of the nearest obstacle still to come, or the home row if none is.
int nearestObstacleRow(const Player& player, int home) {
    const Sprite* nearest = nullptr;
    for (const Sprite& obstacle : obstacles) {
        if (obstacle.box.x + obstacle.box.w < player.box.x || obstacle.box.x >= kScreenWidth) {
            continue;
        }
        if (nearest == nullptr || obstacle.box.x < nearest->box.x) {
            nearest = &obstacle;
        }
    }
    return nearest != nullptr ? centreY(nearest->box) : home;
}

// The row farthest from the obstacles about to reach the character, nearest home among equals.
constexpr int kLookAhead = 250;
constexpr int kRowStep = 30;
int safestRow(const Player& player, int home) {
    int best = home;
    int bestGap = -1;
    for (int row = kRowStep; row < kScreenHeight - kRowStep; row += kRowStep) {
        int top = row - player.box.h / 2;
        int bottom = row + player.box.h / 2;
        int gap = kScreenHeight;
        for (const Sprite& obstacle : obstacles) {
            if (obstacle.box.x + obstacle.box.w < player.box.x ||
                obstacle.box.x > player.box.x + player.box.w + kLookAhead) {
                continue;
            }
            int above = top - (obstacle.box.y + obstacle.box.h);
            int below = obstacle.box.y - bottom;
            gap = std::min(gap, std::max({above, below, 0}));
        }
        if (gap > bestGap || (gap == bestGap && std::abs(row - home) < std::abs(best - home))) {
            best = row;
            bestGap = gap;
        }
    }
    return best;
}

struct Keys {
    SDLKey up, down, left, right;
};
constexpr Keys kArrows = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
constexpr Keys kLetters = {SDLK_w, SDLK_s, SDLK_a, SDLK_d};

void holdKey(bool held, bool wanted, SDLKey key) {
    if (held != wanted) {
        pushKey(wanted ? SDL_KEYDOWN : SDL_KEYUP, key);
    }
}

// Presses and lets go of the keys that take the character towards (x, y).
void steerTowards(const Player& player, const Keys& keys, int x, int y) {
    int dy = y - centreY(player.box);
    int dx = x - player.box.x;
    holdKey(player.keys.up, dy < -kDeadBand, keys.up);
    holdKey(player.keys.down, dy > kDeadBand, keys.down);
    holdKey(player.keys.left, dx < -kDeadBand, keys.left);
    holdKey(player.keys.right, dx > kDeadBand, keys.right);
}

bool spared(const Player& player) {
    return player.immune || player.falling;
}

bool touching(const Player& a, const Player& b) {
    return a.box.x < b.box.x + b.box.w && b.box.x < a.box.x + a.box.w &&
           a.box.y < b.box.y + b.box.h && b.box.y < a.box.y + a.box.h;
}

} // namespace

void ReplayPlayer::beforePass() {
    if (gameState != lastState_) {
        lastState_ = gameState;
        inState_ = 0;
        if (gameState == STATE_MENU) {
            ++round_;
        }
        if (gameState == STATE_PAUSE) {
            ++coverage_.pauses;
        }
    }
    ++inState_;
    switch (gameState) {
    case STATE_MENU:
        onMenu();
        break;
    case STATE_PLAY:
        onPlay();
        break;
    case STATE_PAUSE:
        onPause();
        break;
    case STATE_ENTRY_P1:
    case STATE_ENTRY_P2:
        onNameEntry();
        break;
    case STATE_HIGH_SCORES:
        onHighScores();
        break;
    default:
        break;
    }
}

void ReplayPlayer::onMenu() {
    playFrames_ = 0;
    entries_ = 0;
    performCues(kMenuCues, round_, 1, inState_);
}

void ReplayPlayer::onPlay() {
    ++playFrames_;
    if (playFrames_ == 1) {
        heartsBefore_ = player1.hearts + (playerCount() == 2 ? player2.hearts : 0);
        ++coverage_.games;
    }
    performCues(kPlayCues, round_, 1, playFrames_);
    steerPlayers();
}

void ReplayPlayer::onPause() {
    int visit = 0;
    // The pause visits of this game, counted by the cues of the play before them.
    for (const Cue& cue : kPlayCues) {
        if (cue.round == round_ && cue.act == Act::Escape && cue.frame <= playFrames_) {
            ++visit;
        }
    }
    performCues(kPauseCues, round_, visit, inState_);
}

// Coins while they fly by, away from obstacles otherwise; player 2 now and then to player 1, to
// push; at last into the obstacles.
void ReplayPlayer::steerPlayers() {
    const Flight& flight = flightOf(round_);
    bool hunting1 = playFrames_ > flight.huntAfter1;
    int aim1 = hunting1 ? nearestObstacleRow(player1, kHomeRow1) : safestRow(player1, kHomeRow1);
    if (flight.coins1 && onScreen(coin.box) && coin.box.x > player1.box.x) {
        aim1 = centreY(coin.box);
    }
    steerTowards(player1, kArrows, kHomeX, aim1);
    if (playerCount() != 2) {
        return;
    }
    bool hunting = playFrames_ > flight.huntAfter2;
    int aim2 = hunting ? nearestObstacleRow(player2, kHomeRow2) : safestRow(player2, kHomeRow2);
    if (!hunting && (playFrames_ / kMeetPeriod) % 2 == 1) {
        aim2 = centreY(player1.box);
    }
    steerTowards(player2, kLetters, kHomeX, aim2);
}

void ReplayPlayer::onNameEntry() {
    if (inState_ == 1) {
        ++entries_;
    }
    std::string keys;
    for (const NameCue& name : kNames) {
        if (name.round == round_ && name.entry == entries_) {
            keys = name.keys;
        }
    }
    int key = (inState_ - kFirstKeyFrame) / kKeyGap;
    if (inState_ >= kFirstKeyFrame && (inState_ - kFirstKeyFrame) % kKeyGap == 0 &&
        key < static_cast<int>(keys.size())) {
        typeKey(keys[key]);
    }
}

void ReplayPlayer::onHighScores() {
    if (inState_ != kHighScoreFrames) {
        return;
    }
    if (round_ % 2 == 1) {
        tap(SDLK_RETURN, '\r');
    } else {
        click(kAwayX, kAwayY);
    }
}

void ReplayPlayer::tallyGameEnd() {
    int coins = (timer1.bonus + (playerCount() == 2 ? timer2.bonus : 0)) / kCoinBonus;
    (playerCount() == 2 ? coverage_.twoPlayerCoins : coverage_.onePlayerCoins) += coins;
    coverage_.heartsLost += heartsBefore_;
}

void ReplayPlayer::afterPass() {
    coverage_.states.insert(gameState);
    bool fullscreen = (SDL_GetVideoSurface()->flags & SDL_FULLSCREEN) != 0;
    coverage_.fullscreenSeen = coverage_.fullscreenSeen || fullscreen;
    coverage_.windowedAgain = coverage_.windowedAgain || (coverage_.fullscreenSeen && !fullscreen);
    if (gameState == STATE_MENU) {
        coverage_.decorationsFlew = coverage_.decorationsFlew || !obstacles.empty();
        coverage_.decorationsCleared =
            coverage_.decorationsCleared || (decorationsOn == 0 && coverage_.decorationsFlew);
    }
    if (gameState == STATE_PLAY && playerCount() == 2 && touching(player1, player2) &&
        !spared(player1) && !spared(player2)) {
        ++coverage_.pushFrames;
    }
    if (gameState == STATE_GAME_OVER) {
        tallyGameEnd();
    }
    if (gameState == STATE_ENTRY_P2 && previousState_ == STATE_GAME_OVER) {
        coverage_.secondEntryAlone = true;
    }
    previousState_ = gameState;
}

} // namespace replay
