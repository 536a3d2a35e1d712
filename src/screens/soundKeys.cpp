// The sound keys and their short notice at the foot of the screen.
#include "screens/soundKeys.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "media/sound.h"
#include "media/volume.h"
#include "play/gameState.h"
#include "scores/settingsFile.h"
#include "screens/centring.h"
#include "screens/pauseScreen.h"
#include "system/clock.h"
#include "system/dataFolder.h"
#include "system/restart.h"
#include "system/window.h"

// Between the menu's START and EXIT, under "PAUSE", and between 1P and 2P: a small page that
// stands out over whatever the screen shows.
static constexpr int kNoticeMiddleY = 286;
static constexpr int kNoticePadding = 6;
static constexpr int kNoticeBorder = 2;
static constexpr int kNoticePoints = 20;
static constexpr Uint8 kPageRed = 255, kPageGreen = 250, kPageBlue = 230;

// "SOUND OFF", "SOUND ON", then "VOLUME 1/5" to "VOLUME 5/5", and the answer of a run started
// without sound.
static constexpr int kSoundOffNotice = 0;
static constexpr int kSoundOnNotice = 1;
static constexpr int kOffForRunNotice = 2 + kLoudestStep;
static constexpr int kNoticeCount = kOffForRunNotice + 1;
static SDL_Surface* notices[kNoticeCount] = {};

// Which notice shows and since when, one record.
struct NoticeState {
    int noticeShown = -1; // the notice on the screen, or -1
    Uint32 noticeShownSince = 0;
};
static NoticeState noticeState;
static int& noticeShown = noticeState.noticeShown;
static Uint32& noticeShownSince = noticeState.noticeShownSince;

void resetSoundNotice() {
    restart(noticeState);
}

static std::string noticeText(int notice) {
    if (notice == kSoundOffNotice) {
        return "SOUND OFF";
    }
    if (notice == kSoundOnNotice) {
        return "SOUND ON";
    }
    if (notice == kOffForRunNotice) {
        return "NO SOUND THIS RUN (--nosound)";
    }
    return "VOLUME " + std::to_string(notice - kSoundOnNotice) + "/" + std::to_string(kLoudestStep);
}

bool renderSoundNotices() {
    TTF_Font* small = TTF_OpenFont(dataFile(kFontName).c_str(), kNoticePoints);
    bool rendered = true;
    for (int i = 0; i < kNoticeCount && rendered; ++i) {
        std::string text = noticeText(i);
        notices[i] = TTF_RenderText_Solid(small != nullptr ? small : font, text.c_str(), textColor);
        if (notices[i] == nullptr) {
            std::string reason = TTF_GetError();
            SDL_SetError("cannot render \"%s\": %s", text.c_str(), reason.c_str());
            rendered = false;
        }
    }
    if (small != nullptr) {
        TTF_CloseFont(small);
    }
    return rendered;
}

void freeSoundNotices() {
    for (SDL_Surface*& notice : notices) {
        SDL_FreeSurface(notice);
        notice = nullptr;
    }
    noticeShown = -1;
}

static bool onNameEntry() {
    return gameState == STATE_GAME_OVER || gameState == STATE_ENTRY_P1 ||
           gameState == STATE_ENTRY_P2;
}

// The change is kept at once: the next start plays at the level the player left.
static void changed(int notice) {
    noticeShown = notice;
    noticeShownSince = gameTicks();
    saveSettings();
}

static int levelNotice() {
    return soundLevel.muted ? kSoundOffNotice : kSoundOnNotice + soundLevel.step;
}

static bool isSoundKey(SDLKey key) {
    return key == SDLK_m || key == SDLK_MINUS || key == SDLK_KP_MINUS || key == SDLK_PLUS ||
           key == SDLK_EQUALS || key == SDLK_KP_PLUS;
}

// A run without a sound device cannot be made to sound: the keys say so and change nothing, so
// the player's own level is kept for the next run.
static bool answerRunWithoutSound() {
    noticeShown = kOffForRunNotice;
    noticeShownSince = gameTicks();
    return true;
}

bool takeSoundKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || onNameEntry()) {
        return false;
    }
    if (soundOffForRun() && isSoundKey(event.key.keysym.sym)) {
        return answerRunWithoutSound();
    }
    switch (event.key.keysym.sym) {
    case SDLK_m:
        toggleMute();
        changed(soundLevel.muted ? kSoundOffNotice : kSoundOnNotice);
        return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        changeVolume(-1);
        changed(levelNotice());
        return true;
    case SDLK_PLUS:
    case SDLK_EQUALS: // + without Shift on most keyboards
    case SDLK_KP_PLUS:
        changeVolume(1);
        changed(levelNotice());
        return true;
    default:
        return false;
    }
}

bool soundNoticeShown() {
    return noticeShown >= 0;
}

SoundNotice soundNotice() {
    return SoundNotice{noticeShown, noticeShownSince};
}

void drawNoticePage(const SDL_Surface* text, Sint16 x, Sint16 y) {
    const int edge = kNoticePadding + kNoticeBorder;
    SDL_Rect border = {static_cast<Sint16>(x - edge), static_cast<Sint16>(y - edge),
                       static_cast<Uint16>(text->w + 2 * edge),
                       static_cast<Uint16>(text->h + 2 * edge)};
    SDL_FillRect(screen, &border, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect page = {static_cast<Sint16>(border.x + kNoticeBorder),
                     static_cast<Sint16>(border.y + kNoticeBorder),
                     static_cast<Uint16>(border.w - 2 * kNoticeBorder),
                     static_cast<Uint16>(border.h - 2 * kNoticeBorder)};
    SDL_FillRect(screen, &page, SDL_MapRGB(screen->format, kPageRed, kPageGreen, kPageBlue));
}

void drawSoundNotice() {
    if (noticeShown < 0) {
        return;
    }
    if (gameTicks() - noticeShownSince >= kSoundNoticeMs) {
        noticeShown = -1;
        // A long pause keeps its picture on the screen: it is drawn again without the notice.
        keepPauseThroughNewWindow();
        return;
    }
    SDL_Surface* text = notices[noticeShown];
    if (text == nullptr) {
        return; // not rendered: a test's or a benchmark's screens without start-up
    }
    Sint16 x = centredX(text->w);
    Sint16 y = static_cast<Sint16>(kNoticeMiddleY - text->h / 2);
    drawNoticePage(text, x, y);
    applySurface(x, y, text, nullptr);
}
