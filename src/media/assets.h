// Every picture, sound, the music and the font the game loads from data/ (one catalogue table
// in assets.cpp), and the one blit.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <string>
#include <vector>

extern TTF_Font* font;      // the 28-point font of every text but the fullscreen hint
extern SDL_Color textColor; // never assigned: all text is black

extern SDL_Surface* backgroundPicture; // the scrolling sky of menu and play
extern SDL_Surface* titlePicture;      // the logo at the top of the menu
extern SDL_Surface* menuBackground;    // behind game over and the high-score table
extern SDL_Surface* player1Picture;    // player 1's pose sheet
extern SDL_Surface* player2Picture;    // player 2's pose sheet
extern SDL_Surface* heartPicture;      // one life
extern SDL_Surface* obstacleSheet;     // all eighteen obstacle kinds
extern SDL_Surface* coinSheet;         // the sixteen coin frames
extern SDL_Surface* pauseBackground;   // a second copy of the menu background, faded in by pause
extern SDL_Surface* buttonSheet;       // button highlights
extern SDL_Surface* ourfacePicture;    // the team's portrait; loaded, never shown

extern Mix_Music* backgroundMusic; // menu, game over and high scores
extern Mix_Chunk* pauseSound;      // ESC in play
extern Mix_Chunk* clickSound;      // hover, click and confirmation
extern Mix_Chunk* coinSound;       // a caught coin
extern Mix_Chunk* ouchSound;       // a hit
extern Mix_Chunk* ambienceSound;   // the wind under play

extern const char* const kFontName; // in the data folder; at 28 points for font, 20 for the hint

// Loads a picture converted to the screen's format, white as its colour key (none if no pixel is
// white: it draws the same without); null on failure.
SDL_Surface* loadImage(const char* file);
// Sets a picture's per-surface alpha, keeping its run-length encoding; a null picture is skipped.
void setPictureAlpha(SDL_Surface* picture, Uint8 alpha);
// Blits the whole source, or its clip rectangle, with its top-left corner at (x, y). SDL's
// result; -1 without drawing when there is no source or no screen.
int applySurface(int x, int y, SDL_Surface* source, SDL_Rect* clip);
// Loads every asset of the catalogue in its order, encoding each picture and masking the pixel
// test's sheets as it goes. False at the first asset that fails; SDL's error then names the file
// and the reason.
bool loadFiles();
// Loads only the pictures of the catalogue, in its order, as loadFiles does: what play needs
// without a window to show it or a mixer to hear it (a recorded game played back). False at the
// first that fails, SDL's error naming it.
bool loadPictures();
// Loads the sounds and the song that start-up left for later (soundWaitsForPlayer); false at the
// first that fails, SDL's error naming it.
bool loadSounds();
// Loads the song if start-up went without it (songComesLater) and its file has come since;
// whether the song is loaded.
bool loadSongIfArrived();
// Loads the pictures start-up went without (picturesComeLater) whose files have come since;
// whether every picture is loaded. One that fails to load is named on the error stream once and
// stays missing.
bool loadPicturesIfArrived();
// Back to no late picture failed.
void resetLatePictures();
// Whether every picture of the catalogue is loaded: the menu's START and table wait for it.
bool allPicturesLoaded();
// Every picture of the catalogue, copies too, in loading order (null before loading).
std::vector<SDL_Surface*> cataloguePictures();
// Every file the catalogue reads, each once, in loading order, by its name in the data folder.
std::vector<std::string> catalogueFiles();
// How many rows the catalogue has: one for each handle declared above.
std::size_t catalogueRows();
// Normal end of the game: releases every asset of the catalogue; the libraries stay up.
void cleanUp();
