// Loading and releasing everything the game reads from data/, and the blit every screen uses.
#include "media/assets.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstdio>
#include <string>

#include "media/clips.h"
#include "media/collisionMask.h"
#include "media/opaqueRuns.h"
#include "system/dataFolder.h"
#include "system/platform.h"
#include "system/restart.h"
#include "system/window.h"

const char* const kFontName = "Funny Pages.ttf";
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
    if (blitOpaqueRuns(source, clip, screen, offset.x, offset.y)) {
        return 0;
    }
    return SDL_BlitSurface(source, clip, screen, &offset);
}

// Every file of data/ the game reads itself goes through here. Plain stdio: a browser's SDL
// opens files as streams it cannot read from.
static std::FILE* openDataFile(const char* file) {
    return std::fopen(file, "rb");
}

static bool isEmptyFile(const char* file) {
    std::FILE* stream = openDataFile(file);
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

// What a catalogue entry is, and for a picture how it is loaded and drawn.
enum class AssetKind {
    EncodedPicture, // colour-keyed and run-length encoded as it loads
    PlainPicture,   // colour-keyed, left plain: copied before it is encoded, or only drawn faded
    MaskedSheet,    // a sheet the pixel test reads: its mask is read while the pixels are plain
    PictureCopy,    // a second surface of a picture loaded before, so its alpha is its own
    Font,
    Music,
    Chunk,
};

// One row of the catalogue: the handle it fills, the file and how it is loaded. Only the handle
// of its kind is set.
struct Asset {
    AssetKind kind;
    const char* file;
    SDL_Surface** picture;
    SheetSize needed;      // a picture's least size
    SDL_Surface** copyOf;  // a copy's original
    TTF_Font** fontHandle; // opened at kFontPoints
    Mix_Music** music;
    Mix_Chunk** chunk;
    bool afterFirstFrame; // a picture the menu's first frame does not draw: a browser fetches it
                          // after that frame (the page and its build read this column too)
};

static constexpr Asset picture(AssetKind kind, SDL_Surface** handle, const char* file,
                               SheetSize needed = kAnySize) {
    return Asset{kind, file, handle, needed, nullptr, nullptr, nullptr, nullptr, false};
}
// The table's, the pause's and the game's own pictures come after the menu's first frame; the
// menu scrolls the play's background, so that one comes first.
static constexpr Asset afterFirstFrame(Asset asset) {
    asset.afterFirstFrame = true;
    return asset;
}
static constexpr Asset copy(SDL_Surface** handle, SDL_Surface** original, const char* file) {
    Asset asset = picture(AssetKind::PictureCopy, handle, file);
    asset.copyOf = original;
    return asset;
}
static constexpr Asset fontFile(TTF_Font** handle, const char* file) {
    return Asset{AssetKind::Font, file,    nullptr, kAnySize, nullptr,
                 handle,          nullptr, nullptr, false};
}
static constexpr Asset song(Mix_Music** handle, const char* file) {
    return Asset{AssetKind::Music, file,   nullptr, kAnySize, nullptr,
                 nullptr,          handle, nullptr, false};
}
static constexpr Asset chunk(Mix_Chunk** handle, const char* file) {
    return Asset{AssetKind::Chunk, file,    nullptr, kAnySize, nullptr,
                 nullptr,          nullptr, handle,  false};
}

static constexpr AssetKind kEncoded = AssetKind::EncodedPicture;
static constexpr AssetKind kPlain = AssetKind::PlainPicture;
static constexpr AssetKind kMasked = AssetKind::MaskedSheet;

// Everything the game reads from data/, in loading order; a new picture or sound is one row.
static const Asset kCatalogue[] = {
    picture(kEncoded, &backgroundPicture, "background.png", kWindowSize),
    picture(kEncoded, &titlePicture, "title.png"),
    // Copied below before it is encoded.
    afterFirstFrame(picture(kPlain, &menuBackground, "menu_background.png", kWindowSize)),
    afterFirstFrame(
        picture(kMasked, &player1Picture, "character.png", neededSheetSize(ClipSheet::Player))),
    afterFirstFrame(
        picture(kMasked, &player2Picture, "character1.png", neededSheetSize(ClipSheet::Player))),
    // Only ever drawn faded.
    afterFirstFrame(picture(kPlain, &heartPicture, "heart.png")),
    picture(kMasked, &obstacleSheet, "object.png", neededSheetSize(ClipSheet::Obstacle)),
    afterFirstFrame(picture(kMasked, &coinSheet, "coin.png", neededSheetSize(ClipSheet::Coin))),
    // A copy of its own, so the pause fade's alpha never touches the menu background.
    afterFirstFrame(copy(&pauseBackground, &menuBackground, "menu_background.png")),
    picture(kEncoded, &buttonSheet, "buttonSheet.png", neededSheetSize(ClipSheet::Button)),
    afterFirstFrame(picture(kEncoded, &ourfacePicture, "ourface.png")),
    fontFile(&font, kFontName),
    song(&backgroundMusic, "background_song.mp3"),
    chunk(&pauseSound, "interface_sound1.wav"),
    chunk(&clickSound, "interface_sound2.wav"),
    chunk(&coinSound, "interface_sound3.wav"),
    chunk(&ouchSound, "ouch.wav"),
    chunk(&ambienceSound, "ambience.ogg"),
};

static bool loadPicture(const Asset& asset) {
    const std::string path = dataFile(asset.file);
    SDL_Surface*& handle = *asset.picture;
    handle = loadImage(path.c_str());
    if (handle == nullptr) {
        return loadFailed(path.c_str());
    }
    if (!holds(handle, path.c_str(), asset.needed)) {
        return false;
    }
    if (asset.kind == AssetKind::MaskedSheet) {
        addCollisionMask(handle);
    }
    if (asset.kind != AssetKind::PlainPicture) {
        encodeNow(handle);
    }
    noteOpaqueRuns(handle);
    return true;
}

// The copy is made from the converted original: reading the file again would decode and convert
// the whole picture a second time. The original is encoded only now: copying an encoded picture
// would decode it again.
static bool copyPicture(const Asset& asset) {
    SDL_Surface* original = *asset.copyOf;
    SDL_Surface*& handle = *asset.picture;
    handle = copyWithWhiteClear(original);
    if (handle == nullptr) {
        return loadFailed(dataFile(asset.file).c_str());
    }
    encodeNow(original);
    noteOpaqueRuns(handle);
    return true;
}

static bool loadChunk(const Asset& asset) {
    // The mixer closes the file stream itself (the 1).
    const std::string path = dataFile(asset.file);
    *asset.chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    return *asset.chunk != nullptr || loadFailed(path.c_str());
}

static bool loadFont(const Asset& asset) {
    const std::string path = dataFile(asset.file);
    *asset.fontHandle = TTF_OpenFont(path.c_str(), kFontPoints);
    return *asset.fontHandle != nullptr || loadFailed(path.c_str());
}

// The MP3 decoder accepts any bytes and plays silence; a song file that does not open with an ID3
// tag or an MPEG frame header is refused here, so a damaged file is named at start-up.
static bool looksLikeMp3(const char* file) {
    static constexpr Uint8 kSyncByte = 0xFF, kSyncMask = 0xE0;
    Uint8 head[3] = {0, 0, 0};
    std::FILE* stream = openDataFile(file);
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

static bool fileIsThere(const char* file) {
    std::FILE* stream = openDataFile(file);
    if (stream != nullptr) {
        std::fclose(stream);
    }
    return stream != nullptr;
}

static bool loadMusic(const Asset& asset) {
    const std::string path = dataFile(asset.file);
    if (songComesLater() && !fileIsThere(path.c_str())) {
        return true;
    }
    *asset.music = looksLikeMp3(path.c_str()) ? Mix_LoadMUS(path.c_str()) : nullptr;
    return *asset.music != nullptr || loadFailed(path.c_str());
}

bool loadSongIfArrived() {
    for (const Asset& asset : kCatalogue) {
        if (asset.kind == AssetKind::Music && *asset.music == nullptr &&
            fileIsThere(dataFile(asset.file).c_str())) {
            loadMusic(asset);
        }
    }
    return backgroundMusic != nullptr;
}

static bool isPicture(const Asset& asset) {
    return asset.picture != nullptr;
}

static bool comesLater(const Asset& asset) {
    return isPicture(asset) && asset.afterFirstFrame && picturesComeLater() &&
           !fileIsThere(dataFile(asset.file).c_str());
}

static bool loadAsset(const Asset& asset) {
    switch (asset.kind) {
    case AssetKind::EncodedPicture:
    case AssetKind::PlainPicture:
    case AssetKind::MaskedSheet:
        return loadPicture(asset);
    case AssetKind::PictureCopy:
        return copyPicture(asset);
    case AssetKind::Font:
        return loadFont(asset);
    case AssetKind::Music:
        return loadMusic(asset);
    case AssetKind::Chunk:
        return loadChunk(asset);
    }
    return false;
}

static bool isSound(const Asset& asset) {
    return asset.kind == AssetKind::Music || asset.kind == AssetKind::Chunk;
}

bool loadFiles() {
    bool soundLater = soundWaitsForPlayer();
    for (const Asset& asset : kCatalogue) {
        if ((soundLater && isSound(asset)) || comesLater(asset)) {
            continue;
        }
        if (!loadAsset(asset)) {
            return false;
        }
    }
    return true;
}

bool loadPictures() {
    for (const Asset& asset : kCatalogue) {
        if (isPicture(asset) && !loadAsset(asset)) {
            return false;
        }
    }
    return true;
}

bool allPicturesLoaded() {
    for (const Asset& asset : kCatalogue) {
        if (isPicture(asset) && *asset.picture == nullptr) {
            return false;
        }
    }
    return true;
}

// Whether a late picture failed to load: it is not tried again.
struct LatePictures {
    bool failed = false;
};
static LatePictures latePictures;

void resetLatePictures() {
    restart(latePictures);
}

bool loadPicturesIfArrived() {
    bool& failed = latePictures.failed;
    if (failed) {
        return false;
    }
    for (const Asset& asset : kCatalogue) {
        if (!isPicture(asset) || *asset.picture != nullptr || comesLater(asset)) {
            continue;
        }
        if (!loadAsset(asset)) {
            std::fprintf(stderr, "nubelora: %s\n", SDL_GetError());
            failed = true;
            return false;
        }
    }
    return allPicturesLoaded();
}

bool loadSounds() {
    for (const Asset& asset : kCatalogue) {
        if (isSound(asset) && !loadAsset(asset)) {
            return false;
        }
    }
    return true;
}

std::vector<SDL_Surface*> cataloguePictures() {
    std::vector<SDL_Surface*> pictures;
    for (const Asset& asset : kCatalogue) {
        if (asset.picture != nullptr) {
            pictures.push_back(*asset.picture);
        }
    }
    return pictures;
}

std::vector<std::string> catalogueFiles() {
    std::vector<std::string> files;
    for (const Asset& asset : kCatalogue) {
        if (std::find(files.begin(), files.end(), asset.file) == files.end()) {
            files.push_back(asset.file);
        }
    }
    return files;
}

std::size_t catalogueRows() {
    return sizeof kCatalogue / sizeof kCatalogue[0];
}

// Releases one entry and leaves its handle null; an entry never loaded is null already.
static void freeAsset(const Asset& asset) {
    if (asset.picture != nullptr) {
        forgetOpaqueRuns(*asset.picture);
        SDL_FreeSurface(*asset.picture);
        *asset.picture = nullptr;
    } else if (asset.fontHandle != nullptr) {
        TTF_CloseFont(*asset.fontHandle);
        *asset.fontHandle = nullptr;
    } else if (asset.music != nullptr) {
        Mix_FreeMusic(*asset.music);
        *asset.music = nullptr;
    } else if (asset.chunk != nullptr) {
        Mix_FreeChunk(*asset.chunk);
        *asset.chunk = nullptr;
    }
}

void cleanUp() {
    for (const Asset& asset : kCatalogue) {
        freeAsset(asset);
    }
}
