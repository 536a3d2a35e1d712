// The button: its strict hot area, the hover blip, the click latch and where its label lands.
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <vector>

#include "media/assets.h"
#include "media/clips.h"
#include "play/gameState.h"
#include "screens/button.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::makeSheet;
using testing_support::screenPixel;
using testing_support::setKeyEvent;
using testing_support::setMouseEvent;

namespace {

// The box starts at (100, 100) and is 50 by 40, so its far edges lie at column 150 and row 140.
// Points on the edges count as outside, which leaves columns 101 to 149 and rows 101 to 139 as the
// hot area.
constexpr Sint16 kBoxX = 100;
constexpr Sint16 kBoxY = 100;
constexpr Uint16 kBoxW = 50;
constexpr Uint16 kBoxH = 40;
// The inside point keeps enough distance from the edges that the tests can move up to 10 columns
// right and 5 rows down, to (130, 125), without leaving the box.
constexpr Uint16 kInsideX = 120;
constexpr Uint16 kInsideY = 120;
constexpr Uint16 kOutsideX = 10;
constexpr Uint16 kOutsideY = 10;

// Ten seconds of silence: long enough that every sound started in a test is still playing when
// the test counts the busy channels.
std::vector<Uint8> silence(22050 * 4 * 10);

// Each test gets a fresh button on the menu screen, and the sounds it starts stay countable. The
// button also depends on globals (event, gameState, leftPressState, pointer, clickSound), so SetUp
// puts those it needs into a known state and TearDown releases what was allocated.
class ScreensButtonTest : public testing_support::HeadlessTest {
  protected:
    // gtest constructs the fixture before it calls SetUp, so the flag is already set when the base
    // class runs its own SetUp.
    ScreensButtonTest() { withAudio = true; }
    void SetUp() override {
        HeadlessTest::SetUp();
        // The clip table has to be filled before button.setUp below, because a button given no
        // size of its own takes its box from the clip.
        setClips();
        buttonSheet = makeSheet(600, 200);
        // The chunk does not copy the samples but points into the silence vector, which therefore
        // has to outlive it and must not be resized. SDL_mixer also wants the audio device open
        // before this call.
        clickSound = Mix_QuickLoad_RAW(silence.data(), static_cast<Uint32>(silence.size()));
        gameState = STATE_MENU;
        // Without these two resets, a press or pointer position left over from an earlier test
        // could pair up with the first event of this one.
        leftPressState = kNoPressState;
        pointer = Pointer{};
        button.setUp("OK", kBoxX, kBoxY, &buttonClips[kWideHighlight], kBoxW, kBoxH);
    }
    void TearDown() override {
        button.destroy();
        // Channel -1 means all channels. They stop before the chunk they play from is freed.
        Mix_HaltChannel(-1);
        // This frees the chunk's own record only; the samples stay with the vector, ready for the
        // next test.
        Mix_FreeChunk(clickSound);
        clickSound = nullptr;
        SDL_FreeSurface(buttonSheet);
        buttonSheet = nullptr;
        // Closing the mixer keeps its channel count; with none left, a later test of this process
        // that asks about a channel finds none instead of freed memory.
        Mix_AllocateChannels(0);
        HeadlessTest::TearDown();
    }
    // One mouse event as the main loop delivers it: noted, then handled by the button.
    void send(Uint8 type, Uint16 x, Uint16 y, Uint8 which = SDL_BUTTON_LEFT) {
        // The helper fills the global event, which the next two lines then read.
        setMouseEvent(type, x, y, which);
        notePointerEvent(event);
        button.handleEvent(event);
    }
    void clickAt(Uint16 x, Uint16 y, Uint8 which = SDL_BUTTON_LEFT) {
        // The pair contains no motion, so a click made this way on its own leaves hovered at 0.
        send(SDL_MOUSEBUTTONDOWN, x, y, which);
        send(SDL_MOUSEBUTTONUP, x, y, which);
    }
    // The highlight is recognised by which clip the button points at, not by any pixels, so
    // nothing has to be drawn first.
    bool highlighted() const { return button.clip == button.hoverClip; }
    // This counts channels busy now. It equals the number of sounds started only because the
    // silence outlasts a test and nothing halts a channel in between.
    static int soundsStarted() { return Mix_Playing(-1); }

    Button button{};
};

} // namespace

TEST_F(ScreensButtonTest, EveryEdgeOfTheBoxIsOutside) {
    struct Case {
        Uint16 x, y;
        bool inside;
    };
    // The first row of cases moves along x at a fixed y of 120, the second along y at a fixed x of
    // 120. Each pair steps across one edge by a single pixel.
    const Case cases[] = {
        {100, 120, false}, {101, 120, true}, {149, 120, true}, {150, 120, false},
        {120, 100, false}, {120, 101, true}, {120, 139, true}, {120, 140, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        button.clicked = 0;
        // Cases 101 and 149 follow each other inside the box. If hovered stayed at 1, the second
        // would count as the same stay and play no blip, giving one sound instead of two.
        button.hovered = 0;
        Mix_HaltChannel(-1);
        EXPECT_EQ(insideBox(button.box, c.x, c.y), c.inside);
        send(SDL_MOUSEMOTION, c.x, c.y);
        EXPECT_EQ(highlighted(), c.inside);
        EXPECT_EQ(button.hovered, c.inside ? 1 : 0);
        clickAt(c.x, c.y);
        EXPECT_EQ(button.clicked, c.inside ? 1 : 0);
        EXPECT_EQ(soundsStarted(), c.inside ? 2 : 0) << "hover blip and click sound";
    }
}

TEST_F(ScreensButtonTest, AZeroBoxCanNeverBeHoveredOrClicked) {
    // Since edges are outside, a hit would need a coordinate both above 0 and below 0, which none
    // can satisfy. The null clip offers no size to fall back on either.
    button.setUp("", 0, 0, nullptr, 0, 0);
    for (Uint16 p : {0, 1, 200}) {
        send(SDL_MOUSEMOTION, p, p);
        clickAt(p, p);
    }
    EXPECT_EQ(button.hovered, 0);
    EXPECT_EQ(button.clicked, 0);
    EXPECT_EQ(soundsStarted(), 0);
}

TEST_F(ScreensButtonTest, TheHoverBlipPlaysOncePerStayOfThePointer) {
    send(SDL_MOUSEMOTION, kInsideX, kInsideY);
    send(SDL_MOUSEMOTION, kInsideX + 5, kInsideY);
    send(SDL_MOUSEMOTION, kInsideX + 10, kInsideY + 5);
    EXPECT_EQ(soundsStarted(), 1);
    // Leaving the box ends the stay, so the next motion inside begins a new one and the count goes
    // from 1 to 2.
    send(SDL_MOUSEMOTION, kOutsideX, kOutsideY);
    EXPECT_FALSE(highlighted());
    EXPECT_EQ(button.hovered, 0);
    send(SDL_MOUSEMOTION, kInsideX, kInsideY);
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(soundsStarted(), 2);
}

TEST_F(ScreensButtonTest, PressInsideAndReleaseOutsideIsNoClick) {
    send(SDL_MOUSEBUTTONDOWN, kInsideX, kInsideY);
    // A press highlights by itself, without a motion before it. No stay begins, which is why the
    // test ends with no sound at all.
    EXPECT_TRUE(highlighted());
    send(SDL_MOUSEBUTTONUP, kOutsideX, kOutsideY);
    EXPECT_EQ(button.clicked, 0);
    EXPECT_TRUE(highlighted()) << "a release outside leaves the highlight as it was";
    EXPECT_EQ(soundsStarted(), 0);
}

// The place of the press is not compared with the box; what counts is that press and release
// happen in the same game state. Here both fall in the menu, so the release inside clicks.
TEST_F(ScreensButtonTest, PressElsewhereOnTheSameScreenAndReleaseInsideClicks) {
    send(SDL_MOUSEBUTTONDOWN, kOutsideX, kOutsideY);
    send(SDL_MOUSEBUTTONUP, kInsideX, kInsideY);
    EXPECT_EQ(button.clicked, 1);
    EXPECT_EQ(button.hovered, 0) << "no motion was seen, so no stay began";
    EXPECT_EQ(soundsStarted(), 1);
}

TEST_F(ScreensButtonTest, RightAndMiddleButtonsNeverHighlightOrClick) {
    for (Uint8 which : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)}) {
        clickAt(kInsideX, kInsideY, which);
        EXPECT_FALSE(highlighted());
        EXPECT_EQ(button.clicked, 0);
    }
    EXPECT_EQ(soundsStarted(), 0);
}

TEST_F(ScreensButtonTest, OnePressGivesOneClickOnly) {
    clickAt(kInsideX, kInsideY);
    ASSERT_EQ(button.clicked, 1);
    // Clearing the flag by hand means any later 1 can only come from a second click.
    button.clicked = 0;
    // The same release seen again, as the frame re-reads the last event, and once more as a
    // fresh event: the press is used up.
    button.trackPointer();
    EXPECT_TRUE(highlighted());
    send(SDL_MOUSEBUTTONUP, kInsideX, kInsideY);
    EXPECT_EQ(button.clicked, 0);
    EXPECT_EQ(soundsStarted(), 1) << "one click sound";
}

TEST_F(ScreensButtonTest, AReleaseWhosePressWasOnAnotherScreenDoesNotClick) {
    // The press is remembered together with the state it came in. Released in the pause screen it
    // no longer matches, yet the pointer is inside, so the highlight still appears.
    gameState = STATE_PLAY;
    send(SDL_MOUSEBUTTONDOWN, kInsideX, kInsideY);
    gameState = STATE_PAUSE;
    send(SDL_MOUSEBUTTONUP, kInsideX, kInsideY);
    EXPECT_EQ(button.clicked, 0);
    EXPECT_TRUE(highlighted());
}

// The blip belongs to the motion that begins a stay, which the event handling has already heard.
TEST_F(ScreensButtonTest, TrackingThePointerHighlightsButNeverBlipsOrClicks) {
    // The event is noted but not passed to handleEvent, so whatever changes in the button is the
    // work of trackPointer alone.
    setMouseEvent(SDL_MOUSEMOTION, kInsideX, kInsideY);
    notePointerEvent(event);
    button.trackPointer();
    button.trackPointer();
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(button.hovered, 0);
    setMouseEvent(SDL_MOUSEBUTTONDOWN, kInsideX, kInsideY);
    notePointerEvent(event);
    // The release is only placed in the global event, and trackPointer must not take it for the
    // end of a click.
    setMouseEvent(SDL_MOUSEBUTTONUP, kInsideX, kInsideY);
    button.trackPointer();
    EXPECT_EQ(button.clicked, 0);
    EXPECT_EQ(soundsStarted(), 0);
}

// Each frame sets the button up afresh and then tracks the pointer, after whatever event came last.
TEST_F(ScreensButtonTest, TheHighlightStaysUnderAPointerThatHasNotMoved) {
    // setUp drops the highlight, and trackPointer brings it back from the noted pointer position.
    auto nextFrame = [this] {
        button.setUp("OK", kBoxX, kBoxY, &buttonClips[kWideHighlight], kBoxW, kBoxH);
        button.trackPointer();
    };
    send(SDL_MOUSEMOTION, kInsideX, kInsideY);
    for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
        // A key event carries no coordinates, so the position noted at the last motion has to
        // survive it.
        setKeyEvent(type, SDLK_d, 'd');
        notePointerEvent(event);
        button.handleEvent(event);
        nextFrame();
        EXPECT_TRUE(highlighted()) << "after a key " << (type == SDL_KEYDOWN ? "press" : "release");
    }
    EXPECT_EQ(soundsStarted(), 1) << "still the one stay";

    // The pointer leaves the window: nothing is under it any more.
    event = SDL_Event{};
    // SDL 1.2 reports the mouse leaving the window as an active event with the mouse-focus bit set
    // and a gain of 0.
    event.type = SDL_ACTIVEEVENT;
    event.active.state = SDL_APPMOUSEFOCUS;
    event.active.gain = 0;
    notePointerEvent(event);
    nextFrame();
    EXPECT_FALSE(highlighted());
    // The button did not handle this event and setUp keeps a stay, so it is trackPointer that ends
    // it.
    EXPECT_EQ(button.hovered, 0);
}

TEST_F(ScreensButtonTest, SetUpRemovesTheHighlightButKeepsTheStay) {
    send(SDL_MOUSEMOTION, kInsideX, kInsideY);
    SDL_Surface* label = button.label;
    button.setUp("OK", kBoxX, kBoxY, &buttonClips[kWideHighlight], kBoxW, kBoxH);
    EXPECT_FALSE(highlighted());
    EXPECT_EQ(button.hovered, 1);
    EXPECT_EQ(button.label, label) << "the same text is not rendered again";
    send(SDL_MOUSEMOTION, kInsideX + 1, kInsideY);
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(soundsStarted(), 1) << "no second blip for the same stay";
}

TEST_F(ScreensButtonTest, WithoutAHighlightSizeTheBoxTakesTheHighlightSize) {
    button.setUp("OK", 180, 360, &buttonClips[kWideHighlight]);
    EXPECT_EQ(button.box.w, 280);
    EXPECT_EQ(button.box.h, 140);
}

TEST_F(ScreensButtonTest, ASilentMixerStillCountsTheHoverAndTheClick) {
    // The pointer is set to null after freeing so that TearDown does not free the chunk a second
    // time; SDL_mixer accepts a null chunk there.
    Mix_FreeChunk(clickSound);
    clickSound = nullptr;
    send(SDL_MOUSEMOTION, kInsideX, kInsideY);
    EXPECT_EQ(button.hovered, 1) << "the blip is not retried at every motion";
    clickAt(kInsideX, kInsideY);
    EXPECT_EQ(button.clicked, 1);
}

namespace {

// The leftmost screen column in rows [top, bottom) holding a black (text) pixel; -1 if none.
int leftmostInk(int top, int bottom) {
    // Columns are the outer loop, so the first black pixel met is also the leftmost one.
    for (int x = 0; x < kScreenWidth; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (screenPixel(x, y) == 0) {
                return x;
            }
        }
    }
    return -1;
}

// The leftmost inked column of a text rendering.
int leftmostInk(SDL_Surface* text) {
    SDL_LockSurface(text);
    int found = -1;
    for (int x = 0; x < text->w && found < 0; ++x) {
        for (int y = 0; y < text->h; ++y) {
            // A solid rendering has one byte per pixel, with 0 for the background. Rows are pitch
            // bytes apart, which can be more than the width.
            Uint8* row = static_cast<Uint8*>(text->pixels) + y * text->pitch;
            if (row[x] != 0) {
                found = x;
                break;
            }
        }
    }
    SDL_UnlockSurface(text);
    return found;
}

} // namespace

TEST_F(ScreensButtonTest, TheLabelIsCentredOnTheHighlightEvenWhenWiderThanIt) {
    const Sint16 x = 250; // room on the left for the wide label
    for (const char* text : {"1P", "WIDER THAN ITS HIGHLIGHT"}) {
        SCOPED_TRACE(text);
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
        button.setUp(text, x, kBoxY, &buttonClips[kSmallHighlight]);
        button.show();
        ASSERT_NE(button.label, nullptr);
        // For a label wider than the highlight the difference is negative: a highlight of 100 and
        // a label of 160 would give x - 30, so the text sticks out equally on both sides.
        int labelX = x + (buttonClips[kSmallHighlight].w - button.label->w) / 2;
        int labelY = kBoxY + (buttonClips[kSmallHighlight].h - button.label->h) / 2;
        // The rendering may begin with blank columns, so its own first inked column is added to
        // the place where the label starts.
        EXPECT_EQ(leftmostInk(labelY, labelY + button.label->h),
                  labelX + leftmostInk(button.label));
        if (button.label->w > buttonClips[kSmallHighlight].w) {
            EXPECT_LT(labelX, x);
        }
    }
}
