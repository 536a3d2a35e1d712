// The high-score screen: where each row is drawn, and which events lead back to the menu.
#include <SDL_ttf.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "scores/highScoreTable.h"
#include "screens/highScoreScreen.h"
#include "shell/assets.h"
#include "shell/captions.h"
#include "shell/gameState.h"
#include "shell/window.h"
#include "testSupport.h"

using testing_support::makeSheet;
using testing_support::screenPixel;
using testing_support::setKeyEvent;
using testing_support::setMouseEvent;

namespace {

struct Ink {
    int left, right, top; // -1 when nothing is inked
};

// The black (text) pixels of a window area, as the columns and first row they span.
Ink screenInk(int x0, int x1, int y0, int y1) {
    Ink ink{-1, -1, -1};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (screenPixel(x, y) != 0) {
                continue;
            }
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = ink.top < 0 ? y : ink.top;
        }
    }
    return ink;
}

// The same for a text rendering, in its own coordinates.
Ink renderingInk(const std::string& text) {
    SDL_Surface* rendering = TTF_RenderText_Solid(font, text.c_str(), textColor);
    Ink ink{-1, -1, -1};
    SDL_LockSurface(rendering);
    for (int y = 0; y < rendering->h; ++y) {
        Uint8* row = static_cast<Uint8*>(rendering->pixels) + y * rendering->pitch;
        for (int x = 0; x < rendering->w; ++x) {
            if (row[x] == 0) {
                continue;
            }
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = ink.top < 0 ? y : ink.top;
        }
    }
    SDL_UnlockSurface(rendering);
    ink.right -= rendering->w; // from the right edge: -1 is the last column
    SDL_FreeSurface(rendering);
    return ink;
}

class ScreensHighScoresTest : public testing_support::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        menuBackground = makeSheet(640, 480);
        highScoreCaption = makeSheet(200, 30);
        tableHeadingsCaption = makeSheet(400, 30);
        gameState = STATE_HIGH_SCORES;
    }
    void TearDown() override {
        for (SDL_Surface** picture : {&menuBackground, &highScoreCaption, &tableHeadingsCaption}) {
            SDL_FreeSurface(*picture);
            *picture = nullptr;
        }
        highScores.clear();
        HeadlessTest::TearDown();
    }
};

} // namespace

TEST_F(ScreensHighScoresTest, NamesStartAtColumn70AndScoresEndAtColumn570) {
    highScores = {{"ACE", 1234567, nullptr, nullptr},
                  {"BO", 42, nullptr, nullptr},
                  {"CY", 5, nullptr, nullptr},
                  {"DEE", -30, nullptr, nullptr}};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    showHighScores(); // the music cannot start here; the table is drawn all the same
    for (std::size_t i = 0; i < highScores.size(); ++i) {
        const HighScoreEntry& entry = highScores[i];
        SCOPED_TRACE(entry.name);
        int rowTop = 120 + 40 * static_cast<int>(i); // position 3 starts at row 240
        Ink name = renderingInk(entry.name);
        Ink score = renderingInk(std::to_string(entry.score));
        Ink nameShown = screenInk(0, kScreenWidth / 2, rowTop, rowTop + 40);
        Ink scoreShown = screenInk(kScreenWidth / 2, kScreenWidth, rowTop, rowTop + 40);
        EXPECT_EQ(nameShown.left, 70 + name.left);
        EXPECT_EQ(nameShown.top, rowTop + name.top);
        EXPECT_EQ(scoreShown.right, 570 + score.right);
        EXPECT_EQ(scoreShown.top, rowTop + score.top);
        EXPECT_EQ(entry.nameSurface, nullptr) << "no rendering outlives its frame";
        EXPECT_EQ(entry.scoreSurface, nullptr);
    }
}

TEST_F(ScreensHighScoresTest, OnlyEnterOrALeftPressLeadsBackToTheMenu) {
    struct Case {
        const char* what;
        bool key;
        Uint8 type;
        int which; // key symbol or mouse button
        bool leaves;
    };
    const Case cases[] = {
        {"Enter", true, SDL_KEYDOWN, SDLK_RETURN, true},
        {"left press", false, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, true},
        {"Enter released", true, SDL_KEYUP, SDLK_RETURN, false},
        {"another key", true, SDL_KEYDOWN, SDLK_SPACE, false},
        {"right press", false, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, false},
        {"left release", false, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, false},
        {"motion", false, SDL_MOUSEMOTION, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameState = STATE_HIGH_SCORES;
        if (c.key) {
            setKeyEvent(c.type, static_cast<SDLKey>(c.which));
        } else {
            setMouseEvent(c.type, 600, 470, static_cast<Uint8>(c.which));
        }
        handleHighScoresEvent(); // with no click sound to play
        EXPECT_EQ(gameState, c.leaves ? STATE_MENU : STATE_HIGH_SCORES);
    }
}
