// The watch screen: the recorded passes played as their clock says, drawn as play draws them,
// then the scores the game ended on.
#include "screens/watchScreen.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/captions.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "play/playFrame.h"
#include "play/recording.h"
#include "play/runTimer.h"
#include "scores/highScoreTable.h"
#include "scores/tableReplays.h"
#include "screens/centring.h"
#include "screens/controlsOverlay.h"
#include "screens/keyHints.h"
#include "system/clock.h"
#include "system/restart.h"
#include "system/window.h"

WatchState watchState;

static constexpr int kFastFactor = 4;
// A frame that came late (a stall, a hidden page) shows no more than this of the game at once.
static constexpr Uint32 kLongestFrameMs = 250;
// Passes played at most in one frame: four times as fast needs about four.
static constexpr int kMostPassesAFrame = 16;
// A pause the player took in the recorded game goes by at once, up to this many passes a frame.
static constexpr int kMostPausedPassesAFrame = 2000;
// Where the end shows the scores, as the game-over screen does.
static constexpr Sint16 kYourScoreY = 80;
static constexpr Sint16 kScoreCaptionY = 40;
static constexpr Sint16 kHeadingsY = 80;
static constexpr Sint16 kScoresY = 130;
static constexpr Sint16 kReplayOverY = 260;
static constexpr Sint16 kPausedY = 200;
// The mouse and a finger: the top strip leaves, the right third plays fast, the rest pauses.
static constexpr int kLeaveStripHeight = 60;
static constexpr int kFastFromX = kScreenWidth * 2 / 3;

bool startWatching(std::size_t row) {
    std::vector<std::uint8_t> bytes = readReplay(highScores, row);
    ReadResult read = readRecording(bytes.data(), bytes.size());
    restart(watchState);
    if (!read.ok() || !beginPlayback(watchState.playback, read.recording)) {
        restart(watchState);
        return false;
    }
    watchState.lastFrameMs = gameTicks();
    return true;
}

// Back to the table, on the row watched; the play the replay left is the next game's to reset.
static void leave() {
    playClickSound();
    restart(watchState);
    gameState = STATE_HIGH_SCORES;
}

static void takeWatchKey(SDLKey key) {
    if (watchState.over) {
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE ||
            key == SDLK_BACKSPACE) {
            leave();
        }
        return;
    }
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
        leave();
        break;
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_p:
        watchState.paused = !watchState.paused;
        break;
    case SDLK_f:
    case SDLK_RIGHT:
        watchState.fast = !watchState.fast;
        break;
    default:
        break;
    }
}

static void takeWatchClick(int x, int y) {
    if (watchState.over || y < kLeaveStripHeight) {
        leave();
    } else if (x >= kFastFromX) {
        watchState.fast = !watchState.fast;
    } else {
        watchState.paused = !watchState.paused;
    }
}

void handleWatchEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        takeWatchKey(event.key.keysym.sym);
    } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        takeWatchClick(event.button.x, event.button.y);
    }
}

// How far into the recorded game the next pass stands, by its own clock.
static std::uint64_t nextPassAtMs() {
    const Recording& recording = watchState.playback.recording;
    return static_cast<Uint32>(recording.passes[watchState.playback.next].ticks -
                               recording.header.startTicks);
}

// Past the last pass a recording that stops before its game ends is due at once: playing it
// says so.
static bool nextPassDue() {
    const Playback& playback = watchState.playback;
    return playback.next >= playback.recording.passes.size() ||
           nextPassAtMs() <= watchState.watchedMs;
}

static bool nextPassPaused() {
    const Playback& playback = watchState.playback;
    return playback.next < playback.recording.passes.size() &&
           (playback.recording.passes[playback.next].inputs & kPausedBit) != 0;
}

// Time the recorded game did not run (its machine stopped, asleep) is not waited out: play skips
// it, and the watch goes on at once with the pass after it.
static void skipUnrunGap() {
    const Playback& playback = watchState.playback;
    if (playback.next >= playback.recording.passes.size() ||
        watchState.unrunSkipped > playback.next) {
        return;
    }
    watchState.unrunSkipped = playback.next + 1;
    watchState.watchedMs += unrunTime(
        playback.lastTicks, playback.recording.passes[playback.next].ticks, kFramePeriodMs);
}

// The passes the frame's share of time makes due, as play played them.
static void playDuePasses(Uint32 now) {
    Uint32 spent = now - watchState.lastFrameMs;
    watchState.lastFrameMs = now;
    // Under the keys' overlay the game stands still, as play pauses for it.
    if (watchState.paused || watchState.over || controlsShown) {
        return;
    }
    spent = spent < kLongestFrameMs ? spent : kLongestFrameMs;
    watchState.watchedMs += static_cast<std::uint64_t>(spent) * (watchState.fast ? kFastFactor : 1);
    int played = 0;
    int pausedPlayed = 0;
    while (played < kMostPassesAFrame && pausedPlayed < kMostPausedPassesAFrame) {
        skipUnrunGap();
        bool paused = nextPassPaused();
        if (!paused && !nextPassDue()) {
            break;
        }
        if (paused) {
            // The time the recorded game stood still is not waited out.
            watchState.watchedMs = std::max(watchState.watchedMs, nextPassAtMs());
        }
        if (!playBackPass(watchState.playback)) {
            watchState.over = true;
            watchState.refused = !watchState.playback.result.ok;
            return;
        }
        played += paused ? 0 : 1;
        pausedPlayed += paused ? 1 : 0;
    }
    if (watchState.playback.ended) {
        watchState.over = true;
    }
}

static void drawScore(Sint32 score, int placement) {
    SDL_Surface* text = TTF_RenderText_Solid(font, std::to_string(score).c_str(), textColor);
    Sint16 x = 0;
    if (text != nullptr && scoreLeftEdge(placement, text->w, &x)) {
        applySurface(x, kScoresY, text, nullptr);
    }
    SDL_FreeSurface(text);
}

// The recorded game's end, as its game-over screen showed the scores.
static void showReplayOver() {
    keepMusicPlaying();
    applySurface(0, 0, menuBackground, nullptr);
    const PlaybackResult& result = watchState.playback.result;
    if (result.players == 2) {
        showCentred(scoreCaption, kScoreCaptionY);
        showCentred(playerHeadingsCaption, kHeadingsY);
        drawScore(result.scores[0], SCORE_LEFT_FAR);
        drawScore(result.scores[1], SCORE_RIGHT_FAR);
    } else {
        showCentred(yourScoreCaption, kYourScoreY);
        drawScore(result.scores[0], SCORE_CENTER);
    }
    // A recording that went wrong on the way says so where the table says it of one that cannot
    // start.
    if (watchState.refused) {
        drawHighScoresHint(TableHint::Unplayable);
        return;
    }
    showCentred(replayOverCaption, kReplayOverY);
    drawWatchHint(true);
}

// The pass last played, drawn on its own clock: the scores and the blinking of a character
// just hit are read off the time the recorded game stood at, not the watcher's.
static void drawRecordedPass() {
    Uint32 frameTicks = 0;
    bool held = passTimeHeld(&frameTicks);
    holdPassTime(watchState.playback.lastTicks);
    drawPlay();
    if (held) {
        holdPassTime(frameTicks);
    } else {
        releasePassTime();
    }
}

void watchFrame() {
    playDuePasses(gameTicks());
    if (watchState.over) {
        showReplayOver();
        return;
    }
    drawRecordedPass();
    if (watchState.paused) {
        showCentred(pauseCaption, kPausedY);
    }
    drawWatchHint(false);
}
