// The clickable text button: hot area, hover highlight and blip, and the latched click.
#include "screens/button.h"

#include <SDL_ttf.h>

#include "media/assets.h"
#include "media/clips.h"
#include "media/sound.h"

MouseState mouseState;
GameState& leftPressState = mouseState.leftPressState;
Pointer& pointer = mouseState.pointer;

bool insideBox(const SDL_Rect& box, int px, int py) {
    return box.x < px && px < box.x + box.w && box.y < py && py < box.y + box.h;
}

// Motion and button events carry the pointer's place in the same two fields.
static bool isPointerEvent(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
           event.type == SDL_MOUSEBUTTONUP;
}

static bool pointerLeftWindow(const SDL_Event& event) {
    return event.type == SDL_ACTIVEEVENT && (event.active.state & SDL_APPMOUSEFOCUS) != 0 &&
           event.active.gain == 0;
}

void notePointerEvent(const SDL_Event& event) {
    if (isPointerEvent(event)) {
        pointer = Pointer{true, event.motion.x, event.motion.y};
    } else if (pointerLeftWindow(event)) {
        pointer.known = false;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        leftPressState = gameState;
    }
}

static bool isLeftButtonEvent(const SDL_Event& event) {
    return (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
           event.button.button == SDL_BUTTON_LEFT;
}

// The highlight follows the pointer; the blip plays once per stay. A blip the mixer cannot start
// still counts as played, so a silent mixer is not asked again at every motion.
static void followPointer(Button& button, bool inside) {
    if (!inside) {
        button.clip = &buttonClips[kNoHighlight];
        button.hovered = 0;
        return;
    }
    button.clip = button.hoverClip;
    if (button.hovered == 0) {
        playClickSound();
        button.hovered = 1;
    }
}

// A left press or release inside shows the highlight; whether it also clicks is decided apart.
static bool highlightLeftButton(const SDL_Event& event, Button& button) {
    if (!isLeftButtonEvent(event) || !insideBox(button.box, event.button.x, event.button.y)) {
        return false;
    }
    button.clip = button.hoverClip;
    return true;
}

// Only a release whose press was taken by this same screen clicks, and that press is then used
// up, so one click never acts on two buttons nor twice on one.
static void takeClick(const SDL_Event& event, Button& button) {
    if (event.type != SDL_MOUSEBUTTONUP || leftPressState != gameState) {
        return;
    }
    button.clicked = 1;
    leftPressState = kNoPressState;
    playClickSound();
}

static void replaceLabel(Button& button, const char* text) {
    SDL_FreeSurface(button.label);
    // An empty text has no rendering: such a button shows at most its highlight.
    button.label = text[0] != '\0' ? TTF_RenderText_Solid(font, text, textColor) : nullptr;
    button.labelText = text;
}

void Button::setUp(const char* text, Sint16 x, Sint16 y, SDL_Rect* hover, Uint16 w, Uint16 h) {
    // Screens set their buttons up every frame; the label is rendered again only when it changes
    // (or when an earlier rendering failed).
    if (labelText != text || (label == nullptr && text[0] != '\0')) {
        replaceLabel(*this, text);
    }
    hoverClip = hover;
    Uint16 hoverW = hover != nullptr ? hover->w : 0;
    Uint16 hoverH = hover != nullptr ? hover->h : 0;
    box.x = x;
    box.y = y;
    box.w = w != 0 ? w : hoverW;
    box.h = h != 0 ? h : hoverH;
    clip = &buttonClips[kNoHighlight];
}

void Button::handleEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        followPointer(*this, insideBox(box, event.motion.x, event.motion.y));
    } else if (highlightLeftButton(event, *this)) {
        takeClick(event, *this);
    }
}

// The place the pointer was last seen, not the last event: a key pressed or released since then
// leaves the pointer, and so the highlight, where they were. The blip stays with the motion that
// begins a stay, so a click is never followed by a blip for the same pointer.
void Button::trackPointer() {
    if (pointer.known && insideBox(box, pointer.x, pointer.y)) {
        clip = hoverClip;
        return;
    }
    clip = &buttonClips[kNoHighlight];
    hovered = 0;
}

void Button::show() {
    if (label != nullptr) {
        // The label is centred on the highlight picture, which may be larger than the hot area.
        int areaW = hoverClip != nullptr ? hoverClip->w : 0;
        int areaH = hoverClip != nullptr ? hoverClip->h : 0;
        Sint16 lx = static_cast<Sint16>(box.x + (areaW - label->w) / 2);
        Sint16 ly = static_cast<Sint16>(box.y + (areaH - label->h) / 2);
        applySurface(lx, ly, label, nullptr);
    }
    // A button never set up has no clip; a null clip would blit the whole sheet.
    if (clip != nullptr) {
        applySurface(box.x, box.y, buttonSheet, clip);
    }
}

// Back as before its first set-up, its click and its stay forgotten: a later run in the same
// process would otherwise open on a screen whose EXIT was clicked in the last.
void Button::destroy() {
    SDL_FreeSurface(label);
    *this = Button{};
}
