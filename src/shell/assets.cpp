// Loading and releasing everything the game reads from data/, and the blit every screen uses.
#include "shell/assets.h"

#include <SDL_image.h>
#include <cstdio>
#include <string>

#include "play/collisionMask.h"
#include "scores/highScoreFile.h"
#include "shell/captions.h"
#include "shell/clips.h"
#include "shell/platform.h"
#include "shell/window.h"

const char* const kFontFile = "data/Funny Pages.ttf";
static constexpr int kFontPoints = 28;

TTF_Font* font = nullptr;
SDL_Color textColor;

SDL_Surface* backgroundPicture = nullptr;
SDL_Surface* titlePicture = nullptr;
SDL_Surface* menuBackground = nullptr;
SDL_Surface* player1Picture = nullptr;
SDL_Surface* player2Picture = nullptr;
SDL_Surface* heartPicture = nullptr;
SDL_Surface* obstacleSheet = nullptr;
SDL_Surface* coinSheet = nullptr;
SDL_Surface* pauseBackground = nullptr;
SDL_Surface* buttonSheet = nullptr;
SDL_Surface* ourfacePicture = nullptr;

Mix_Music* backgroundMusic = nullptr;
Mix_Chunk* pauseSound = nullptr;
Mix_Chunk* clickSound = nullptr;
Mix_Chunk* coinSound = nullptr;
Mix_Chunk* ouchSound = nullptr;
Mix_Chunk* ambienceSound = nullptr;

SDL_Surface* loadImage(const char* file) {
    SDL_Surface* loaded = IMG_Load(file);
    if (loaded == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = convertWithWhiteClear(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

void setPictureAlpha(SDL_Surface* picture, Uint8 alpha) {
    if (picture == nullptr) {
        return;
    }
    // SDL blends run-length encoded pictures with other roundings than plain ones, so a faded
    // picture is drawn plain; an opaque one keeps (or regains) its encoding.
    Uint32 encoding = alpha == SDL_ALPHA_OPAQUE ? SDL_RLEACCEL : 0;
    setSurfaceAlpha(picture, SDL_SRCALPHA | encoding, alpha);
}

int applySurface(int x, int y, SDL_Surface* source, SDL_Rect* clip) {
    // Not every SDL 1.2 checks for null before it reads the surfaces (sdl12-compat does not).
    if (source == nullptr || screen == nullptr) {
        return -1;
    }
    SDL_Rect offset;
    offset.x = static_cast<Sint16>(x);
    offset.y = static_cast<Sint16>(y);
    return SDL_BlitSurface(source, clip, screen, &offset);
}

// Plain stdio: a browser's SDL opens files as streams it cannot read from.
static bool isEmptyFile(const char* file) {
    std::FILE* stream = std::fopen(file, "rb");
    if (stream == nullptr) {
        return false;
    }
    bool empty = std::fgetc(stream) == EOF && !std::ferror(stream);
    std::fclose(stream);
    return empty;
}

// Records which file failed and why, for the one line start-up prints. A file left empty (a copy
// cut short, a full disk) says so: the decoders' own words for it are of no help.
static bool loadFailed(const char* file) {
    std::string reason = SDL_GetError();
    if (isEmptyFile(file)) {
        reason = "the file is empty";
    }
    SDL_SetError("cannot load %s: %s", file, reason.empty() ? "unreadable" : reason.c_str());
    return false;
}

// What a picture must hold: a background covers the whole window, a sheet every clip cut from it.
static constexpr SheetSize kAnySize = {0, 0};
static constexpr SheetSize kWindowSize = {kScreenWidth, kScreenHeight};

// A picture too small for what is cut from it, or drawn from it, ends start-up with the size it
// needs: a hero cut from a 1 x 1 picture would fly on invisible, a small sky leave trails.
static bool holds(SDL_Surface* picture, const char* file, SheetSize needed) {
    if (picture->w >= needed.w && picture->h >= needed.h) {
        return true;
    }
    SDL_SetError("%s is %d x %d pixels; it must be at least %d x %d", file, picture->w, picture->h,
                 needed.w, needed.h);
    return false;
}

// SDL encodes a picture at its first blit: left to the first frames, every picture would be
// encoded there with all of them loaded, each one's plain pixels held beside its new encoding.
// Encoded here, one at a time, each picture's plain pixels are let go before the next is decoded.
// The one pixel drawn is under the first frame, which covers the whole screen.
static void encodeNow(SDL_Surface* picture) {
    if (screen == nullptr || !(picture->flags & SDL_RLEACCELOK)) {
        return;
    }
    SDL_Rect corner = {0, 0, 1, 1};
    SDL_BlitSurface(picture, &corner, screen, &corner);
}

// For a picture that is copied before it is encoded, or only ever drawn faded (which SDL draws
// from the plain pixels).
static bool loadPlainPicture(SDL_Surface*& handle, const char* file, SheetSize needed = kAnySize) {
    handle = loadImage(file);
    if (handle == nullptr) {
        return loadFailed(file);
    }
    return holds(handle, file, needed);
}

static bool loadPicture(SDL_Surface*& handle, const char* file, SheetSize needed = kAnySize) {
    if (!loadPlainPicture(handle, file, needed)) {
        return false;
    }
    encodeNow(handle);
    return true;
}

// A sheet the pixel test reads: its transparency mask is read while the pixels are still plain
// (reading an encoded picture decodes it whole).
static bool loadSheet(SDL_Surface*& handle, const char* file, ClipSheet sheet) {
    if (!loadPlainPicture(handle, file, neededSheetSize(sheet))) {
        return false;
    }
    addCollisionMask(handle);
    encodeNow(handle);
    return true;
}

// The pause screen's own copy of a picture, made from the converted one: reading the file again
// would decode and convert the whole picture a second time. The original is encoded only now:
// copying an encoded picture would decode it again.
static bool copyPicture(SDL_Surface*& handle, SDL_Surface* original, const char* file) {
    handle = SDL_ConvertSurface(original, original->format, SDL_SWSURFACE);
    if (handle == nullptr) {
        return loadFailed(file);
    }
    SDL_SetColorKey(handle, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                    SDL_MapRGB(handle->format, 255, 255, 255));
    encodeNow(original);
    return true;
}

static bool loadChunk(Mix_Chunk*& handle, const char* file) {
    // The mixer closes the file stream itself (the 1).
    handle = Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1);
    return handle != nullptr || loadFailed(file);
}

static bool loadFont() {
    font = TTF_OpenFont(kFontFile, kFontPoints);
    return font != nullptr || loadFailed(kFontFile);
}

// The MP3 decoder accepts any bytes and plays silence; a song file that does not open with an ID3
// tag or an MPEG frame header is refused here, so a damaged file is named at start-up.
static bool looksLikeMp3(const char* file) {
    static constexpr Uint8 kSyncByte = 0xFF, kSyncMask = 0xE0;
    Uint8 head[3] = {0, 0, 0};
    std::FILE* stream = std::fopen(file, "rb");
    if (stream == nullptr) {
        return false;
    }
    bool complete = std::fread(head, 1, sizeof head, stream) == sizeof head;
    std::fclose(stream);
    bool tagged = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    bool framed = head[0] == kSyncByte && (head[1] & kSyncMask) == kSyncMask;
    if (complete && !tagged && !framed) {
        SDL_SetError("not an MP3 file");
    }
    return complete && (tagged || framed);
}

static bool loadMusic(const char* file) {
    backgroundMusic = looksLikeMp3(file) ? Mix_LoadMUS(file) : nullptr;
    return backgroundMusic != nullptr || loadFailed(file);
}

static bool loadPictures() {
    return loadPicture(backgroundPicture, "data/background.png", kWindowSize) &&
           loadPicture(titlePicture, "data/title.png") &&
           loadPlainPicture(menuBackground, "data/menu_background.png", kWindowSize) &&
           loadSheet(player1Picture, "data/character.png", ClipSheet::Player) &&
           loadSheet(player2Picture, "data/character1.png", ClipSheet::Player) &&
           loadPlainPicture(heartPicture, "data/heart.png") &&
           loadSheet(obstacleSheet, "data/object.png", ClipSheet::Obstacle) &&
           loadSheet(coinSheet, "data/coin.png", ClipSheet::Coin) &&
           // A copy of its own, so the pause fade's alpha never touches the menu background.
           copyPicture(pauseBackground, menuBackground, "data/menu_background.png") &&
           loadPicture(buttonSheet, "data/buttonSheet.png", neededSheetSize(ClipSheet::Button)) &&
           loadPicture(ourfacePicture, "data/ourface.png");
}

static bool loadSounds() {
    return loadMusic("data/background_song.mp3") &&
           loadChunk(pauseSound, "data/interface_sound1.wav") &&
           loadChunk(clickSound, "data/interface_sound2.wav") &&
           loadChunk(coinSound, "data/interface_sound3.wav") &&
           loadChunk(ouchSound, "data/ouch.wav") && loadChunk(ambienceSound, "data/ambience.ogg");
}

bool loadFiles() {
    if (!loadPictures() || !loadFont() || !loadSounds()) {
        return false;
    }
    loadHighScores();
    return true;
}

static void freePicture(SDL_Surface*& picture) {
    SDL_FreeSurface(picture);
    picture = nullptr;
}

static void freeChunk(Mix_Chunk*& chunk) {
    Mix_FreeChunk(chunk);
    chunk = nullptr;
}

static void freePictures() {
    freePicture(backgroundPicture);
    freePicture(titlePicture);
    freePicture(buttonSheet);
    freePicture(menuBackground);
    freePicture(heartPicture);
    freePicture(player1Picture);
    freePicture(player2Picture);
    freePicture(pauseBackground);
    freePicture(obstacleSheet);
    freePicture(coinSheet);
    freePicture(ourfacePicture);
}

static void freeSounds() {
    Mix_FreeMusic(backgroundMusic);
    backgroundMusic = nullptr;
    freeChunk(pauseSound);
    freeChunk(clickSound);
    freeChunk(coinSound);
    freeChunk(ouchSound);
    freeChunk(ambienceSound);
}

void cleanUp() {
    saveHighScores();
    freePictures();
    freeCaptions();
    freeSounds();
    TTF_CloseFont(font);
    font = nullptr;
    TTF_Quit();
    Mix_CloseAudio();
    SDL_Quit();
}
