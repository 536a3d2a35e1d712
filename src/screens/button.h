// The clickable text button: a hot area, a hover highlight with a blip, and a latched click.
#pragma once

#include <SDL.h>
#include <string>

#include "play/gameState.h"

struct Button {
    SDL_Rect box;          // the hot area; also where the highlight is drawn
    SDL_Rect* clip;        // the highlight shown now: none or hoverClip
    SDL_Rect* hoverClip;   // its size is also the area the label is centred in
    SDL_Surface* label;    // owned
    Uint8 clicked;         // latched by a left release inside; only the owning screen clears it
    Sint32 hovered;        // the hover blip has played for this stay of the pointer
    std::string labelText; // what label shows, so a set-up with the same text renders nothing

    // Renders the label and places the button; w and h of 0 take the highlight's size.
    void setUp(const char* text, Sint16 x, Sint16 y, SDL_Rect* hover, Uint16 w = 0, Uint16 h = 0);
    // Applies the event: highlight, hover blip, click.
    void handleEvent(const SDL_Event& event);
    // Once a frame: the highlight for where the pointer is now, whatever the last event was; it
    // never blips or clicks.
    void trackPointer();
    // Draws the label, then the highlight over it.
    void show();
    // Releases the label and leaves the button as if never set up, nothing clicked.
    void destroy();
};

// Whether (px, py) lies strictly inside the box.
bool insideBox(const SDL_Rect& box, int px, int py);

constexpr GameState kNoPressState = -1; // no left press waits for its release

// Where the last mouse event put the pointer; not known before the first one, nor once the
// pointer has left the window.
struct Pointer {
    bool known;
    int x;
    int y;
};

// What the mouse has done, one record.
struct MouseState {
    GameState leftPressState = kNoPressState; // the screen of the last left press; its release
                                              // clicks only there
    Pointer pointer = {false, 0, 0};          // the pointer as the mouse events have placed it
};
extern MouseState mouseState;

extern GameState& leftPressState;
extern Pointer& pointer;

// Called for every polled event before it is dispatched: notes where the pointer is, and the
// screen of a left press, so that a release after a screen change does not click a button of the
// new screen.
void notePointerEvent(const SDL_Event& event);
