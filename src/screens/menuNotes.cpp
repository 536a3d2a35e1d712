// The menu's notes: each line rendered the first time it is shown, and shown for its time.
#include "screens/menuNotes.h"

#include <SDL_ttf.h>

#include "media/assets.h"
#include "screens/centring.h"
#include "screens/keyHints.h"
#include "system/clock.h"
#include "system/dataFolder.h"
#include "system/restart.h"
#include "system/window.h"

static constexpr int kNotePoints = 20; // as the hints
static constexpr Uint32 kUntilEnded = 0;
// Between EXIT's hot area (down to row 410) and the hint lines at the foot (from row 446).
static constexpr Sint16 kStripY = 414;
static constexpr Uint16 kStripH = 30;
static constexpr int kStripMargin = 10;

struct NoteText {
    MenuNote note;
    const char* text;
    Uint32 lastsMs;
};

// As long as the page's own line about EXIT lasted: long enough to read it twice.
static constexpr NoteText kNotes[] = {
    {MenuNote::ExitStaysHere, "EXIT leads back here: close the tab to leave", 8000},
    {MenuNote::TwoPlayersNeedKeys, "2P needs a keyboard or two gamepads", 4000},
    {MenuNote::GameComing, "Coming as soon as its pictures are in...", kUntilEnded},
};
static constexpr int kNoteCount = sizeof kNotes / sizeof kNotes[0];
static SDL_Surface* noteLines[kNoteCount] = {};

// Which note shows and since when, one record.
struct NoteShown {
    MenuNote shownNote = MenuNote::None;
    Uint32 shownSince = 0;
};
static NoteShown noteShown;
static MenuNote& shownNote = noteShown.shownNote;
static Uint32& shownSince = noteShown.shownSince;

void resetMenuNotes() {
    restart(noteShown);
}

static int noteIndex(MenuNote note) {
    for (int i = 0; i < kNoteCount; ++i) {
        if (kNotes[i].note == note) {
            return i;
        }
    }
    return -1;
}

void showMenuNote(MenuNote note) {
    shownNote = note;
    shownSince = gameTicks();
}

void endMenuNote(MenuNote note) {
    if (shownNote == note) {
        shownNote = MenuNote::None;
    }
}

static SDL_Surface* noteLine(int index) {
    if (noteLines[index] == nullptr) {
        TTF_Font* small = TTF_OpenFont(dataFile(kFontName).c_str(), kNotePoints);
        noteLines[index] =
            TTF_RenderText_Solid(small != nullptr ? small : font, kNotes[index].text, textColor);
        if (small != nullptr) {
            TTF_CloseFont(small);
        }
    }
    return noteLines[index];
}

void drawMenuNote() {
    int index = noteIndex(shownNote);
    if (index < 0) {
        return;
    }
    Uint32 lasts = kNotes[index].lastsMs;
    if (lasts != kUntilEnded && gameTicks() - shownSince >= lasts) {
        shownNote = MenuNote::None;
        return;
    }
    SDL_Surface* line = noteLine(index);
    if (line == nullptr) {
        return;
    }
    Uint16 width = static_cast<Uint16>(line->w + 2 * kStripMargin);
    SDL_Rect strip = {centredX(width), kStripY, width, kStripH};
    SDL_FillRect(screen, &strip, paperColour());
    applySurface(centredX(line->w), static_cast<Sint16>(kStripY + (kStripH - line->h) / 2), line,
                 nullptr);
}

void freeMenuNotes() {
    for (SDL_Surface*& line : noteLines) {
        SDL_FreeSurface(line);
        line = nullptr;
    }
}
