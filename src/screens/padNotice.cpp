// The found pad's notice: rendered once as the pad is found, shown a moment, then let go.
#include "screens/padNotice.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "screens/centring.h"
#include "screens/soundKeys.h"
#include "system/clock.h"
#include "system/dataFolder.h"
#include "system/restart.h"

static constexpr int kNoticePoints = 20; // as the sound's notice
// Under the title, clear of the sound's notice and of the menu's notes above its foot.
static constexpr int kNoticeMiddleY = 178;
static constexpr std::size_t kLongestName = 40; // a pad's name longer than this is cut

static SDL_Surface* notice = nullptr;

// The notice's text and when it came up, one record.
struct PadNoticeState {
    std::string noticeText;
    Uint32 noticeShownSince = 0;
};
static PadNoticeState padNotice;
static std::string& noticeText = padNotice.noticeText;
static Uint32& noticeShownSince = padNotice.noticeShownSince;

void resetPadNotice() {
    restart(padNotice);
}

void freePadNotice() {
    SDL_FreeSurface(notice);
    notice = nullptr;
    noticeText.clear();
}

static std::string shownName(const char* name) {
    std::string text = name != nullptr && name[0] != '\0' ? name : "a gamepad";
    if (text.size() > kLongestName) {
        text = text.substr(0, kLongestName) + "...";
    }
    return text;
}

void notePadFound(const char* name) {
    freePadNotice();
    noticeText = "PAD FOUND: " + shownName(name);
    noticeShownSince = gameTicks();
    // Before start-up (a test's screens) there is no font to render with: the text is kept alone.
    if (font == nullptr) {
        return;
    }
    TTF_Font* small = TTF_OpenFont(dataFile(kFontName).c_str(), kNoticePoints);
    notice = TTF_RenderText_Solid(small != nullptr ? small : font, noticeText.c_str(), textColor);
    if (small != nullptr) {
        TTF_CloseFont(small);
    }
}

const char* padNoticeText() {
    return noticeText.c_str();
}

void drawPadNotice() {
    if (noticeText.empty()) {
        return;
    }
    if (gameTicks() - noticeShownSince >= kPadNoticeMs) {
        freePadNotice();
        return;
    }
    if (notice == nullptr) {
        return;
    }
    Sint16 x = centredX(notice->w);
    Sint16 y = static_cast<Sint16>(kNoticeMiddleY - notice->h / 2);
    drawNoticePage(notice, x, y);
    applySurface(x, y, notice, nullptr);
}
