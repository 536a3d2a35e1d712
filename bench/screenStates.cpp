// The benchmarks' game session, the steady states they measure and the floor of every screen.
#include "screenStates.h"

#include <SDL_ttf.h>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "media/assets.h"
#include "media/captions.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "scores/highScoreTable.h"
#include "screens/centring.h"
#include "screens/keyHints.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"
#include "system/present.h"

namespace bench_states {

using testing_support::ManualClock;
using testing_support::pushMouse;

namespace {

constexpr int kWarmPasses = 300;      // ten seconds of play: every field fills, immunity runs out
constexpr int kFieldFillLimit = 5000; // a field that never fills fails the benchmark
constexpr unsigned kSeed = 1234567;
constexpr int kSkyTiles = 3;
// Where the screens put things, as their own modules lay them out.
constexpr int kHeartSpacing = 40;
constexpr Sint16 kPlayScoreRow = 5;
constexpr Sint16 kHintX = 10;
constexpr int kHintBottom = 470;
constexpr Sint16 kResultCaptionY = 40;
constexpr Sint16 kResultHeadingsY = 80;
constexpr Sint16 kResultScoresY = 130;
constexpr Sint16 kResultNewHighY = 240;
constexpr Sint16 kResultEnterNameY = 280;
constexpr Sint16 kTableHeadingY = 25;
constexpr Sint16 kTableColumnsY = 80;
constexpr int kTableFirstRowY = 120;
constexpr int kTableRowHeight = 40;
constexpr Sint16 kTableNameX = 70;
constexpr int kTableScoreRight = 570;
// The pointer rests on START, so the menu draws a highlight as a player's menu mostly does.
constexpr Uint16 kStartButtonX = 320;
constexpr Uint16 kStartButtonY = 215;

// A picture drawn through the game's own blit: by its opaque runs where the game noted them, else
// by SDL, so a floor frame draws each picture as the game does.
void blit(SDL_Surface* picture, SDL_Rect* clip, int x, int y) {
    applySurface(x, y, picture, clip);
}

void blitCentred(SDL_Surface* picture, Sint16 y) {
    blit(picture, nullptr, centredX(picture->w), y);
}

// The game's own way of showing a frame, so a floor frame costs what the game's does to show. Every
// pass also looks at the event queue, which on sdl12-compat pumps SDL 2's events, a microsecond a
// frame: the floor pumps them as well, and so makes every SDL call the pass must make.
void flip() {
    SDL_PumpEvents();
    presentScreen(screen);
}

void floorSky() {
    for (int tile = 0; tile < kSkyTiles; ++tile) {
        blit(backgroundPicture, nullptr, backgroundX + tile * backgroundPicture->w, 0);
    }
}

void floorSprite(const Sprite& sprite) {
    blit(sprite.picture, sprite.clip, sprite.box.x, sprite.box.y);
}

void floorButton(const Button& button) {
    int areaW = button.hoverClip != nullptr ? button.hoverClip->w : 0;
    int areaH = button.hoverClip != nullptr ? button.hoverClip->h : 0;
    blit(button.label, nullptr, button.box.x + (areaW - button.label->w) / 2,
         button.box.y + (areaH - button.label->h) / 2);
    blit(buttonSheet, button.clip, button.box.x, button.box.y);
}

void floorScore(Sint32 score, int placement, Sint16 y) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(score));
    SDL_Surface* rendering = TTF_RenderText_Solid(font, text, textColor);
    Sint16 x = 0;
    scoreLeftEdge(placement, rendering->w, &x);
    blit(rendering, nullptr, x, y);
    SDL_FreeSurface(rendering);
}

bool fieldIsFull() {
    return static_cast<Sint32>(obstacles.size()) == maxSprites - 1;
}

} // namespace

Session* session = nullptr;

Session::Session(Display display) {
    if (display == Display::Headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ManualClock::install();
    started = startUp(loop);
    std::srand(kSeed); // after start-up, which seeds from the time of day
}

Session::~Session() {
    if (started) {
        shutDown(loop);
    }
    ManualClock::uninstall();
}

void pass() {
    runMainLoopPass(session->loop);
}

void warm(int passes) {
    for (int i = 0; i < passes; ++i) {
        pass();
    }
}

void enterMenuWithDecorations() {
    gameState = STATE_MENU;
    startButton.clicked = 0;
    decorationsOn = 1;
    pushMouse(SDL_MOUSEMOTION, kStartButtonX, kStartButtonY);
    warm(kWarmPasses);
}

void keepBothFlying() {
    for (Player* player : {&player1, &player2}) {
        player->falling = false;
        player->hearts = kStartHearts;
    }
}

bool enterPlay(int level) {
    startTwoPlayerGame();
    speedLevel = level;
    maxSprites = kFirstMaxSprites + level; // each step of the ramp adds one
    difficultyInterval = INT32_MAX;
    for (int i = 0; i < kFieldFillLimit; ++i) {
        pass();
        keepBothFlying();
        if (i >= kWarmPasses && fieldIsFull()) {
            return true;
        }
    }
    return false;
}

void fillTable(const char* namePattern, Sint32 firstScore, Sint32 step) {
    highScores.clear();
    for (std::size_t i = 0; i < kTableLimit; ++i) {
        char name[kNameLimit + 1];
        std::snprintf(name, sizeof name, namePattern, static_cast<int>(i));
        insertHighScore(name, firstScore - step * static_cast<Sint32>(i));
    }
}

void floorMenu() {
    floorSky();
    for (const Sprite& decoration : obstacles) {
        floorSprite(decoration);
    }
    blit(titlePicture, nullptr, centredX(titlePicture->w), 0);
    blit(fullscreenHintCaption, nullptr, kHintX, kHintBottom - fullscreenHintCaption->h);
    drawMenuKeyHints(); // one blit of the hint rendered at start-up
    floorButton(startButton);
    floorButton(exitButton);
    flip();
}

void floorPlay() {
    floorSky();
    floorSprite(coin);
    floorSprite(player1);
    floorSprite(player2);
    for (const Sprite& obstacle : obstacles) {
        floorSprite(obstacle);
    }
    for (int i = 0; i < player1.hearts; ++i) {
        blit(heartPicture, nullptr, kHeartSpacing * i, 0);
    }
    for (int i = 1; i <= player2.hearts; ++i) {
        blit(heartPicture, nullptr, kScreenWidth - kHeartSpacing * i, 0);
    }
    floorScore(timer1.score, SCORE_LEFT_NEAR, kPlayScoreRow);
    floorScore(timer2.score, SCORE_RIGHT_NEAR, kPlayScoreRow);
    flip();
}

void floorPause() {
    blit(pausedScene, nullptr, 0, 0);
    blit(pauseBackground, nullptr, 0, 0);
    floorSettledPause();
}

void floorSettledPause() {
    blit(pauseCaption, nullptr, centredX(pauseCaption->w), centredY(pauseCaption->h));
    floorButton(backButton);
    flip();
}

void floorGameOver() {
    blit(menuBackground, nullptr, 0, 0);
    blitCentred(scoreCaption, kResultCaptionY);
    blitCentred(playerHeadingsCaption, kResultHeadingsY);
    floorScore(timer1.score, SCORE_LEFT_FAR, kResultScoresY);
    floorScore(timer2.score, SCORE_RIGHT_FAR, kResultScoresY);
    blitCentred(player1HighScoreCaption, kResultNewHighY);
    blitCentred(enterNameCaption2, kResultEnterNameY);
    blitCentred(session->loop.nameField.textSurface, kNameFieldY);
    drawGameOverHint(true); // one blit of the hint rendered at start-up
    flip();
}

void floorHighScores() {
    blit(menuBackground, nullptr, 0, 0);
    blitCentred(highScoreCaption, kTableHeadingY);
    blitCentred(tableHeadingsCaption, kTableColumnsY);
    for (std::size_t i = 0; i < highScores.size(); ++i) {
        const int y = kTableFirstRowY + kTableRowHeight * static_cast<int>(i);
        char score[16];
        std::snprintf(score, sizeof score, "%d", static_cast<int>(highScores[i].score));
        // The score first: its width tells how much room the name has.
        SDL_Surface* points = TTF_RenderText_Solid(font, score, textColor);
        SDL_Surface* name = TTF_RenderUTF8_Solid(font, highScores[i].name.c_str(), textColor);
        blit(name, nullptr, kTableNameX, y);
        blit(points, nullptr, kTableScoreRight - points->w, y);
        SDL_FreeSurface(name);
        SDL_FreeSurface(points);
    }
    flip();
}

} // namespace bench_states
