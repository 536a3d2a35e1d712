// One frame of play: the whole game advanced by 33 ms and drawn back to front.
#pragma once

#include <SDL.h>

void playFrame();
// The frame's play without its picture or the ambience: the field, the timers, the end of the
// game, motion, collisions and the scores counted. What a recorded game is played back with.
void advancePlay();
// The frame's picture of the play advancePlay left: the sky, the coin, the characters, the
// obstacles, the hearts and the scores.
void drawPlay();
// The pause's step of play: every player's run timer stands still.
void freezeRunTimers();
// Time between two passes' starts that was not run (the process stopped, the machine asleep) is
// skipped by every run timer, and with them the immunity and the difficulty ramp, as if paused.
void skipUnrunTime(Uint32 lastPassStart, Uint32 passStart);
