// The one-line name field of the game-over screen.
#pragma once

#include <SDL.h>
#include <string>

#include "scores/playerName.h"

constexpr Sint16 kNameFieldY = 320;

struct TextInput {
    std::string text;
    SDL_Surface* textSurface; // the rendering of text; none while text is empty

    // Empty field; turns on SDL's translation of keys to characters, which typing relies on.
    void create();
    // Frees the rendering and turns the translation off again.
    void destroy();
    // Applies a key press from the event: a letter, digit or space, or Backspace.
    void handleInput(const SDL_Event& event);
    // Draws the rendering centred at row 320, if there is one.
    void showCentered();
    // Replaces the text, re-rendering only if it changed.
    void setText(const std::string& t);
};
