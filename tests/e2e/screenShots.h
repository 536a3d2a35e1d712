// Reading the game's screens from captures: its pictures, its text, and where each one stands.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <functional>
#include <string>
#include <vector>

#include "xSession.h"

namespace e2e {

using testing_support::Picture;

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kTextPoints = 28;
constexpr int kHintPoints = 20;

// Left edge of a picture w wide centred across the window, the game's way (odd margins lean left).
inline int centredX(int w) {
    return (kScreenW - w) / 2;
}

// The game's pictures and font as the build made them, for comparing captures with.
class GameLook {
  public:
    GameLook();
    ~GameLook();
    GameLook(const GameLook&) = delete;
    GameLook& operator=(const GameLook&) = delete;

    bool loaded() const;
    SDL_Surface* background() const { return background_.get(); }
    SDL_Surface* menuBackground() const { return menuBackground_.get(); }
    SDL_Surface* title() const { return title_.get(); }
    SDL_Surface* heart() const { return heart_.get(); }
    SDL_Surface* buttonSheet() const { return buttonSheet_.get(); }
    // The sheet of poses of player 1 (1) or player 2 (2).
    SDL_Surface* characterSheet(int player) const;

    // The text as the game renders it (black, solid), or null for an empty text.
    Picture render(const std::string& text, int points = kTextPoints) const;
    int widthOf(const std::string& text, int points = kTextPoints) const;
    int heightOf(const std::string& text, int points = kTextPoints) const;

  private:
    TTF_Font* fontOf(int points) const;
    Picture background_, menuBackground_, title_, heart_, buttonSheet_, player1Sheet_,
        player2Sheet_;
    TTF_Font* font_ = nullptr;
    TTF_Font* hintFont_ = nullptr;
};

// A capture or picture in one plain 0xRRGGBB format; null if the file cannot be read.
Picture loadPicture(const std::string& path);
Uint32 rgbAt(SDL_Surface* picture, int x, int y);

// --- Text -----------------------------------------------------------------------------------

// Pixels that disagree between the rendering drawn at (x, y) and the black pixels of the shot,
// over the rendering and a thin margin round it. The game draws nothing else pure black, so 0
// means exactly this text stands there and nothing else black touches it.
int textMismatches(SDL_Surface* shot, SDL_Surface* rendering, int x, int y);
bool showsText(const GameLook& look, SDL_Surface* shot, const std::string& text, int x, int y,
               int points = kTextPoints);
bool showsCentredText(const GameLook& look, SDL_Surface* shot, const std::string& text, int y,
                      int points = kTextPoints);
// Where a button's label stands: centred on its highlight area, as the game places labels.
SDL_Rect labelBox(const GameLook& look, const std::string& text, const SDL_Rect& area);
bool showsLabel(const GameLook& look, SDL_Surface* shot, const std::string& text,
                const SDL_Rect& area);
// Any pure black pixel in the rectangle: text, since nothing else is drawn pure black.
bool hasBlack(SDL_Surface* shot, const SDL_Rect& area);

// Where a number of width w is drawn across the window.
using Placement = std::function<int(int w)>;
// The one candidate whose rendering stands at row y by placement in the shot; -1 if none does.
int readNumber(const GameLook& look, SDL_Surface* shot, int y, const Placement& placement,
               const std::vector<int>& candidates);
// Scores the game may show after elapsedMs of play: flying time plus up to maxCoins coins.
std::vector<int> possibleScores(int elapsedMs, int maxCoins);

// --- Pictures -------------------------------------------------------------------------------

// The share of the non-white (not colour-keyed) pixels of clip of picture that the shot shows
// unchanged at (x, y).
double pictureShare(SDL_Surface* shot, SDL_Surface* picture, const SDL_Rect& clip, int x, int y);
// The share of the pixels of area that show the menu background picture as it is.
double menuBackgroundShare(const GameLook& look, SDL_Surface* shot, const SDL_Rect& area);
// Mean difference per colour channel between the shot and the menu background picture.
double distanceFromMenuBackground(const GameLook& look, SDL_Surface* shot);

// The share of the non-white pixels of clip of sheet, drawn at (x, y) at the given alpha over
// the sky at phase, that the shot shows so; pixels above row fromRow are not looked at.
double spriteShare(const GameLook& look, SDL_Surface* shot, int phase, SDL_Surface* sheet,
                   const SDL_Rect& clip, int x, int y, Uint8 alpha, int fromRow = 0);

// The scrolling sky: how far it has scrolled (the picture's column at the window's left edge),
// or -1 if the shot does not show it over most of the window.
int skyPhase(const GameLook& look, SDL_Surface* shot, double minShare = 0.6);
// Pixels of area that the sky at phase does not explain: what flies in front of it.
int foregroundPixels(const GameLook& look, SDL_Surface* shot, int phase, const SDL_Rect& area);

// --- Hearts ---------------------------------------------------------------------------------

enum class HeartLook { Shown, Gone, Hidden };
// The see-through heart at (x, 0) over the sky: shown, gone (plain sky), or hidden behind
// something that flies past.
HeartLook heartAt(const GameLook& look, SDL_Surface* shot, int phase, int x);
constexpr int kHeartsUnknown = -1;  // some place is hidden
constexpr int kHeartsDisorder = -2; // a gap in the row, or a heart beyond the third
// The hearts in a row of places first, first + step, ...: how many, read in order.
int heartsShown(const GameLook& look, SDL_Surface* shot, int phase, int firstX, int step);
constexpr int kPlayer1HeartX = 0;
constexpr int kPlayer1HeartStep = 40;
constexpr int kPlayer2HeartX = 600;
constexpr int kPlayer2HeartStep = -40;

// --- Screens --------------------------------------------------------------------------------

// The areas of the buttons' highlights, on which their labels are centred (START and EXIT
// answer on a smaller area inside theirs).
constexpr SDL_Rect kStartArea = {205, 160, 280, 140};
constexpr SDL_Rect kExitArea = {205, 300, 280, 140};
constexpr SDL_Rect kOnePlayerArea = {70, 240, 180, 160};
constexpr SDL_Rect kTwoPlayerArea = {390, 240, 180, 160};
constexpr SDL_Rect kBackArea = {180, 360, 280, 140};
// Points well inside the hot areas, for the pointer.
constexpr int kStartX = 320, kStartY = 215;
constexpr int kExitX = 320, kExitY = 355;
// Where the pointer rests when it must point at nothing: inside the window, so keys reach it.
constexpr int kRestX = 320, kRestY = 470;

bool isMenu(const GameLook& look, SDL_Surface* shot);
bool isModeChoice(const GameLook& look, SDL_Surface* shot);
bool isPlay(const GameLook& look, SDL_Surface* shot);
bool isPause(const GameLook& look, SDL_Surface* shot);
bool isOnePlayerGameOver(const GameLook& look, SDL_Surface* shot);
bool isTwoPlayerGameOver(const GameLook& look, SDL_Surface* shot);
bool isHighScores(const GameLook& look, SDL_Surface* shot);

// Where the scores stand on play and game-over screens.
int scoreCentre(int w);
int scoreLeftNear(int w);
int scoreRightNear(int w);
int scoreLeftFar(int w);
int scoreRightFar(int w);
constexpr int kPlayScoreY = 5;
constexpr int kGameOverScoreY = 130;

// Milliseconds on a steady clock, for timing what the test sees.
long long nowMs();

} // namespace e2e
