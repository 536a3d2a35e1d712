// Every screen from the keyboard, through the main loop: the keys pushed onto SDL's queue, one
// pass of the loop each, and what each screen must then show.
#include <SDL_mixer.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/mainLoop.h"
#include "app/options.h"
#include "media/assets.h"
#include "media/clips.h"
#include "media/volume.h"
#include "play/gameState.h"
#include "play/keyBindings.h"
#include "play/newGame.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "scores/highScoreTable.h"
#include "screens/buttonFocus.h"
#include "screens/controlsOverlay.h"
#include "screens/controlsScreen.h"
#include "screens/keyHints.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "screens/pauseScreen.h"
#include "screens/soundKeys.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::pushKey;

namespace {

enum class Screen { Menu, ModeChoice, Play, Pause, HighScores, NameEntry };

const char* nameOf(Screen screen) {
    static const char* const kNames[] = {"menu",  "1P/2P choice", "play",
                                         "pause", "high scores",  "name entry"};
    return kNames[static_cast<int>(screen)];
}

// A key as the keyboard sends it: its symbol and the character it types.
struct Key {
    SDLKey sym;
    Uint16 unicode;
};

class GameKeys : public testing_support::StartedGameTest {
  protected:
    void SetUp() override {
        pointer.known = false; // no mouse moved yet in this run
        StartedGameTest::SetUp();
    }
    void TearDown() override {
        // The way out sets the game back: the next case starts as a fresh run of the game would.
        StartedGameTest::TearDown();
        closeNameEntryKeys();
        dir.remove("settings.txt");
    }

    // One pass of the main loop with the key pressed and released in it.
    void press(Key key) {
        pushKey(SDL_KEYDOWN, key.sym, key.unicode);
        pushKey(SDL_KEYUP, key.sym, key.unicode);
        ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
    }
    void passes(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
        }
    }

    // Brings the game to the screen with the keyboard alone where a player would; the name entry
    // of a game whose only character is out (the table has room for any score).
    void reach(Screen screen) {
        passes(1);
        switch (screen) {
        case Screen::Menu:
            break;
        case Screen::ModeChoice:
            press({SDLK_RETURN, '\r'});
            break;
        case Screen::Play:
            press({SDLK_RETURN, '\r'});
            press({SDLK_RETURN, '\r'});
            break;
        case Screen::Pause:
            reach(Screen::Play);
            press({SDLK_ESCAPE, 27});
            break;
        case Screen::HighScores:
            press({SDLK_h, 'h'});
            break;
        case Screen::NameEntry:
            reach(Screen::Play);
            player1.hearts = 0;
            player1.falling = true;
            player1.box.y = 500;
            passes(2);
            ManualClock::advance(kNameEntryGuardMs + 100);
            break;
        }
    }
};

struct KeyCase {
    Screen screen;
    std::vector<Key> keys;
    GameState state;
    const char* shows; // what else must hold, in words; checked by the case's test below
    std::function<bool(const MainLoopState&)> holds;
};

bool modeChoiceShown(const MainLoopState&) {
    return startButton.clicked == 1 && playerCount() == 0;
}
bool startExitShown(const MainLoopState&) {
    return startButton.clicked == 0 && playerCount() == 0;
}
bool players(int count) {
    return playerCount() == count;
}
bool highlighted(const Button& button) {
    return button.clip == button.hoverClip && button.hoverClip != nullptr;
}
bool soundOn(const MainLoopState&) {
    return !soundLevel.muted;
}
bool soundOff(const MainLoopState&) {
    return soundLevel.muted;
}

const Key kEnter = {SDLK_RETURN, '\r'}, kSpace = {SDLK_SPACE, ' '}, kEsc = {SDLK_ESCAPE, 27},
          kUp = {SDLK_UP, 0}, kDown = {SDLK_DOWN, 0}, kRight = {SDLK_RIGHT, 0},
          kTab = {SDLK_TAB, '\t'}, kH = {SDLK_h, 'h'}, kM = {SDLK_m, 'm'},
          kMinus = {SDLK_MINUS, '-'}, kF1 = {SDLK_F1, 0}, kKeypadEnter = {SDLK_KP_ENTER, '\r'},
          kBackspace = {SDLK_BACKSPACE, '\b'}, kC = {SDLK_c, 'c'}, kW = {SDLK_w, 'w'};

const KeyCase kKeyCases[] = {
    {Screen::Menu, {kEnter}, STATE_MENU, "START pressed: the 1P/2P choice", modeChoiceShown},
    {Screen::Menu, {kSpace}, STATE_MENU, "START pressed: the 1P/2P choice", modeChoiceShown},
    {Screen::Menu,
     {kDown},
     STATE_MENU,
     "the highlight shown on START",
     [](const MainLoopState&) { return highlighted(startButton) && !highlighted(exitButton); }},
    {Screen::Menu,
     {kDown, kDown},
     STATE_MENU,
     "the highlight moved to EXIT",
     [](const MainLoopState&) { return highlighted(exitButton) && !highlighted(startButton); }},
    {Screen::Menu, {kDown, kDown, kEnter}, STATE_QUIT, "EXIT pressed", nullptr},
    {Screen::Menu, {kUp, kUp, kSpace}, STATE_QUIT, "round from START up to EXIT", nullptr},
    {Screen::Menu,
     {kTab, kTab, kTab, kEnter},
     STATE_MENU,
     "Tab round to START again",
     modeChoiceShown},
    {Screen::Menu, {kEsc}, STATE_MENU, "nothing to go back to", startExitShown},
    {Screen::Menu, {kH}, STATE_HIGH_SCORES, "the table, without a game", nullptr},
    {Screen::Menu, {kM}, STATE_MENU, "the sound off", soundOff},
    {Screen::Menu,
     {kF1},
     STATE_MENU,
     "the controls shown",
     [](const MainLoopState&) { return controlsShown; }},
    {Screen::Menu,
     {kC},
     STATE_MENU,
     "the Controls screen",
     [](const MainLoopState&) { return controlsLook.shown && controlsLook.row == kRowPlayer1Up; }},
    {Screen::Menu,
     {kC, kEsc, kEnter},
     STATE_MENU,
     "Esc closes it, and Enter presses START again",
     [](const MainLoopState& loop) { return !controlsLook.shown && modeChoiceShown(loop); }},
    {Screen::Menu,
     {kF1, kC},
     STATE_MENU,
     "the Controls screen from the keys overlay",
     [](const MainLoopState&) { return controlsLook.shown && !controlsShown; }},
    {Screen::Menu,
     {kC, kEnter, kW},
     STATE_MENU,
     "W stays player 2's",
     [](const MainLoopState&) {
         return keyBindings[0].up == SDLK_UP &&
                std::string(controlsMessage()).find("other player") != std::string::npos;
     }},
    {Screen::Menu,
     {kC, kEnter, kM},
     STATE_MENU,
     "M keeps the sound's work, and mutes nothing",
     [](const MainLoopState&) { return keyBindings[0].up == SDLK_UP && !soundLevel.muted; }},
    {Screen::Menu,
     {kC, kEnter, kEsc},
     STATE_MENU,
     "Esc keeps the old key and the screen open",
     [](const MainLoopState&) { return keyBindings[0].up == SDLK_UP && controlsLook.shown; }},
    {Screen::Menu,
     {kC, kUp, kUp, kUp, kUp, kEnter, kEnter, kDown, kEnter, kEnter},
     STATE_MENU,
     "player 1 on the second pad; player 2 steps past it back to any",
     [](const MainLoopState&) { return padChoice[0] == 1 && padChoice[1] == kAnyPad; }},
    {Screen::Menu,
     {kC, kM},
     STATE_MENU,
     "M mutes on the Controls screen too, when no key is awaited",
     [](const MainLoopState&) { return soundLevel.muted && controlsLook.shown; }},
    {Screen::Play, {kC}, STATE_PLAY, "C is no key in play", nullptr},
    {Screen::Play,
     {kF1, kC},
     STATE_PAUSE,
     "the Controls screen over the pause",
     [](const MainLoopState&) { return controlsLook.shown; }},
    {Screen::Menu,
     {kF1, kEnter},
     STATE_MENU,
     "a key closes them and presses nothing",
     [](const MainLoopState& loop) { return !controlsShown && startExitShown(loop); }},
    {Screen::ModeChoice,
     {kEnter},
     STATE_PLAY,
     "a one-player game",
     [](const MainLoopState&) { return players(1); }},
    {Screen::ModeChoice,
     {kKeypadEnter},
     STATE_PLAY,
     "a one-player game",
     [](const MainLoopState&) { return players(1); }},
    {Screen::ModeChoice,
     {kRight, kEnter},
     STATE_PLAY,
     "a two-player game",
     [](const MainLoopState&) { return players(2); }},
    {Screen::ModeChoice,
     {kRight},
     STATE_MENU,
     "the highlight on 2P",
     [](const MainLoopState&) {
         return highlighted(twoPlayerButton) && !highlighted(onePlayerButton);
     }},
    {Screen::ModeChoice, {kEsc}, STATE_MENU, "back to START and EXIT", startExitShown},
    {Screen::ModeChoice, {kEsc, kEnter}, STATE_MENU, "START again", modeChoiceShown},
    {Screen::Play, {kEsc}, STATE_PAUSE, "paused", nullptr},
    {Screen::Play,
     {kF1},
     STATE_PAUSE,
     "paused, under the controls",
     [](const MainLoopState&) { return controlsShown; }},
    {Screen::Play, {kM}, STATE_PLAY, "flying on, silent", soundOff},
    {Screen::Play, {kEnter}, STATE_PLAY, "flying on", nullptr},
    {Screen::Play, {kH}, STATE_PLAY, "flying on", nullptr},
    {Screen::Pause, {kEsc}, STATE_PLAY, "resumed", nullptr},
    {Screen::Pause, {kEnter}, STATE_PLAY, "resumed: no button chosen yet", nullptr},
    {Screen::Pause, {kSpace}, STATE_PLAY, "resumed: no button chosen yet", nullptr},
    {Screen::Pause, {kKeypadEnter}, STATE_PLAY, "resumed: no button chosen yet", nullptr},
    {Screen::Pause,
     {kDown, kEnter},
     STATE_MENU,
     "BACK TO MAIN MENU chosen, then pressed",
     startExitShown},
    {Screen::Pause, {kTab, kSpace}, STATE_MENU, "BACK TO MAIN MENU chosen, then pressed", nullptr},
    {Screen::Pause, {kDown, kEsc}, STATE_PLAY, "Esc resumes with the button chosen", nullptr},
    {Screen::Pause,
     {kDown},
     STATE_PAUSE,
     "the highlight on BACK TO MAIN MENU",
     [](const MainLoopState&) { return highlighted(backButton); }},
    {Screen::Pause,
     {},
     STATE_PAUSE,
     "no highlight before a key",
     [](const MainLoopState&) { return !highlighted(backButton); }},
    {Screen::Pause,
     {kMinus},
     STATE_PAUSE,
     "a step quieter",
     [](const MainLoopState&) { return soundLevel.step == kLoudestStep - 1; }},
    {Screen::HighScores, {kEnter}, STATE_MENU, "back to START and EXIT", startExitShown},
    {Screen::HighScores, {kEsc}, STATE_MENU, "back to START and EXIT", startExitShown},
    {Screen::HighScores, {kBackspace}, STATE_MENU, "back to START and EXIT", startExitShown},
    {Screen::HighScores, {kSpace}, STATE_MENU, "back to START and EXIT", startExitShown},
    {Screen::HighScores, {kH, kDown}, STATE_HIGH_SCORES, "other keys change nothing", nullptr},
    {Screen::HighScores, {kM}, STATE_HIGH_SCORES, "the sound off", soundOff},
    {Screen::NameEntry,
     {kM, kMinus},
     STATE_ENTRY_P1,
     "m typed, the sound as it was",
     [](const MainLoopState& loop) {
         return loop.nameField.text == "m" && soundOn(loop) && soundLevel.step == kLoudestStep;
     }},
    {Screen::NameEntry,
     {kH, kEnter},
     STATE_HIGH_SCORES,
     "h entered in the table",
     [](const MainLoopState&) {
         return highScores.size() == 2 && (highScores[0].name == "h" || highScores[1].name == "h");
     }},
};

TEST_F(GameKeys, EachKeyOfTheTableDoesWhatItsScreenPromises) {
    for (std::size_t i = 0; i < sizeof kKeyCases / sizeof kKeyCases[0]; ++i) {
        const KeyCase& c = kKeyCases[i];
        SCOPED_TRACE(std::string(nameOf(c.screen)) + ", case " + std::to_string(i) + ": " +
                     c.shows);
        // Each case from a fresh start of the game.
        TearDown();
        SetUp();
        reach(c.screen);
        for (const Key& key : c.keys) {
            press(key);
        }
        EXPECT_EQ(gameState, c.state);
        if (c.holds) {
            EXPECT_TRUE(c.holds(loop));
        }
    }
}

// The same sound as a click, and the same action: the menu's START by Enter and by the mouse.
TEST_F(GameKeys, EnterPressesAButtonWithTheClickSoundAsTheMouseWould) {
    passes(1);
    ASSERT_EQ(Mix_Playing(-1), 0);
    press(kEnter);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the click";
    EXPECT_TRUE(modeChoiceShown(loop));
}

// Whichever was used last shows the highlight: a key takes it, the mouse takes it back. Enter
// presses what is highlighted, and with nothing highlighted the first button, as at the start.
TEST_F(GameKeys, TheMouseTakesTheHighlightBackAndTheKeysGoOnFromWhatItHighlights) {
    const struct {
        const char* what;
        std::function<void()> pointer;
        GameState afterEnter;
    } cases[] = {
        {"the pointer on EXIT", [] { testing_support::pushMouse(SDL_MOUSEMOTION, 320, 350); },
         STATE_QUIT},
        {"the pointer off every button",
         [] {
             testing_support::pushMouse(SDL_MOUSEMOTION, 320, 350);
             testing_support::pushMouse(SDL_MOUSEMOTION, 5, 5);
         },
         STATE_MENU},
        {"the pointer gone from the window",
         [] {
             testing_support::pushMouse(SDL_MOUSEMOTION, 320, 350);
             SDL_Event left = {};
             left.type = SDL_ACTIVEEVENT;
             left.active.state = SDL_APPMOUSEFOCUS;
             left.active.gain = 0;
             SDL_PushEvent(&left);
         },
         STATE_MENU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        passes(1);
        press(kDown); // START, by the keys
        c.pointer();
        passes(1);
        EXPECT_FALSE(highlighted(startButton)) << "the pointer took the highlight";
        EXPECT_EQ(highlighted(exitButton), c.afterEnter == STATE_QUIT);
        press(kEnter);
        EXPECT_EQ(gameState, c.afterEnter);
    }
}

// In play the window going away pauses as Esc would; every other screen stays as it is.
struct LeaveCase {
    Uint8 state;
    Uint8 gain;
    bool pauses;
};

const LeaveCase kLeaveCases[] = {
    {SDL_APPINPUTFOCUS, 0, true}, // alt-tab to another window
    {SDL_APPACTIVE, 0, true},     // minimised
    {SDL_APPACTIVE | SDL_APPINPUTFOCUS, 0, true},
    {SDL_APPMOUSEFOCUS, 0, false}, // only the pointer left
    {SDL_APPINPUTFOCUS, 1, false}, // the keyboard came back
    {SDL_APPACTIVE, 1, false},     // restored
};

bool playing(Mix_Chunk* sound) {
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        if (Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == sound) {
            return true;
        }
    }
    return false;
}

void pushActive(const LeaveCase& c) {
    SDL_Event active = {};
    active.type = SDL_ACTIVEEVENT;
    active.active.type = SDL_ACTIVEEVENT;
    active.active.state = c.state;
    active.active.gain = c.gain;
    SDL_PushEvent(&active);
}

TEST_F(GameKeys, LosingTheKeyboardOrBeingMinimisedPausesPlayAndNoOtherScreen) {
    const Screen screens[] = {Screen::Menu,  Screen::ModeChoice, Screen::Play,
                              Screen::Pause, Screen::HighScores, Screen::NameEntry};
    for (Screen screen : screens) {
        for (const LeaveCase& c : kLeaveCases) {
            SCOPED_TRACE(std::string(nameOf(screen)) + ", state " + std::to_string(c.state) +
                         ", gain " + std::to_string(c.gain));
            TearDown();
            SetUp();
            reach(screen);
            GameState before = gameState;
            bool choice = startButton.clicked != 0;
            pushActive(c);
            passes(1);
            if (screen == Screen::Play && c.pauses) {
                EXPECT_EQ(gameState, STATE_PAUSE);
                EXPECT_TRUE(playing(pauseSound)) << "the pause sound, as for Esc";
            } else {
                EXPECT_EQ(gameState, before);
                EXPECT_EQ(startButton.clicked != 0, choice);
            }
        }
    }
}

// The keys held when Esc resumes steer at once; those let go during the pause do not. Esc's own
// release, before or after the resume, lets go of no player's key.
TEST_F(GameKeys, HeldKeysFlyOnAfterThePause) {
    // How long Esc is held: released in the pause, or once play has resumed.
    for (bool releasedInPlay : {false, true}) {
        SCOPED_TRACE(releasedInPlay ? "Esc released in play" : "Esc released in the pause");
        TearDown();
        SetUp();
        passes(1);
        press(kEnter);
        press(kRight);
        press(kEnter); // a two-player game
        ASSERT_EQ(playerCount(), 2);
        pushKey(SDL_KEYDOWN, SDLK_UP);
        pushKey(SDL_KEYDOWN, SDLK_d);
        passes(1);
        ASSERT_EQ(player1.yVel, -15);
        ASSERT_EQ(player2.xVel, 15);
        press(kEsc);
        ASSERT_EQ(gameState, STATE_PAUSE);
        EXPECT_EQ(player1.yVel, 0) << "every key is let go when the game pauses";
        // Pushed events do not reach SDL's key state: the test holds the keys there itself.
        // Player 1 now holds Right instead of Up; player 2 still holds D and has added W.
        Uint8* held = SDL_GetKeyState(nullptr);
        held[SDLK_RIGHT] = 1;
        held[SDLK_d] = 1;
        held[SDLK_w] = 1;
        pushKey(SDL_KEYDOWN, SDLK_ESCAPE, 27);
        if (!releasedInPlay) {
            passes(1);
        }
        pushKey(SDL_KEYUP, SDLK_ESCAPE, 27);
        passes(2);
        held[SDLK_RIGHT] = 0;
        held[SDLK_d] = 0;
        held[SDLK_w] = 0;
        ASSERT_EQ(gameState, STATE_PLAY);
        EXPECT_EQ(player1.xVel, 15);
        EXPECT_EQ(player1.yVel, 0);
        EXPECT_EQ(player2.xVel, 15);
        EXPECT_EQ(player2.yVel, -15);
        pushKey(SDL_KEYUP, SDLK_RIGHT);
        passes(1);
        EXPECT_EQ(player1.xVel, 0) << "a key's release lets go of that key";
        EXPECT_EQ(player2.xVel, 15);
    }
}

// Keys set on the Controls screen fly at once and are kept; the old ones fly no more, the hints
// name the new ones, and the defaults come back in one row.
TEST_F(GameKeys, KeysSetOnTheControlsScreenFlyAndAreKept) {
    passes(1);
    press(kC);
    press(kEnter); // player 1's Up
    press({SDLK_i, 'i'});
    EXPECT_EQ(keyBindings[0].up, SDLK_i);
    press(kDown); // player 1's Down, then the pause key
    press(kDown);
    press(kDown);
    press(kDown);
    ASSERT_EQ(controlsLook.row, kRowPause);
    press(kEnter);
    press({SDLK_p, 'p'});
    press(kEsc);
    ASSERT_FALSE(controlsLook.shown);
    std::string kept = dir.read("settings.txt");
    EXPECT_NE(kept.find("player1.up=105\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("player1.pause=112\n"), std::string::npos) << kept;

    press(kEnter);
    press(kEnter); // a one-player game
    ASSERT_EQ(gameState, STATE_PLAY);
    pushKey(SDL_KEYDOWN, SDLK_i);
    passes(1);
    EXPECT_EQ(player1.yVel, -15) << "I flies up";
    pushKey(SDL_KEYUP, SDLK_i);
    pushKey(SDL_KEYDOWN, SDLK_UP);
    passes(1);
    EXPECT_EQ(player1.yVel, 0) << "Up no longer does";
    pushKey(SDL_KEYUP, SDLK_UP);
    press({SDLK_p, 'p'});
    EXPECT_EQ(gameState, STATE_PAUSE) << "P pauses";
    press({SDLK_p, 'p'});
    EXPECT_EQ(gameState, STATE_PLAY) << "and resumes";
    press(kEsc);
    EXPECT_EQ(gameState, STATE_PAUSE) << "Esc still pauses";

    // Back on the menu, the defaults in one row: the last but one.
    press(kDown);
    press(kEnter);
    ASSERT_EQ(gameState, STATE_MENU);
    press(kC);
    press(kUp);
    press(kUp);
    ASSERT_EQ(controlsLook.row, kRowDefaults);
    press(kEnter);
    EXPECT_EQ(keyBindings[0].up, SDLK_UP);
    EXPECT_EQ(keyBindings[0].pause, SDLK_ESCAPE);
    EXPECT_EQ(dir.read("settings.txt"), "muted=0\nvolume=5\n") << "the defaults need no lines";
}

TEST_F(GameKeys, ThePointerIsHiddenInPlayAndShownOnEveryOtherScreen) {
    const struct {
        Screen screen;
        int shown;
    } cases[] = {{Screen::Menu, SDL_ENABLE},       {Screen::ModeChoice, SDL_ENABLE},
                 {Screen::Play, SDL_DISABLE},      {Screen::Pause, SDL_ENABLE},
                 {Screen::HighScores, SDL_ENABLE}, {Screen::NameEntry, SDL_ENABLE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.screen));
        TearDown();
        SetUp();
        reach(c.screen);
        passes(1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.shown);
    }
}

// M, - and + change what the mixer plays at, and the change shows for a moment.
// A run started with --nosound has no sound to turn on: the sound keys say so, and keep the
// player's own level for the next run.
TEST_F(GameKeys, WithoutSoundTheSoundKeysSaySoAndChangeNothing) {
    options.noSound = true;
    TearDown();
    SetUp();
    options.noSound = false;
    passes(1);
    for (Key key : {kM, kMinus, Key{SDLK_KP_PLUS, 0}}) {
        press(key);
        EXPECT_FALSE(soundLevel.muted);
        EXPECT_EQ(soundLevel.step, kLoudestStep);
        EXPECT_EQ(soundNotice().shown, 2 + kLoudestStep) << "the notice after the volume's";
    }
    EXPECT_EQ(dir.read("settings.txt"), "") << "nothing to keep";
    TearDown();
    SetUp();
    press(kM);
    EXPECT_TRUE(soundLevel.muted) << "the next run's M mutes again";
}

TEST_F(GameKeys, MuteAndTheVolumeStepsReachTheMixerAndShowBriefly) {
    passes(1);
    press(kMinus);
    press(kMinus);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME * 3 / kLoudestStep);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME * 3 / kLoudestStep);
    press(kM);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_Volume(3, -1), 0);
    press(kM);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME * 3 / kLoudestStep) << "back to its level";
    for (SDLKey louder : {SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS, SDLK_KP_PLUS}) {
        press({louder, 0});
    }
    EXPECT_EQ(soundLevel.step, kLoudestStep) << "no step above the loudest";
    for (int i = 0; i < 10; ++i) {
        press({SDLK_KP_MINUS, 0});
    }
    EXPECT_EQ(soundLevel.step, kQuietestStep) << "the volume keys never go silent";
    EXPECT_EQ(dir.read("settings.txt"), "muted=0\nvolume=1\n");
}

} // namespace
