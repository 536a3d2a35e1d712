// One main-loop pass of each screen in its steady state, timed beside the bare SDL calls it draws.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchSupport.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "scores/highScoreTable.h"
#include "screens/centring.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"
#include "screens/scrollingBackground.h"
#include "shell/assets.h"
#include "shell/captions.h"
#include "shell/gameState.h"
#include "shell/mainLoop.h"
#include "testSupport.h"

namespace {

using testing_support::ManualClock;
using testing_support::pushKey;
using testing_support::pushMouse;
using testing_support::ScratchGameDir;

constexpr int kPasses = 3000;    // timed pairs per screen: the 99th percentile is the 30th worst
constexpr int kWarmPasses = 300; // ten seconds of play: every field fills, immunity runs out
constexpr int kFieldFillLimit = 5000; // a field that never fills fails the benchmark
constexpr unsigned kSeed = 1234567;
constexpr int kSkyTiles = 3;
constexpr int kBusiestLevel = 9; // pause and game over come after play at this level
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

// The game started for real from a scratch directory, on the test clock: a pass never sleeps.
struct Session {
    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    Shell shell{};
    bool started = false;

    Session() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ManualClock::install();
        started = startUp(shell);
        std::srand(kSeed); // after start-up, which seeds from the time of day
    }
    ~Session() {
        if (started) {
            shutDown(shell);
        }
        ManualClock::uninstall();
    }
};

Session* session = nullptr;

void pass() {
    runMainLoopPass(session->shell);
}

void warm(int passes) {
    for (int i = 0; i < passes; ++i) {
        pass();
    }
}

// --- Floors: the calls a screen must make, made straight, drawing the state the game left. ---

void blit(SDL_Surface* picture, SDL_Rect* clip, int x, int y) {
    SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(picture, clip, screen, &at);
}

void blitCentred(SDL_Surface* picture, Sint16 y) {
    blit(picture, nullptr, centredX(picture->w), y);
}

void flip() {
    SDL_Flip(screen);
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

void floorMenu() {
    floorSky();
    for (const Sprite& decoration : obstacles) {
        floorSprite(decoration);
    }
    blit(titlePicture, nullptr, centredX(titlePicture->w), 0);
    blit(fullscreenHintCaption, nullptr, kHintX, kHintBottom - fullscreenHintCaption->h);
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
    blit(pauseBackground, nullptr, 0, 0);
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
    blitCentred(session->shell.nameField.textSurface, kNameFieldY);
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
        SDL_Surface* name = TTF_RenderText_Solid(font, highScores[i].name.c_str(), textColor);
        SDL_Surface* points = TTF_RenderText_Solid(font, score, textColor);
        blit(name, nullptr, kTableNameX, y);
        blit(points, nullptr, kTableScoreRight - points->w, y);
        SDL_FreeSurface(name);
        SDL_FreeSurface(points);
    }
    flip();
}

// --- Steady states, reached as a player would or by setting what a long game would have set. ---

// A hit is undone between passes, so both characters fly on, tested against every obstacle, and
// the game never ends.
void keepBothFlying() {
    for (Player* player : {&player1, &player2}) {
        player->falling = false;
        player->hearts = kStartHearts;
    }
}

bool fieldIsFull() {
    return static_cast<Sint32>(obstacles.size()) == maxSprites - 1;
}

// A two-player game that has reached a level and holds it, its field full of obstacles.
bool enterPlay(int level) {
    onePlayerButton.clicked = 0;
    twoPlayerButton.clicked = 1;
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

void benchPlay(benchmark::State& state, int level) {
    if (!enterPlay(level)) {
        state.SkipWithError("the obstacle field never filled");
        return;
    }
    bench_support::measurePair(state, "play, 2P, level " + std::to_string(level), pass, floorPlay,
                               keepBothFlying);
}

void benchMenu(benchmark::State& state) {
    gameState = STATE_MENU;
    startButton.clicked = 0;
    decorationsOn = 1;
    pushMouse(SDL_MOUSEMOTION, kStartButtonX, kStartButtonY);
    warm(kWarmPasses);
    bench_support::measurePair(state, "menu, decorations", pass, floorMenu);
}

void benchPause(benchmark::State& state) {
    if (!enterPlay(kBusiestLevel)) {
        state.SkipWithError("the obstacle field never filled");
        return;
    }
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    warm(kWarmPasses);
    bench_support::measurePair(state, "pause", pass, floorPause);
}

void fillTable(const char* namePattern, Sint32 firstScore, Sint32 step) {
    highScores.clear();
    for (std::size_t i = 0; i < kTableLimit; ++i) {
        char name[kNameLimit + 1];
        std::snprintf(name, sizeof name, namePattern, static_cast<int>(i));
        insertHighScore(name, firstScore - step * static_cast<Sint32>(i));
    }
}

// Two players out after some thirteen seconds, player 1 halfway through typing a name.
void benchGameOver(benchmark::State& state) {
    if (!enterPlay(kBusiestLevel)) {
        state.SkipWithError("the obstacle field never filled");
        return;
    }
    fillTable("PILOT %d", 700, 100); // low enough for both scores to enter
    gameState = STATE_GAME_OVER;
    timer1.pause();
    timer2.pause();
    pass();
    for (char letter : std::string("ALICE")) {
        pushKey(SDL_KEYDOWN, static_cast<SDLKey>(letter - 'A' + SDLK_a), letter);
    }
    warm(kWarmPasses);
    if (gameState != STATE_ENTRY_P1) {
        state.SkipWithError("player 1's name entry did not open");
        return;
    }
    bench_support::measurePair(state, "game over, 2P, name entry", pass, floorGameOver);
}

void benchHighScores(benchmark::State& state) {
    fillTable("LONGNAME%03d", 9999999, 111111); // seven full rows, the widest texts
    gameState = STATE_HIGH_SCORES;
    warm(kWarmPasses);
    bench_support::measurePair(state, "high scores, full table", pass, floorHighScores);
}

void registerScreens() {
    auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Iterations(kPasses)
            ->Unit(benchmark::kMicrosecond);
    };
    add("menu", benchMenu);
    for (int level : {0, 3, 6, kBusiestLevel}) {
        std::string name = "play/level:" + std::to_string(level);
        add(name.c_str(), [level](benchmark::State& state) { benchPlay(state, level); });
    }
    add("pause", benchPause);
    add("gameOver", benchGameOver);
    add("highScores", benchHighScores);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Session game;
    if (!game.started) {
        return 1;
    }
    session = &game;
    registerScreens();
    benchmark::RunSpecifiedBenchmarks();
    bench_support::printTable();
    benchmark::Shutdown();
    return 0;
}
