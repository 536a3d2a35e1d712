// The fourteen fixed texts of the screens, rendered once at start-up.
#include "media/captions.h"

#include "media/assets.h"
#include "system/dataFolder.h"
#include "system/platform.h"

#include <string>

// Turns short strings into surfaces kept in global handles, which start null, are filled by
// renderCaptions and emptied by freeCaptions. The hint is rendered apart because it has its own
// font size and takes its wording from fullscreenHint(); the rest go through one table that both
// functions walk. The shared font must be open before rendering.
static constexpr int kHintPoints = 20;

SDL_Surface* fullscreenHintCaption = nullptr;
SDL_Surface* yourScoreCaption = nullptr;
SDL_Surface* newHighScoreCaption = nullptr;
SDL_Surface* enterNameCaption = nullptr;
SDL_Surface* noNewHighScoreCaption = nullptr;
SDL_Surface* scoreCaption = nullptr;
SDL_Surface* playerHeadingsCaption = nullptr;
SDL_Surface* player1HighScoreCaption = nullptr;
SDL_Surface* player2HighScoreCaption = nullptr;
SDL_Surface* enterNameCaption2 = nullptr;
SDL_Surface* pauseCaption = nullptr;
SDL_Surface* highScoreCaption = nullptr;
SDL_Surface* tableHeadingsCaption = nullptr;
SDL_Surface* replayOverCaption = nullptr;

// Holds the address of a global handle, not the surface, so a constant table can reach whatever
// the handle holds later.
struct Caption {
    SDL_Surface** handle;
    const char* text;
};

// Rendered with the 28-point font, in this order after the hint, and released in the same order.
static const Caption kCaptions[] = {
    {&yourScoreCaption, "YOUR SCORE"},
    {&newHighScoreCaption, "NEW HIGH SCORE!!"},
    {&enterNameCaption, "ENTER YOUR NAME:"},
    {&noNewHighScoreCaption, "NO NEW HIGH SCORE"},
    {&scoreCaption, "SCORE"},
    {&playerHeadingsCaption, "PLAYER 1         PLAYER 2"},
    {&player1HighScoreCaption, "PLAYER 1 NEW HIGH SCORE!!"},
    {&player2HighScoreCaption, "PLAYER 2 NEW HIGH SCORE!!"},
    {&enterNameCaption2, "ENTER YOUR NAME:"},
    {&pauseCaption, "PAUSE"},
    {&highScoreCaption, "HIGH SCORE"},
    {&tableHeadingsCaption, "NAME                 SCORE"},
    {&replayOverCaption, "END OF THE REPLAY"},
};

static bool renderFullscreenHint() {
    const char* const kHint = fullscreenHint();
    TTF_Font* hintFont = TTF_OpenFont(dataFile(kFontName).c_str(), kHintPoints);
    // Should the small size fail where the large one opened, the hint is shown large rather
    // than not at all.
    fullscreenHintCaption =
        TTF_RenderText_Solid(hintFont != nullptr ? hintFont : font, kHint, textColor);
    // The rendered surface does not depend on its font, so the small one can go at once; the
    // shared font stays open for the other captions.
    if (hintFont != nullptr) {
        TTF_CloseFont(hintFont);
    }
    return fullscreenHintCaption != nullptr;
}

// Stops at the first failure, leaving earlier captions in their handles for freeCaptions.
// Rendering again without freeing first would leak them.
bool renderCaptions() {
    if (!renderFullscreenHint()) {
        // Copied first because TTF_GetError returns SDL's own error buffer, which SDL_SetError
        // overwrites.
        std::string reason = TTF_GetError();
        SDL_SetError("cannot render the fullscreen hint: %s", reason.c_str());
        return false;
    }
    for (const Caption& caption : kCaptions) {
        *caption.handle = TTF_RenderText_Solid(font, caption.text, textColor);
        if (*caption.handle == nullptr) {
            std::string reason = TTF_GetError();
            SDL_SetError("cannot render \"%s\": %s", caption.text, reason.c_str());
            return false;
        }
    }
    return true;
}

// Also works after a partial rendering, since SDL_FreeSurface ignores null; resetting each handle
// keeps a second call from freeing twice.
void freeCaptions() {
    SDL_FreeSurface(fullscreenHintCaption);
    fullscreenHintCaption = nullptr;
    for (const Caption& caption : kCaptions) {
        SDL_FreeSurface(*caption.handle);
        *caption.handle = nullptr;
    }
}
