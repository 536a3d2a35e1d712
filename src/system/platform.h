// What differs between the desktop game and the same game in a web browser, in one place: who
// drives the frames, how long a frame sleeps, white as the transparent colour, the held keys,
// keeping saved files, and what the page around the game does in its stead (icon, fullscreen,
// the way out, the song that comes later). Each build links the one implementation for its
// platform.
#pragma once

#include <SDL.h>

// Calls pass once a frame until it returns false. On the desktop it returns when pass does; in a
// browser it returns at once and the browser goes on calling pass, at 30 frames a second.
void runEveryFrame(bool (*pass)(void* context), void* context);
// Sleeps out the rest of a frame: the desktop game sleeps, a browser paces the frames itself.
void sleepMs(Uint32 ms);
// White is the transparent colour of every picture and of the window's icon: decided here alone.
constexpr Uint8 kClearRed = 255, kClearGreen = 255, kClearBlue = 255;
// The transparent colour as a raw pixel of the format.
inline Uint32 clearColour(const SDL_PixelFormat* format) {
    return SDL_MapRGB(format, kClearRed, kClearGreen, kClearBlue);
}
// Converts a loaded picture to the screen's format with white as its transparent colour; null on
// failure. The loaded picture is left to the caller.
SDL_Surface* convertWithWhiteClear(SDL_Surface* loaded);
// A second surface of a picture made by convertWithWhiteClear, its own alpha apart, and keyed
// whether or not it shows white; null on failure.
SDL_Surface* copyWithWhiteClear(SDL_Surface* original);
// Whether a raw pixel of a picture made by convertWithWhiteClear is one that is never drawn.
bool isClearPixel(const SDL_PixelFormat* format, Uint32 raw);
// Whether a picture has a colour key, and which: in a browser white is alpha and nothing is keyed.
bool colourKey(const SDL_Surface* picture, Uint32* key);
// SDL_SetAlpha, remembered: a browser's SDL keeps a picture's alpha where C cannot read it.
int setSurfaceAlpha(SDL_Surface* picture, Uint32 flags, Uint8 alpha);
// Whether a picture is drawn with its per-surface alpha, and that alpha, as last set.
bool surfaceAlpha(const SDL_Surface* picture, Uint8* alpha);
// The pressed state of every key, indexed by key symbol; count is set to the array's length.
const Uint8* heldKeys(int* count);
// Whether the event says the player left the game's window: it lost the keyboard or was
// minimised (on the desktop), the page lost the focus or its tab was hidden (in a browser).
bool playerLeftWindow(const SDL_Event& event);
// Makes the files written so far outlast the program: a browser keeps them only once asked.
void keepWrittenFiles();
// Whether the window carries the game's icon: a page shows its own (the favicon) instead.
bool windowHasIcon();
// Where the page around the game owns fullscreen, asks it to switch and returns true; false where
// the game's window switches itself.
bool pageSwitchesFullscreen();
// The menu's line about fullscreen, naming what works where the game runs.
const char* fullscreenHint();
// Whether EXIT ends the program: a page that outlives the game takes the player back to the menu.
bool exitEndsProgram();
// Tells the page around the game which screen is shown (its touch controls follow it); a name
// from the game's own list: menu, play, pause, entry, high-scores, exit.
void screenShown(const char* name);
// Whether the mixer opens, and the sounds load, only once the player has pressed a key, clicked
// or touched: a page's sound may start only then (Module.soundWaitsForPlayer), and a browser
// warns of sound made ready before.
bool soundWaitsForPlayer();
// Whether the sound may be made ready now: at once on the desktop; in a browser once the player
// has pressed a key, clicked or touched and the page has fetched the sound files.
bool soundMayStart();
// Whether the song may be missing at start-up: a browser fetches it after the first frame, and
// the music starts once it is there.
bool songComesLater();
// Whether the pictures the menu's first frame does not draw may be missing at start-up: a browser
// fetches them after the first frame, and a game or the table asked for meanwhile waits until
// they are there.
bool picturesComeLater();
// Where this game's own high-score table is kept, as the high-score screen's label names it beside
// the world table: "This machine", or "This browser" in a browser.
const char* ownTableName();
// Whether the player has a touch screen and no keyboard (a phone, a tablet): the hints speak of
// taps, and two players need two pads. Never on the desktop.
bool playedByTouch();
