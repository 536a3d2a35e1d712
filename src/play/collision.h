// Pixel-exact touching of pictures, and what a touch does in play: hits, coins, pushes.
#pragma once

#include "play/player.h"
#include "play/playerSlots.h"
#include "play/runTimer.h"

constexpr int kSampleStep = 4;
constexpr Sint32 kImmunityMs = 2000;

// Whether pixel (x, y) of the surface equals its colour key, from its mask where it has one; a
// pixel outside counts as see-through.
bool pixelIsTransparent(SDL_Surface* surface, int x, int y);
// Whether two drawn pictures share an opaque point on the 4-pixel grid over their boxes' overlap.
// Each picture is read inside its clip (null: the whole surface), as it is drawn.
bool picturesOverlap(SDL_Surface* a, const SDL_Rect* clipA, const SDL_Rect& boxA, SDL_Surface* b,
                     const SDL_Rect* clipB, const SDL_Rect& boxB);
// Coin, immunity expiry and obstacle hits for one character.
void checkPlayerHits(Player& player, RunTimer& timer, Sint32& hitTime);
// Two touching characters carry each other along their motion.
void pushPlayers();
