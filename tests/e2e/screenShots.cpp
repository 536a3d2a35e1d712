// Reading the game's screens from captures: the game's own pictures and font, compared pixel by
// pixel with what the X display shows.
#include "screenShots.h"

#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace e2e {

// Serves twice: rgbAt uses it as a mask that drops the top byte of a pixel, and the share
// functions use it as the colour key that marks the see-through parts of a picture.
static constexpr Uint32 kWhite = 0xFFFFFF;
static constexpr Uint32 kBlack = 0x000000;
static constexpr int kTextMargin = 2; // around a text, where no other black may stand
// Out of 255, so a drawn heart moves each channel about 39% of the way from the sky to the heart's
// own colour.
static constexpr Uint8 kHeartAlpha = 100;
static constexpr int kBlendTolerance = 4; // SDL's blend rounds its own way
static constexpr double kHeartShare = 0.85;
static constexpr int kForegroundTolerance = 24; // summed over the three channels
// skyPhase compares only every 8th column and 12th row, 80 by 40 or 3200 points for each phase,
// because it has to try every column of the sky picture.
static constexpr int kPhaseStepX = 8;
static constexpr int kPhaseStepY = 12;
// Both the game-over and the high-score screens leave these strips of the menu background bare.
static constexpr SDL_Rect kBareLeft = {0, 0, 60, 480};
static constexpr SDL_Rect kBareRight = {580, 0, 60, 340};
static constexpr double kBareShare = 0.97;
static constexpr int kTitleX = 70;
static constexpr double kTitleShare = 0.95;
static constexpr int kHintX = 10;
static constexpr int kHintBottom = 470;

long long nowMs() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set, but its zero means nothing: only
    // differences between two readings are of use.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// --- Pictures -------------------------------------------------------------------------------

Picture loadPicture(const std::string& path) {
    Picture loaded(IMG_Load(path.c_str()));
    if (loaded == nullptr) {
        return nullptr;
    }
    // An image file may decode to a palette or to 24-bit pixels, while rgbAt reads 32-bit ones, so
    // the conversion has to come before any comparison.
    return testing_support::plainPicture(loaded.get());
}

// Needs a 32-bit surface and a point inside it, as nothing is checked here. The pitch counts
// bytes, so the row is found with a byte pointer and only then indexed by whole pixels.
Uint32 rgbAt(SDL_Surface* picture, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch;
    return reinterpret_cast<const Uint32*>(row)[x] & kWhite;
}

static bool inside(SDL_Surface* picture, int x, int y) {
    return x >= 0 && y >= 0 && x < picture->w && y < picture->h;
}

static int channel(Uint32 rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

// Runs from 0 to 765. For example 0x102030 against 0x112233 gives 1 + 2 + 3 = 6.
static int colourDistance(Uint32 a, Uint32 b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        sum += std::abs(channel(a, shift) - channel(b, shift));
    }
    return sum;
}

static std::string dataFile(const std::string& name) {
    return std::string(NUBELORA_DATA_DIR) + "/" + name;
}

// Reports no failure itself: a picture or font that cannot be loaded stays null, and loaded()
// tells of it afterwards.
GameLook::GameLook()
    : background_(loadPicture(dataFile("background.png"))),
      menuBackground_(loadPicture(dataFile("menu_background.png"))),
      title_(loadPicture(dataFile("title.png"))), heart_(loadPicture(dataFile("heart.png"))),
      buttonSheet_(loadPicture(dataFile("buttonSheet.png"))),
      player1Sheet_(loadPicture(dataFile("character.png"))),
      player2Sheet_(loadPicture(dataFile("character1.png"))) {
    // SDL_ttf may already be running, so it is started only when needed. If it will not start,
    // both fonts keep their null defaults.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        return;
    }
    font_ = TTF_OpenFont(dataFile("Funny Pages.ttf").c_str(), kTextPoints);
    hintFont_ = TTF_OpenFont(dataFile("Funny Pages.ttf").c_str(), kHintPoints);
}

// SDL_ttf must still be running when the fonts are closed, so TTF_Quit may not be called while a
// GameLook lives.
GameLook::~GameLook() {
    if (font_ != nullptr) {
        TTF_CloseFont(font_);
    }
    if (hintFont_ != nullptr) {
        TTF_CloseFont(hintFont_);
    }
}

// To be checked before anything else is asked of the object: the accessors hand out these pointers
// as they are, null included.
bool GameLook::loaded() const {
    return background_ && menuBackground_ && title_ && heart_ && buttonSheet_ && player1Sheet_ &&
           player2Sheet_ && font_ != nullptr && hintFont_ != nullptr;
}

SDL_Surface* GameLook::characterSheet(int player) const {
    return player == 2 ? player2Sheet_.get() : player1Sheet_.get();
}

// Just two sizes are open. Every value but kHintPoints gets the 28-point font, so a third size
// would need a font and a case of its own here.
TTF_Font* GameLook::fontOf(int points) const {
    return points == kHintPoints ? hintFont_ : font_;
}

Picture GameLook::render(const std::string& text, int points) const {
    if (text.empty()) {
        return nullptr;
    }
    // The solid renderer makes an 8-bit palette surface. inkAt relies on that, so the result must
    // not be converted to the plain format or read with rgbAt.
    return Picture(TTF_RenderText_Solid(fontOf(points), text.c_str(), SDL_Color{0, 0, 0, 0}));
}

int GameLook::widthOf(const std::string& text, int points) const {
    int w = 0;
    int h = 0;
    TTF_SizeText(fontOf(points), text.c_str(), &w, &h);
    return w;
}

int GameLook::heightOf(const std::string& text, int points) const {
    int w = 0;
    int h = 0;
    TTF_SizeText(fontOf(points), text.c_str(), &w, &h);
    return h;
}

// --- Text -----------------------------------------------------------------------------------

static bool inkAt(SDL_Surface* rendering, int x, int y) {
    // One byte per pixel here, unlike in rgbAt. Rows are stepped by the pitch because they may be
    // padded beyond the width.
    const Uint8* row = static_cast<const Uint8*>(rendering->pixels) + y * rendering->pitch;
    return row[x] != 0; // the solid renderer's background is colour 0
}

int textMismatches(SDL_Surface* shot, SDL_Surface* rendering, int x, int y) {
    int mismatches = 0;
    // The loop starts before the rendering and ends after it, so a 30 by 20 text is checked over
    // 34 by 24 pixels.
    for (int row = -kTextMargin; row < rendering->h + kTextMargin; ++row) {
        for (int col = -kTextMargin; col < rendering->w + kTextMargin; ++col) {
            // Points outside the shot count neither for nor against, so a text that crosses the
            // edge is judged by its visible part alone.
            if (!inside(shot, x + col, y + row)) {
                continue;
            }
            // The bounds test must come first: in the margin col and row can be negative, and
            // inkAt would read outside the surface. Margin points count as no ink, so black there
            // is a mismatch.
            bool ink = inside(rendering, col, row) && inkAt(rendering, col, row);
            bool black = rgbAt(shot, x + col, y + row) == kBlack;
            mismatches += ink != black ? 1 : 0;
        }
    }
    return mismatches;
}

bool showsText(const GameLook& look, SDL_Surface* shot, const std::string& text, int x, int y,
               int points) {
    Picture rendering = look.render(text, points);
    // An empty text has no rendering and is never shown. A single wrong pixel is enough to refuse,
    // so the position must be exact too.
    return rendering != nullptr && textMismatches(shot, rendering.get(), x, y) == 0;
}

bool showsCentredText(const GameLook& look, SDL_Surface* shot, const std::string& text, int y,
                      int points) {
    return showsText(look, shot, text, centredX(look.widthOf(text, points)), y, points);
}

// For instance a label 100 by 30 on START's area {205, 160, 280, 140} stands at x = 205 + 90 = 295
// and y = 160 + 55 = 215.
SDL_Rect labelBox(const GameLook& look, const std::string& text, const SDL_Rect& area) {
    int w = look.widthOf(text);
    int h = look.heightOf(text);
    return SDL_Rect{static_cast<Sint16>(area.x + (area.w - w) / 2),
                    static_cast<Sint16>(area.y + (area.h - h) / 2), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
}

bool showsLabel(const GameLook& look, SDL_Surface* shot, const std::string& text,
                const SDL_Rect& area) {
    SDL_Rect box = labelBox(look, text, area);
    return showsText(look, shot, text, box.x, box.y);
}

bool hasBlack(SDL_Surface* shot, const SDL_Rect& area) {
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (inside(shot, x, y) && rgbAt(shot, x, y) == kBlack) {
                return true;
            }
        }
    }
    return false;
}

int readNumber(const GameLook& look, SDL_Surface* shot, int y, const Placement& placement,
               const std::vector<int>& candidates) {
    for (int candidate : candidates) {
        // Each candidate is rendered first because its place depends on its width: a number with
        // more digits starts further left when centred. The first match wins, and -1 cannot be
        // mistaken for a score, as scores start at 0.
        Picture rendering = look.render(std::to_string(candidate));
        if (rendering != nullptr &&
            textMismatches(shot, rendering.get(), placement(rendering->w), y) == 0) {
            return candidate;
        }
    }
    return -1;
}

std::vector<int> possibleScores(int elapsedMs, int maxCoins) {
    static constexpr int kCoinBonus = 1000;
    static constexpr int kSlack = 50; // the test's clock and the game's need not agree exactly
    std::vector<int> scores;
    for (int coins = 0; coins <= maxCoins; ++coins) {
        // One point for each 10 ms flown, plus half a second of slack. With 3000 ms and one coin
        // the list holds 0 to 350 and 1000 to 1350, 702 numbers. From 9500 ms on, the ranges of
        // neighbouring coin counts overlap and numbers repeat, which readNumber tolerates.
        for (int flown = 0; flown <= elapsedMs / 10 + kSlack; ++flown) {
            scores.push_back(coins * kCoinBonus + flown);
        }
    }
    return scores;
}

// These five fit Placement, so readNumber can take them directly. For a number 100 wide they give
// 270 in the centre, 175 and 365 for the near pair, 115 and 425 for the far pair; each pair
// mirrors about the middle of the window.
int scoreCentre(int w) {
    return (kScreenW - w) / 2;
}
int scoreLeftNear(int w) {
    return (kScreenW - w) / 4 + 40;
}
int scoreRightNear(int w) {
    return (3 * (kScreenW - w)) / 4 - 40;
}
int scoreLeftFar(int w) {
    return (kScreenW - w) / 4 - 20;
}
int scoreRightFar(int w) {
    return (3 * (kScreenW - w)) / 4 + 20;
}

// --- Pictures on screen ---------------------------------------------------------------------

double pictureShare(SDL_Surface* shot, SDL_Surface* picture, const SDL_Rect& clip, int x, int y) {
    int drawn = 0;
    int same = 0;
    for (int row = 0; row < clip.h; ++row) {
        for (int col = 0; col < clip.w; ++col) {
            Uint32 colour = rgbAt(picture, clip.x + col, clip.y + row);
            // White pixels are colour-keyed and never reach the screen, so they say nothing about
            // the match; those beyond the shot cannot be read at all.
            if (colour == kWhite || !inside(shot, x + col, y + row)) {
                continue;
            }
            ++drawn;
            same += rgbAt(shot, x + col, y + row) == colour ? 1 : 0;
        }
    }
    // With nothing to compare the answer is 0, which avoids dividing by zero and keeps an unseen
    // picture below any positive threshold.
    return drawn == 0 ? 0.0 : static_cast<double>(same) / drawn;
}

// Unlike pictureShare this does not clip: area must not be empty and must lie within both the shot
// and the menu background.
double menuBackgroundShare(const GameLook& look, SDL_Surface* shot, const SDL_Rect& area) {
    int same = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            same += rgbAt(shot, x, y) == rgbAt(look.menuBackground(), x, y) ? 1 : 0;
        }
    }
    return static_cast<double>(same) / (area.w * area.h);
}

double distanceFromMenuBackground(const GameLook& look, SDL_Surface* shot) {
    long long sum = 0;
    for (int y = 0; y < kScreenH; ++y) {
        for (int x = 0; x < kScreenW; ++x) {
            sum += colourDistance(rgbAt(shot, x, y), rgbAt(look.menuBackground(), x, y));
        }
    }
    // Dividing by three channels for each of the 640 by 480 pixels puts the result between 0,
    // identical, and 255.
    return static_cast<double>(sum) / (3.0 * kScreenW * kScreenH);
}

static Uint32 skyAt(const GameLook& look, int phase, int x, int y) {
    SDL_Surface* sky = look.background();
    // The sky repeats sideways: on a picture 1000 wide, phase 900 and x 250 read column 150. Only
    // x wraps, so y must lie within the picture.
    return rgbAt(sky, (x + phase) % sky->w, y);
}

static Uint32 blend(Uint32 source, Uint32 under, Uint8 alpha) {
    Uint32 mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int s = channel(source, shift);
        int d = channel(under, shift);
        // A source of 200 over 50 at alpha 100 gives 50 + 150 * 100 / 255 = 108. The result stays
        // between the two colours, so no channel spills into its neighbour, and alpha 255 gives
        // the source itself.
        mixed |= static_cast<Uint32>(d + (s - d) * alpha / 255) << shift;
    }
    return mixed;
}

// Judges each channel alone: a difference of 4 in all three passes, while 5 in just one fails.
static bool closeTo(Uint32 a, Uint32 b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(channel(a, shift) - channel(b, shift)) > kBlendTolerance) {
            return false;
        }
    }
    return true;
}

double spriteShare(const GameLook& look, SDL_Surface* shot, int phase, SDL_Surface* sheet,
                   const SDL_Rect& clip, int x, int y, Uint8 alpha, int fromRow) {
    int drawn = 0;
    int same = 0;
    for (int row = 0; row < clip.h; ++row) {
        for (int col = 0; col < clip.w; ++col) {
            Uint32 colour = rgbAt(sheet, clip.x + col, clip.y + row);
            // The bounds test also protects the skyAt call below, which needs a point inside the
            // window.
            if (colour == kWhite || !inside(shot, x + col, y + row) || y + row < fromRow) {
                continue;
            }
            // The sprite is rebuilt as it should look over this very piece of sky, so a wrong
            // phase spoils the comparison even when the sprite stands in the right place.
            Uint32 expected = blend(colour, skyAt(look, phase, x + col, y + row), alpha);
            ++drawn;
            same += closeTo(rgbAt(shot, x + col, y + row), expected) ? 1 : 0;
        }
    }
    return drawn == 0 ? 0.0 : static_cast<double>(same) / drawn;
}

int skyPhase(const GameLook& look, SDL_Surface* shot, double minShare) {
    int samples = (kScreenW / kPhaseStepX) * (kScreenH / kPhaseStepY);
    int bestPhase = -1;
    // The required share is the starting score to beat, so a phase must exceed it: at the default
    // 0.6 that takes at least 1921 of the 3200 points. If none does, bestPhase stays -1.
    int bestSame = static_cast<int>(minShare * samples);
    for (int phase = 0; phase < look.background()->w; ++phase) {
        int same = 0;
        for (int y = 0; y < kScreenH; y += kPhaseStepY) {
            for (int x = 0; x < kScreenW; x += kPhaseStepX) {
                same += rgbAt(shot, x, y) == skyAt(look, phase, x, y) ? 1 : 0;
            }
        }
        // On a tie the smaller phase is kept.
        if (same > bestSame) {
            bestSame = same;
            bestPhase = phase;
        }
    }
    return bestPhase;
}

int foregroundPixels(const GameLook& look, SDL_Surface* shot, int phase, const SDL_Rect& area) {
    int count = 0;
    // The int casts give std::max two arguments of one type, since SDL_Rect's fields are narrower.
    // Clamping to the window lets callers pass areas that hang over its edge.
    for (int y = std::max(0, int(area.y)); y < std::min(kScreenH, area.y + area.h); ++y) {
        for (int x = std::max(0, int(area.x)); x < std::min(kScreenW, area.x + area.w); ++x) {
            bool differs =
                colourDistance(rgbAt(shot, x, y), skyAt(look, phase, x, y)) > kForegroundTolerance;
            count += differs ? 1 : 0;
        }
    }
    return count;
}

// --- Hearts ---------------------------------------------------------------------------------

HeartLook heartAt(const GameLook& look, SDL_Surface* shot, int phase, int x) {
    SDL_Surface* heart = look.heart();
    int drawn = 0;
    int shown = 0;
    int gone = 0;
    for (int row = 0; row < heart->h; ++row) {
        for (int col = 0; col < heart->w; ++col) {
            Uint32 colour = rgbAt(heart, col, row);
            if (colour == kWhite || !inside(shot, x + col, row)) {
                continue;
            }
            Uint32 sky = skyAt(look, phase, x + col, row);
            Uint32 seen = rgbAt(shot, x + col, row);
            ++drawn;
            shown += closeTo(seen, blend(colour, sky, kHeartAlpha)) ? 1 : 0;
            // Bare sky must match exactly, while the blended heart is allowed the rounding
            // tolerance.
            gone += seen == sky ? 1 : 0;
        }
    }
    // Something flying past spoils both counts. With 1000 heart pixels, 850 must look blended for
    // Shown or bare for Gone; anything less certain is Hidden.
    if (shown >= kHeartShare * drawn) {
        return HeartLook::Shown;
    }
    return gone >= kHeartShare * drawn ? HeartLook::Gone : HeartLook::Hidden;
}

int heartsShown(const GameLook& look, SDL_Surface* shot, int phase, int firstX, int step) {
    // One place more than a player's three hearts: a fourth heart would be a fault too.
    static constexpr int kPlaces = 4;
    int count = 0;
    bool gap = false;
    for (int place = 0; place < kPlaces; ++place) {
        HeartLook seen = heartAt(look, shot, phase, firstX + step * place);
        // One hidden place makes the whole count unsure, so the caller should look at another
        // capture rather than trust a partial number.
        if (seen == HeartLook::Hidden) {
            return kHeartsUnknown;
        }
        if (seen == HeartLook::Gone) {
            gap = true;
        } else if (gap || place == kPlaces - 1) {
            // Shown, Shown, Gone, Gone counts 2, but Shown, Gone, Shown ends here, as does a heart
            // in the fourth place. The order runs along step, so player 2's row is read from x =
            // 600 leftwards.
            return kHeartsDisorder;
        } else {
            ++count;
        }
    }
    return count;
}

// --- Screens --------------------------------------------------------------------------------

static bool showsTitle(const GameLook& look, SDL_Surface* shot) {
    SDL_Surface* title = look.title();
    SDL_Rect whole = {0, 0, static_cast<Uint16>(title->w), static_cast<Uint16>(title->h)};
    return pictureShare(shot, title, whole, kTitleX, 0) >= kTitleShare;
}

static bool showsHint(const GameLook& look, SDL_Surface* shot) {
    static const std::string kHint = "F11 Toggle Fullscreen on/off";
    // The hint is placed by its bottom edge: a text 24 high starts at row 446.
    int y = kHintBottom - look.heightOf(kHint, kHintPoints);
    return showsText(look, shot, kHint, kHintX, y, kHintPoints);
}

bool isMenu(const GameLook& look, SDL_Surface* shot) {
    // The mode choice has the same title and hint, so only the button labels tell the two screens
    // apart.
    return showsTitle(look, shot) && showsHint(look, shot) &&
           showsLabel(look, shot, "START", kStartArea) && showsLabel(look, shot, "EXIT", kExitArea);
}

bool isModeChoice(const GameLook& look, SDL_Surface* shot) {
    return showsTitle(look, shot) && showsHint(look, shot) &&
           showsLabel(look, shot, "1P", kOnePlayerArea) &&
           showsLabel(look, shot, "2P", kTwoPlayerArea);
}

bool isPlay(const GameLook& look, SDL_Surface* shot) {
    static constexpr double kPlaySkyShare = 0.7;
    // Sky over most of the window is not enough: the title or the pause text in front of it means
    // another screen. The share asked for is stricter than skyPhase's default.
    return skyPhase(look, shot, kPlaySkyShare) >= 0 && !showsTitle(look, shot) &&
           !isPause(look, shot);
}

bool isPause(const GameLook& look, SDL_Surface* shot) {
    static const std::string kPause = "PAUSE";
    int y = (kScreenH - look.heightOf(kPause)) / 2;
    // Looks at the two texts alone, so whatever lies behind them has no say, provided it puts no
    // pure black in or close around them.
    return showsText(look, shot, kPause, centredX(look.widthOf(kPause)), y) &&
           showsLabel(look, shot, "BACK TO MAIN MENU", kBackArea);
}

static bool onMenuBackground(const GameLook& look, SDL_Surface* shot) {
    return menuBackgroundShare(look, shot, kBareLeft) >= kBareShare &&
           menuBackgroundShare(look, shot, kBareRight) >= kBareShare;
}

bool isOnePlayerGameOver(const GameLook& look, SDL_Surface* shot) {
    // Both game-over screens pass the background test; the heading and its row decide which one it
    // is.
    return onMenuBackground(look, shot) && showsCentredText(look, shot, "YOUR SCORE", 80);
}

bool isTwoPlayerGameOver(const GameLook& look, SDL_Surface* shot) {
    return onMenuBackground(look, shot) && showsCentredText(look, shot, "SCORE", 40) &&
           showsCentredText(look, shot, "PLAYER 1         PLAYER 2", 80);
}

// Its left margin holds the marks of the rows that can be watched.
bool isHighScores(const GameLook& look, SDL_Surface* shot) {
    // The heading at row 25 sets this screen apart from the game-over ones, whose right strip is
    // just as bare.
    return menuBackgroundShare(look, shot, kBareRight) >= kBareShare &&
           showsCentredText(look, shot, "HIGH SCORE", 25);
}

} // namespace e2e
