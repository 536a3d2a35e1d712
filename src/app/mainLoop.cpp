// Start-up, the main loop's pass with its dispatch by game state, and the way out.
#include "app/mainLoop.h"

#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/gameReset.h"
#include "app/options.h"
#include "media/assets.h"
#include "media/captions.h"
#include "media/clips.h"
#include "media/collisionMask.h"
#include "media/sound.h"
#include "media/volume.h"
#include "play/gameState.h"
#include "play/keyBindings.h"
#include "play/obstacles.h"
#include "play/playFrame.h"
#include "play/player.h"
#include "play/playerKeys.h"
#include "play/playerSlots.h"
#include "play/randomNumbers.h"
#include "play/recorder.h"
#include "play/runTimer.h"
#include "scores/highScoreFile.h"
#include "scores/settingsFile.h"
#include "screens/button.h"
#include "screens/buttonFocus.h"
#include "screens/controlsOverlay.h"
#include "screens/controlsScreen.h"
#include "screens/gameOver.h"
#include "screens/highScoreScreen.h"
#include "screens/keyHints.h"
#include "screens/mainMenu.h"
#include "screens/menuNotes.h"
#include "screens/padControl.h"
#include "screens/padNotice.h"
#include "screens/pads.h"
#include "screens/pauseScreen.h"
#include "screens/playScreen.h"
#include "screens/soundKeys.h"
#include "system/clock.h"
#include "system/platform.h"
#include "system/present.h"
#include "system/rendererChoice.h"
#include "system/restart.h"

// Video and the gamepads; sound opens apart, below. The game reads SDL_GetTicks and sleeps with
// SDL_Delay, which need no timer subsystem, whose thread would wake a thousand times a second for
// timers the game never sets; the CD-ROM subsystem would probe the mounts for nothing. The
// joystick subsystem starts in SDL_Init itself: a browser's SDL reads its pads only then.
static constexpr Uint32 kLibrarySystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;

// One line on standard error naming what failed and SDL's reason; the only text the game prints.
static bool reportFailure(const char* what) {
    std::fprintf(stderr, "nubelora: %s: %s\n", what, SDL_GetError());
    return false;
}

// Without an X display, SDL falls back to drawing text art in the terminal (the classic library)
// or to drawing nowhere (sdl12-compat), and the game would run on unseen for ever. A player who
// named a video driver gets that one.
static bool reportNoDisplay() {
    std::fprintf(stderr, "nubelora: cannot open the window: no display (%s)\n",
                 noDisplayReason(std::getenv("DISPLAY")).c_str());
    return false;
}

// Unless the player named a video driver, the classic library's text-art driver is only ever
// refused (below). SDL tries it last, and it opens the terminal inside SDL_Init itself: with TERM
// unset or unknown its terminal library ends the process there, before the game can say why.
// Its art library's null output touches no terminal, so SDL_Init returns and the refusal speaks.
static void keepTextArtOffTheTerminal() {
    setenv("CACA_DRIVER", "null", 1);
}

static bool startVideo() {
    static constexpr int kDriverNameBytes = 64;
    bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen) {
        keepTextArtOffTheTerminal();
    }
    // The pads are a comfort: a joystick subsystem that cannot start leaves the keyboard.
    if (SDL_Init(kLibrarySystems) == -1 && SDL_Init(SDL_INIT_VIDEO) == -1) {
        return driverChosen ? reportFailure("cannot start SDL") : reportNoDisplay();
    }
    char name[kDriverNameBytes];
    if (!driverChosen && !drawsAWindow(SDL_VideoDriverName(name, sizeof name))) {
        quitSdl(); // gives the terminal back from the text-art driver
        return reportNoDisplay();
    }
    return true;
}

static bool startLibraries() {
    chooseRenderer(hasGraphicsDevice());
    if (!startVideo()) {
        return false;
    }
    openPads();
    if (TTF_Init() == -1) {
        return reportFailure("cannot start the font engine");
    }
    if (!soundWaitsForPlayer() && !openSound(options.noSound)) {
        return reportFailure("cannot open the sound mixer");
    }
    return true;
}

// The window shows the sky at once, before the pictures load: the player sees the game open
// instead of an empty window while the assets are decoded.
static void showFirstFrame() {
    static constexpr Uint8 kSkyRed = 122, kSkyGreen = 186, kSkyBlue = 241;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, kSkyRed, kSkyGreen, kSkyBlue));
    presentScreen(screen);
}

// The player's own level from the settings file; --mute silences this run without changing it.
static void loadSound() {
    keepMoreSettings(
        MoreSettings{startReadingBindings, readBindingLine, keepReadBindings, bindingsText});
    loadSettings();
    if (options.muted) {
        soundLevel.muted = true;
    }
    applySoundLevel();
}

static bool loadEverything(MainLoopState& loop) {
    loop.nameField.create();
    if (!loadFiles()) {
        loop.nameField.destroy();
        return reportFailure("start-up");
    }
    loadHighScores();
    setClips();
    for (const PlayerSlot& slot : playerSlots) {
        slot.player.picture = slot.sheet;
    }
    if (!renderCaptions() || !renderKeyHints() || !renderSoundNotices()) {
        loop.nameField.destroy();
        return reportFailure("start-up");
    }
    loadSound();
    return true;
}

// Pictures are the game's large blocks, and loading frees many of them (each decoded file, each
// picture's plain pixels once encoded). Each free would otherwise raise glibc's threshold for
// mapping a block apart, so later pictures would land in the heap and stay there once freed; a
// fixed threshold gives every freed picture back to the system.
static void giveFreedPicturesBack() {
#ifdef __GLIBC__
    static constexpr int kLargeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

bool startUp(MainLoopState& loop) {
    giveFreedPicturesBack();
    seedDice(freshSeed()); // the menu's decorations; each game is dealt a seed of its own
    restart(loop);
    resetGameState();
    notePadsOpened();
    if (!startLibraries()) {
        return false;
    }
    loop.display = setUpWindow(options.fullscreen);
    if (!loop.display.videoOk) {
        return reportFailure("cannot open the window");
    }
    showFirstFrame();
    if (!loadEverything(loop)) {
        return false;
    }
    loop.frameStart = gameTicks(); // the first pass follows start-up at once
    return true;
}

// What each screen does with one event and once a frame.
struct ScreenSteps {
    void (*handle)(MainLoopState& loop, const SDL_Event& event);
    void (*draw)(MainLoopState& loop);
};

// The table names every screen's own two steps. Most take nothing; the name-entry screens are
// given the one name field the main loop keeps for the whole run.
template <void (*step)(const SDL_Event&)> static void on(MainLoopState&, const SDL_Event& event) {
    step(event);
}
template <void (*step)(const SDL_Event&, TextInput&)>
static void onNameField(MainLoopState& loop, const SDL_Event& event) {
    step(event, loop.nameField);
}
template <void (*step)()> static void run(MainLoopState&) {
    step();
}
template <void (*step)(TextInput&)> static void runOnNameField(MainLoopState& loop) {
    step(loop.nameField);
}

static void ignoreEvent(MainLoopState&, const SDL_Event&) {}

// A page outlives the game: EXIT saves the table as the way out does and leads back to the menu.
static void leaveToMenu() {
    saveHighScores();
    exitButton.clicked = 0;
    gameState = STATE_MENU;
    showMenuNote(MenuNote::ExitStaysHere);
    screenShown("exit");
}

static void requestQuit(MainLoopState& loop) {
    if (!exitEndsProgram()) {
        leaveToMenu();
        return;
    }
    loop.quitRequested = true;
}

static const ScreenSteps kScreens[kStateCount] = {
    /* STATE_MENU */ {on<handleMenuEvent>, run<menuFrame>},
    /* STATE_PLAY */ {on<handlePlayEvent>, run<playScreenFrame>},
    /* STATE_PAUSE */ {on<handlePauseEvent>, run<pauseFrame>},
    // Never shown: its first drawing decides whose name entry comes first. Keys already go to
    // player 1's entry.
    /* STATE_GAME_OVER */
    {onNameField<handlePlayer1Entry>, runOnNameField<showGameOverOpening>},
    /* STATE_HIGH_SCORES */ {on<handleHighScoresEvent>, run<showHighScores>},
    /* STATE_QUIT */ {ignoreEvent, requestQuit},
    /* STATE_ENTRY_P1 */ {onNameField<handlePlayer1Entry>, runOnNameField<showGameOver>},
    /* STATE_ENTRY_P2 */ {onNameField<handlePlayer2Entry>, runOnNameField<showGameOver>},
};

static const ScreenSteps& currentScreen() {
    return kScreens[gameState];
}

// Shows what screen holds; a window that could not show it ends the game.
static void showFrame(DisplayStatus& display) {
    int shown = presentScreen(screen);
    if (shown == -1) {
        display.videoOk = false;
    } else if (shown == kFrameLost) {
        // The next frame goes on a new surface, blank: a pause draws its picture on it again.
        keepPauseThroughNewWindow();
    }
}

// F11 and expose belong to the window, whatever the screen; a refused mode ends the game.
static void handleWindowEvent(DisplayStatus& display, const SDL_Event& event) {
    if (!display.videoOk) {
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) {
        // The new window starts black; a pause draws its picture on it again.
        keepPauseThroughNewWindow();
        toggleFullscreen(display);
    } else if (event.type == SDL_VIDEOEXPOSE) {
        showFrame(display);
    }
}

static void handleEvent(MainLoopState& loop, const SDL_Event& event) {
    handleWindowEvent(loop.display, event);
    if (event.type == SDL_QUIT) {
        gameState = STATE_QUIT;
    }
    notePointerEvent(event);
    // The sound keys and the controls overlay answer on every screen, before the screen.
    if (takeControlsScreenEvent(event) || takeSoundKey(event) || takeControlsEvent(event)) {
        return;
    }
    currentScreen().handle(loop, event);
}

// A pad's event flies or spells where it is taken, and otherwise goes on as the keys it stands
// for, down the same road as the keyboard's.
static void handlePadEvent(MainLoopState& loop) {
    SDL_Event keys[kMostPadKeys];
    int count = takePadEvent(loop.event, loop.nameField, keys);
    for (int i = 0; i < count; ++i) {
        loop.event = keys[i];
        handleEvent(loop, loop.event);
    }
}

static void dispatchEvents(MainLoopState& loop) {
    while (SDL_PollEvent(&loop.event)) {
        if (isPadEvent(loop.event)) {
            handlePadEvent(loop);
        } else {
            handleEvent(loop, loop.event);
        }
    }
}

// Sleeping out the rest of the frame keeps the game at 30 frames a second without spinning.
static void sleepOutFrame(Uint32 frameStart) {
    Uint32 spent = clockNow() - frameStart;
    if (spent < kFramePeriodMs) {
        gameDelay(kFramePeriodMs - spent);
    }
}

// The page's names of the screens, for its touch controls; the game-over screen is the first of
// the name entries.
static const char* const kScreenNames[kStateCount] = {
    "menu", "play", "pause", "entry", "high-scores", "exit", "entry", "entry",
};

static void tellScreenShown(GameState& told) {
    if (gameState != told && gameState >= 0 && gameState < kStateCount) {
        told = gameState;
        screenShown(kScreenNames[gameState]);
    }
}

PassResult runMainLoopPass(MainLoopState& loop) {
    Uint32 lastPassStart = loop.frameStart;
    loop.frameStart = clockNow();
    // Everything the pass does reads this one time, as its recording keeps it. Time the game did
    // not run (stopped with Ctrl-Z, a laptop asleep) is not flown.
    holdPassTime(loop.frameStart);
    skipUnrunTime(lastPassStart, loop.frameStart);
    dispatchEvents(loop);
    if (!loop.display.videoOk) {
        releasePassTime();
        return PassResult::Failed;
    }
    retryWaitingSave(loop.frameStart);
    followPads();
    if (keepDrawingSurface(screen)) {
        keepPauseThroughNewWindow();
    }
    showPointerOutsidePlay(gameState == STATE_PLAY);
    recordPass(loop.frameStart);
    currentScreen().draw(loop);
    finishRecordedPass();
    tellScreenShown(loop.screenTold);
    drawPadCursor(loop.nameField);
    if (gameState == STATE_PLAY) {
        notePlayScene(soundNoticeShown());
    }
    drawControls();
    drawControlsScreen();
    drawSoundNotice();
    drawPadNotice();
    showFrame(loop.display);
    releasePassTime();
    if (!loop.display.videoOk) {
        return PassResult::Failed;
    }
    sleepOutFrame(loop.frameStart);
    return loop.quitRequested ? PassResult::Quit : PassResult::Continue;
}

// Every way out ends here, in this order: on sdl12-compat SDL 2's sound thread would otherwise
// still be mixing while the process tears itself down, and now and then it crashed there instead
// of ending with the game's result. The window surface is let go before SDL_Quit closes it.
static void stopLibraries() {
    TTF_Quit();
    closeSound();
    quitSdl();
}

void shutDown(MainLoopState& loop) {
    closePads();
    freeKeyHints();
    freeSoundNotices();
    freePadNotice();
    freeMenuButtons();
    freePauseScreen();
    freeCollisionMasks();
    saveHighScores();
    cleanUp();
    freeCaptions();
    loop.nameField.destroy();
    stopLibraries();
    // Only once the window has gone: a game that holds the lock costs this one no frozen window.
    finishSaving();
    // A later run in the same process opens as the first did: on an empty sky, at the menu.
    resetGameState();
}

// The run as the frames see it: in a browser they go on after runGame has returned.
struct GameRun {
    MainLoopState loop;
    int result;
};

// One frame; false once the game has ended, with the process result in the run.
static bool playOnePass(void* context) {
    GameRun& run = *static_cast<GameRun*>(context);
    PassResult result = runMainLoopPass(run.loop);
    if (result == PassResult::Quit) {
        shutDown(run.loop);
        run.result = 0;
        return false;
    }
    // A failed run frees none of the game's own pictures or sounds: the process ends at once.
    if (result == PassResult::Failed) {
        reportFailure("the display failed");
        run.loop.nameField.destroy();
        stopLibraries();
        run.result = 1;
        return false;
    }
    return true;
}

// Help, the version and a command line not understood end the run before anything opens.
static bool answeredCommandLine(int argc, char** argv, int* result) {
    options = parseOptions(argc, argv);
    if (options.wrong) {
        printUsage(stderr);
        *result = kUsageResult;
    } else if (options.help) {
        printHelp(stdout);
        *result = 0;
    } else if (options.version) {
        printVersion(stdout);
        *result = 0;
    } else {
        return false;
    }
    return true;
}

int runGame(int argc, char** argv) {
    int answered = 0;
    if (answeredCommandLine(argc, argv, &answered)) {
        return answered;
    }
    static GameRun run{};
    if (!startUp(run.loop)) {
        stopLibraries();
        return 1;
    }
    runEveryFrame(playOnePass, &run);
    return run.result;
}
