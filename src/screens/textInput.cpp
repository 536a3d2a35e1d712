// The name field of the game-over screen: typing, Backspace and its one rendering.
#include "screens/textInput.h"

#include <SDL_ttf.h>

#include "media/assets.h"
#include "play/gameState.h"
#include "screens/centring.h"

// The field owns at most one surface: the old one goes before the new is made, and an empty text
// leaves null, for which showCentered draws nothing.
static void renderText(TextInput& field) {
    SDL_FreeSurface(field.textSurface);
    field.textSurface =
        field.text.empty() ? nullptr : TTF_RenderText_Solid(font, field.text.c_str(), textColor);
}

void TextInput::create() {
    text.clear();
    // The pointer is overwritten, not freed, so a field in use must go through destroy() first.
    textSurface = nullptr;
    // Without this SDL 1.2 leaves keysym.unicode at 0, and handleInput would have no character to
    // read.
    SDL_EnableUNICODE(1);
}

void TextInput::destroy() {
    SDL_FreeSurface(textSurface);
    textSurface = nullptr;
    SDL_EnableUNICODE(0);
    std::string().swap(text);
}

void TextInput::handleInput(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) {
        return;
    }
    const std::string before = text;
    // The translated character decides, not the key: Shift+a types "A".
    Uint16 typed = event.key.keysym.unicode;
    if (text.size() < kNameLimit && isNameCharacter(typed)) {
        text += static_cast<char>(typed);
    }
    if (event.key.keysym.sym == SDLK_BACKSPACE && !text.empty()) {
        text.pop_back();
    }
    // A letter typed into a full name, or Backspace on an empty one, changes nothing and renders
    // nothing.
    if (text != before) {
        renderText(*this);
    }
}

void TextInput::showCentered() {
    if (textSurface != nullptr) {
        applySurface(centredX(textSurface->w), kNameFieldY, textSurface, nullptr);
    }
}

void TextInput::setText(const std::string& t) {
    // Setting the same text again keeps the surface already rendered.
    if (t != text) {
        text = t;
        renderText(*this);
    }
}
