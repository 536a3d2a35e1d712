// Playing a recorded game back through the game's own play code: headless to the end (what the
// verifier and the tests do), or pass by pass inside the running game (what watching does).
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "play/recording.h"
#include "system/clock.h"

// What playing a recording gave: the game's players and scores (player 1 first), how long it
// lasted by its clock and in passes, or why it was refused.
struct PlaybackResult {
    bool ok = false;
    RecordingError error = RecordingError::None;
    std::string message;
    int players = 0;
    std::int32_t scores[2] = {0, 0};
    std::uint32_t durationMs = 0; // from the start pass's clock to the last pass's
    std::uint32_t passes = 0;
};

// Loads what play needs to be played back without the rest of the game: the pictures (the pixel
// test reads them), their clip tables and the characters' sheets. Needs SDL's video started (any
// driver: the pictures take the screen's format, from a video mode set first). False, with
// SDL's error naming the file, if a picture cannot be loaded.
bool loadPlayPictures();

// Reads and plays a recording to its end, headless: no drawing, no sound, no files. It needs the
// pictures loaded (the pixel test reads them: loadPlayPictures(), or the game's start-up) and
// leaves the play state (the characters, timers, field, dice, mode) as the recorded game ended; the
// table, the settings, the screens and the recorder are never touched.
// A recording whose clock runs on further each pass than a game plays is refused before it is
// played (see clockTooFast).
PlaybackResult playRecording(const std::uint8_t* bytes, std::size_t size);
PlaybackResult playRecording(const Recording& recording);

// Whether the recording's flown passes (neither paused nor after time the game did not run) run on
// more than kCoarsestMeanStepMs each on the mean: the run timers count milliseconds while the
// obstacles move by passes, so a clock stepped coarsely would score a slow machine's game as many
// times the game it was. An honest game steps kFramePeriodMs a pass, a little more on a machine
// that cannot keep up; the bound leaves a machine at half the frame rate playing.
bool clockTooFast(const Recording& recording);
constexpr std::uint32_t kCoarsestMeanStepMs = 2 * kFramePeriodMs;
// Fewer flown passes than this are too few for a mean: one slow frame at the start would decide.
constexpr std::uint32_t kFewestPassesForPace = 30;

// A recording watched pass by pass: begin sets the play state as the recorded game started;
// each step plays one recorded pass as the game played it (no drawing; drawPlay() in
// play/playFrame.h draws the pass afterwards); the game state (gameState) and the game's own
// clock are the running game's again after each call.
struct Playback {
    Recording recording;
    std::size_t next = 0;  // the pass played next
    Uint32 lastTicks = 0;  // the clock of the pass before it
    bool ended = false;    // the recorded game has ended (at its last pass)
    PlaybackResult result; // filled as it goes; final once ended or refused
};
// False (with the reason in result) for a recording this game cannot play.
bool beginPlayback(Playback& playback, const Recording& recording);
// Plays the next pass; false once there is none (ended, or refused: result says which).
bool playBackPass(Playback& playback);
// Whether the pass just played stood paused.
bool playbackPaused(const Playback& playback);
