// The high-score screen: where each row is drawn, and which events lead back to the menu.
#include <SDL_ttf.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "media/assets.h"
#include "media/captions.h"
#include "play/gameState.h"
#include "scores/highScoreTable.h"
#include "screens/fittedText.h"
#include "screens/highScoreScreen.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::makeSheet;
using testing_support::screenPixel;
using testing_support::setKeyEvent;
using testing_support::setMouseEvent;

namespace {

// The bounds are inclusive: left and right are the outermost inked columns themselves.
struct Ink {
    int left, right, top; // -1 when nothing is inked
};

// The black (text) pixels of a window area, as the columns and first row they span.
Ink screenInk(int x0, int x1, int y0, int y1) {
    // The area is half open, taking in x0 and y0 but not x1 and y1, so neighbouring areas share no
    // pixel.
    Ink ink{-1, -1, -1};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (screenPixel(x, y) != 0) {
                continue;
            }
            // The -1 start has to be replaced rather than compared, since std::min would keep it
            // for good. For the right side std::max copes with -1 by itself.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            // Rows are scanned from the top, so the first inked one is kept and later rows leave
            // it alone.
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
        // The rendering holds one palette index per pixel, where 0 is background. The pitch, not
        // the width, leads from one row to the next.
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
    // In a rendering 100 wide whose last ink is in column 97, this gives -3. Added to the column
    // where the text ends, it tells where that ink must appear: 570 - 3 = 567.
    ink.right -= rendering->w; // from the right edge: -1 is the last column
    SDL_FreeSurface(rendering);
    return ink;
}

// Supplies the pictures and the state the high-score screen needs; each test fills the global
// table itself, and TearDown empties it again.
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
        // The list holds the addresses of the globals, so each can be both freed and set back to
        // null.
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
    // The rows differ in length so that left and right alignment can be told apart, and the
    // negative score brings in a minus sign.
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
        // Names are looked for in the left half of the window and scores in the right, so neither
        // measurement picks up the other's ink. This relies on the names here being short.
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

TEST_F(ScreensHighScoresTest, TheGoOnAndGoBackKeysOrALeftPressLeadBackToTheMenu) {
    struct Case {
        const char* what;
        bool key;
        Uint8 type;
        int which; // key symbol or mouse button
        bool leaves;
    };
    // Only a key or the left button going down leaves the screen. The releases are listed because
    // each press is followed by one, which must not count as a second command.
    const Case cases[] = {
        {"Enter", true, SDL_KEYDOWN, SDLK_RETURN, true},
        {"left press", false, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, true},
        {"Enter released", true, SDL_KEYUP, SDLK_RETURN, false},
        {"keypad Enter", true, SDL_KEYDOWN, SDLK_KP_ENTER, true},
        {"Esc", true, SDL_KEYDOWN, SDLK_ESCAPE, true},
        {"Backspace", true, SDL_KEYDOWN, SDLK_BACKSPACE, true},
        {"Space", true, SDL_KEYDOWN, SDLK_SPACE, true},
        {"Esc released", true, SDL_KEYUP, SDLK_ESCAPE, false},
        {"another key", true, SDL_KEYDOWN, SDLK_h, false},
        {"right press", false, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, false},
        {"left release", false, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, false},
        {"motion", false, SDL_MOUSEMOTION, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that leaves changes the state to the menu, so it is set back before each one.
        gameState = STATE_HIGH_SCORES;
        if (c.key) {
            setKeyEvent(c.type, static_cast<SDLKey>(c.which));
        } else {
            // All mouse cases use the same spot, so only the type of event and the button can make
            // the difference between them.
            setMouseEvent(c.type, 600, 470, static_cast<Uint8>(c.which));
        }
        handleHighScoresEvent(event); // with no click sound to play
        EXPECT_EQ(gameState, c.leaves ? STATE_MENU : STATE_HIGH_SCORES);
    }
}

namespace {

// The same position and height as the first row in the column test above, named here for the
// helpers that compare whole rows of pixels.
constexpr int kRowTop = 120;
constexpr int kRowHeight = 40;

// The first row as the screen shows it after a frame of the high-score screen.
std::vector<Uint32> firstRowShown(const std::string& name, Sint32 score) {
    // The table is replaced by a single entry, which puts it in the first row whatever its score.
    highScores = {{name, score, nullptr, nullptr}};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    showHighScores();
    // The pixels are copied line by line over the full window width, blank ones included, so
    // comparing two results also catches ink in the wrong place. The copy remains valid when the
    // screen is drawn over.
    std::vector<Uint32> row;
    for (int y = kRowTop; y < kRowTop + kRowHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            row.push_back(screenPixel(x, y));
        }
    }
    return row;
}

// The same row drawn by hand from a rendering of the name as the bytes are meant.
std::vector<Uint32> firstRowOf(SDL_Surface* name, Sint32 score) {
    // The function takes over the name surface and frees it, so callers pass in a fresh rendering
    // each time. It also clears the screen itself, so it does not matter which side of a
    // comparison is evaluated first.
    SDL_Surface* scoreText = TTF_RenderText_Solid(font, std::to_string(score).c_str(), textColor);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    applySurface(70, kRowTop, name, nullptr);
    // The score ends just before column 570: a text 60 wide starts at 510 and covers columns up to
    // 569.
    applySurface(static_cast<Sint16>(570 - scoreText->w), kRowTop, scoreText, nullptr);
    SDL_FreeSurface(name);
    SDL_FreeSurface(scoreText);
    std::vector<Uint32> row;
    for (int y = kRowTop; y < kRowTop + kRowHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            row.push_back(screenPixel(x, y));
        }
    }
    return row;
}

} // namespace

TEST_F(ScreensHighScoresTest, ANameIsDrawnAsItsBytesMean) {
    // The bytes C3 AB are the UTF-8 form of the letter that Latin-1 writes as the single byte EB.
    // In the third name C3 is followed by an ordinary parenthesis, which cannot continue a UTF-8
    // character.
    const std::string utf8 = "Zo\xc3\xab"; // as an editor of today writes it
    const std::string latin1 = "Zo\xeb";   // as an older one did
    const std::string broken = "Zo\xc3(x"; // no character at all
    EXPECT_EQ(firstRowShown(utf8, 300),
              firstRowOf(TTF_RenderUTF8_Solid(font, utf8.c_str(), textColor), 300));
    EXPECT_NE(firstRowShown(utf8, 300),
              firstRowOf(TTF_RenderText_Solid(font, utf8.c_str(), textColor), 300))
        << "not as mojibake";
    // TTF_RenderText_Solid reads its bytes as Latin-1. Names that are not valid UTF-8 are expected
    // to be drawn that way, the broken one included, where each byte becomes a character of its
    // own.
    EXPECT_EQ(firstRowShown(latin1, 300),
              firstRowOf(TTF_RenderText_Solid(font, latin1.c_str(), textColor), 300));
    EXPECT_EQ(firstRowShown(broken, 300),
              firstRowOf(TTF_RenderText_Solid(font, broken.c_str(), textColor), 300));
}

// SDL_ttf reads U+FEFF and U+FFFE anywhere in a text as byte-order marks, and after U+FFFE draws
// the rest of the row as boxes: the first is left out (it shows nothing anyway), the second is
// drawn as the replacement character.
TEST_F(ScreensHighScoresTest, NoCharacterOfANameTurnsTheRestOfItsRowIntoBoxes) {
    // These are the UTF-8 bytes of U+FEFF, U+FFFE and U+FFFD in turn. They are kept as separate
    // strings because a hex escape in C++ runs on over following hex digits, so a letter such as A
    // or B written straight after one would be swallowed.
    const std::string kNoBreakSpace = "\xef\xbb\xbf";
    const std::string kNonCharacter = "\xef\xbf\xbe";
    const std::string kReplacement = "\xef\xbf\xbd";
    const std::pair<std::string, std::string> cases[] = {
        {"Ann" + kNoBreakSpace + "Lee", "AnnLee"},
        {kNonCharacter + "Ann", kReplacement + "Ann"},
        {"A" + kNoBreakSpace + kNonCharacter + "B", "A" + kReplacement + "B"},
    };
    for (const auto& c : cases) {
        // The cleaned text is checked first and the drawn row after it, so a failure shows which
        // of the two steps went wrong.
        EXPECT_EQ(withoutByteOrderMarks(c.first), c.second);
        std::vector<Uint32> shown = firstRowShown(c.first, 300);
        EXPECT_EQ(shown, firstRowOf(TTF_RenderUTF8_Solid(font, c.second.c_str(), textColor), 300));
        // Only names with U+FFFE are compared with their raw rendering, since that is the
        // character that upsets what follows it.
        if (c.first.find(kNonCharacter) != std::string::npos) {
            EXPECT_NE(shown,
                      firstRowOf(TTF_RenderUTF8_Solid(font, c.first.c_str(), textColor), 300))
                << "the font engine would draw the rest swapped";
        }
    }
}

TEST_F(ScreensHighScoresTest, ALongNameIsCutBeforeItsScoreAndATypedOneNeverIs) {
    struct Case {
        const char* what;
        std::string name;
        Sint32 score;
        bool cut;
    };
    // INT32_MIN is written with eleven characters, the most a 32-bit score can need, and so leaves
    // a name the least room. The other names are far wider than the window and have to be cut.
    const Case cases[] = {
        {"the widest typed name beside the longest score", std::string(11, 'W'), INT32_MIN, false},
        {"a name of a line's length", std::string(1000, 'W'), 5, true},
        {"a name of several megabytes", std::string(5 * 1024 * 1024, 'i'), 5, true},
        {"a long UTF-8 name", std::string(300, 'x') + "\xc3\xab\xc3\xab\xc3\xab", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Uint32> shown = firstRowShown(c.name, c.score);
        SDL_Surface* score = TTF_RenderText_Solid(font, std::to_string(c.score).c_str(), textColor);
        // The score ends at column 570, so its width gives the column where the room for the name
        // stops.
        const int scoreLeft = 570 - score->w;
        SDL_FreeSurface(score);
        // The area ends just before the score, so only the name is measured. The screen still
        // holds the row drawn by firstRowShown, as the score rendering above was not put on it.
        Ink name = screenInk(0, scoreLeft, kRowTop, kRowTop + kRowHeight);
        if (c.cut) {
            EXPECT_LE(name.right, scoreLeft - 20) << "a gap stays before the score";
            // The two bounds together allow the last ink to lie 20 to 80 columns before the score.
            // For a score starting at 550 that is column 470 to 530. A name that was not drawn at
            // all would give -1 and fail here.
            EXPECT_GE(name.right, scoreLeft - 80) << "the name fills its room";
        } else {
            EXPECT_EQ(shown,
                      firstRowOf(TTF_RenderText_Solid(font, c.name.c_str(), textColor), c.score));
        }
    }
}

// This test has no fixture, so it starts SDL_ttf and opens the font itself.
TEST(FittedText, CutsWholeCharactersAndOnlyUTF8ThatTheFontEngineTakes) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Besides the lone byte EB and the two sequences that break off early, some well-formed
    // looking ones are refused: C0 AF spends two bytes on a character that fits in one, ED A0 80
    // encodes a surrogate, and the four-byte sequence lies beyond the 16-bit range.
    const Case cases[] = {
        {"PLAYER", true},        {"Zo\xc3\xab", true},
        {"\xe2\x82\xac", true},  {"Zo\xeb", false},
        {"\xc3", false},         {"\xc0\xaf", false},         // overlong
        {"\xed\xa0\x80", false}, {"\xf0\x9f\x98\x80", false}, // a surrogate; past U+FFFF
        {"\xe2\x82", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    }
    // The validity checks above need no font, so they have already run when the rest is skipped.
    if (TTF_Init() != 0) {
        GTEST_SKIP() << TTF_GetError();
    }
    TTF_Font* face =
        TTF_OpenFont((std::string(NUBELORA_DATA_DIR) + "/Funny Pages.ttf").c_str(), 28);
    ASSERT_NE(face, nullptr);
    std::string cut = fittedText(face, std::string(200, 'x') + "\xc3\xab\xc3\xab", 100);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_TRUE(isValidUtf8(cut));
    int w = 0;
    int h = 0;
    // The width is measured on the finished text, so the three dots have to fit into the 100
    // pixels as well.
    TTF_SizeUTF8(face, cut.c_str(), &w, &h);
    EXPECT_LE(w, 100);
    EXPECT_EQ(fittedText(face, "ACE", 100), "ACE");
    // A single pixel cannot hold even the dots, yet they are returned. The result can thus be
    // wider than asked for when the room is tiny.
    EXPECT_EQ(fittedText(face, "WWWWWW", 1), "...") << "nothing left but the mark of the cut";
    // Fonts have to be closed before TTF_Quit shuts the library down.
    TTF_CloseFont(face);
    TTF_Quit();
}
