// The sound keys and their short notice at the foot of the screen.
#include "screens/soundKeys.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "media/volume.h"
#include "play/gameState.h"
#include "scores/settingsFile.h"
#include "screens/centring.h"
#include "screens/pauseScreen.h"
#include "system/clock.h"

static constexpr Sint16 kNoticeY = 400;

static SDL_Surface* notice = nullptr;
static Uint32 noticeSince = 0;

static bool onNameEntry() {
    return gameState == STATE_GAME_OVER || gameState == STATE_ENTRY_P1 ||
           gameState == STATE_ENTRY_P2;
}

static std::string noticeText() {
    if (soundLevel.muted) {
        return "SOUND OFF";
    }
    return "VOLUME " + std::to_string(soundLevel.step) + "/" + std::to_string(kLoudestStep);
}

static void announce(const std::string& text) {
    SDL_FreeSurface(notice);
    notice = TTF_RenderText_Solid(font, text.c_str(), textColor);
    noticeSince = gameTicks();
}

// The change is kept at once: the next start plays at the level the player left.
static void changed(const std::string& text) {
    announce(text);
    saveSettings();
}

bool takeSoundKey() {
    if (event.type != SDL_KEYDOWN || onNameEntry()) {
        return false;
    }
    switch (event.key.keysym.sym) {
    case SDLK_m:
        toggleMute();
        changed(soundLevel.muted ? "SOUND OFF" : "SOUND ON");
        return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        changeVolume(-1);
        changed(noticeText());
        return true;
    case SDLK_PLUS:
    case SDLK_EQUALS: // + without Shift on most keyboards
    case SDLK_KP_PLUS:
        changeVolume(1);
        changed(noticeText());
        return true;
    default:
        return false;
    }
}

bool soundNoticeShown() {
    return notice != nullptr;
}

void drawSoundNotice() {
    if (notice == nullptr) {
        return;
    }
    if (gameTicks() - noticeSince >= kSoundNoticeMs) {
        freeSoundNotice();
        // A long pause keeps its picture on the screen: it is drawn again without the notice.
        keepPauseThroughNewWindow();
        return;
    }
    showCentred(notice, kNoticeY);
}

void freeSoundNotice() {
    SDL_FreeSurface(notice);
    notice = nullptr;
}
