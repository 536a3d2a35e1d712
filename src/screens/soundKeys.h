// M mutes, - and + set the volume, on every screen but the name entry; each change shows briefly.
#pragma once

#include <SDL.h>

// How long a change of the sound stays on the screen.
constexpr Uint32 kSoundNoticeMs = 1500;

// Renders every notice once, with the hints' 20-point font; false (with SDL's error set) if one
// cannot be rendered.
bool renderSoundNotices();
// Takes the event if it is one of the sound keys on a screen where they act (true); saves the
// new level. Letters type on the name-entry screens, so there they do nothing.
bool takeSoundKey(const SDL_Event& event);
// Over the frame just drawn, while a change is recent: what the sound is now.
void drawSoundNotice();
// Whether a notice is on the screen now.
bool soundNoticeShown();
// The notice shown (-1 for none) and since when, for the replay's digest.
struct SoundNotice {
    int shown;
    Uint32 since;
};
SoundNotice soundNotice();
// The small page a notice's text at (x, y) stands on, drawn before the text.
void drawNoticePage(const SDL_Surface* text, Sint16 x, Sint16 y);
// Back to no notice shown.
void resetSoundNotice();
// Releases the notices at the end of the game.
void freeSoundNotices();
