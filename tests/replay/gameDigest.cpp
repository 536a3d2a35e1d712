// The replay's fingerprints: the game's globals field by field, and the screen pixel by pixel.
#include "gameDigest.h"

#include "digestPlatform.h"

#include "media/assets.h"
#include "media/clips.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "scores/highScoreTable.h"
#include "screens/button.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"
#include "system/pixelRow.h"
#include "system/platform.h"
#include "system/window.h"

namespace replay {

static constexpr Uint64 kFnvPrime = 1099511628211ull;
static constexpr Uint8 kUnknown = 0xFF; // a picture or clip that is none of the game's own

void Digest::byte(Uint8 value) {
    hash_ = (hash_ ^ value) * kFnvPrime;
}

void Digest::u16(Uint16 value) {
    byte(static_cast<Uint8>(value));
    byte(static_cast<Uint8>(value >> 8));
}

void Digest::u32(Uint32 value) {
    u16(static_cast<Uint16>(value));
    u16(static_cast<Uint16>(value >> 16));
}

void Digest::u64(Uint64 value) {
    u32(static_cast<Uint32>(value));
    u32(static_cast<Uint32>(value >> 32));
}

void Digest::text(const std::string& value) {
    u32(static_cast<Uint32>(value.size()));
    for (char c : value) {
        byte(static_cast<Uint8>(c));
    }
}

void Digest::rect(const SDL_Rect& rect) {
    i16(rect.x);
    i16(rect.y);
    u16(rect.w);
    u16(rect.h);
}

// A picture by its place among the asset catalogue's pictures: 0 for none.
static Uint8 pictureId(const SDL_Surface* picture) {
    if (picture == nullptr) {
        return 0;
    }
    const std::vector<SDL_Surface*> pictures = cataloguePictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i] == picture) {
            return static_cast<Uint8>(i + 1);
        }
    }
    return kUnknown;
}

// A clip by its table (1 to 4; 0 for none) and its index there.
static void clipId(Digest& digest, const SDL_Rect* clip) {
    const struct {
        const SDL_Rect* first;
        int count;
    } tables[] = {{playerClips, kPlayerClipCount},
                  {buttonClips, kButtonClipCount},
                  {obstacleClips, kObstacleKinds},
                  {coinClips, kCoinFrames}};
    if (clip == nullptr) {
        digest.byte(0);
        return;
    }
    for (Uint8 table = 0; table < 4; ++table) {
        if (clip >= tables[table].first && clip < tables[table].first + tables[table].count) {
            digest.byte(static_cast<Uint8>(table + 1));
            digest.byte(static_cast<Uint8>(clip - tables[table].first));
            return;
        }
    }
    digest.byte(kUnknown);
}

static void addSprite(Digest& digest, const Sprite& sprite) {
    digest.rect(sprite.box);
    digest.byte(pictureId(sprite.picture));
    clipId(digest, sprite.clip);
    digest.i32(sprite.xVel);
    digest.i32(sprite.yVel);
    digest.i32(sprite.frame);
    digest.i32(sprite.frameCount);
    digest.flag(sprite.animated);
}

static void addPlayer(Digest& digest, const Player& player) {
    addSprite(digest, player);
    digest.i32(player.hearts);
    digest.flag(player.immune);
    digest.flag(player.falling);
    digest.flag(player.keys.up);
    digest.flag(player.keys.down);
    digest.flag(player.keys.left);
    digest.flag(player.keys.right);
}

static void addTimer(Digest& digest, const RunTimer& timer) {
    digest.i32(timer.startTicks);
    digest.i32(timer.pausedTicks);
    digest.flag(timer.paused);
    digest.flag(timer.started);
    digest.i32(timer.score);
    digest.i32(timer.bonus);
    digest.flag(timer.scoreSurface != nullptr);
}

static void addButton(Digest& digest, const Button& button) {
    digest.rect(button.box);
    clipId(digest, button.clip);
    clipId(digest, button.hoverClip);
    digest.flag(button.label != nullptr);
    digest.byte(button.clicked);
    digest.i32(button.hovered);
    digest.text(button.labelText);
}

// Only the fields the game reads: the rest of the record is whatever the library left there.
static void addEvent(Digest& digest) {
    digest.byte(classicEventType(event.type));
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        digest.u32(classicKey(event.key.keysym.sym));
        digest.u16(event.key.keysym.unicode);
        break;
    case SDL_MOUSEMOTION:
        digest.u16(event.motion.x);
        digest.u16(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        digest.byte(event.button.button);
        digest.u16(event.button.x);
        digest.u16(event.button.y);
        break;
    default:
        break;
    }
}

static void addShell(Digest& digest, const Shell& shell) {
    digest.flag(shell.display.windowed);
    digest.flag(shell.display.videoOk);
    digest.flag(shell.quitRequested);
    digest.u32(shell.frameStart);
    digest.text(shell.nameField.text);
    digest.flag(shell.nameField.textSurface != nullptr);
}

static void addField(Digest& digest) {
    digest.u32(static_cast<Uint32>(obstacles.size()));
    for (const Sprite& obstacle : obstacles) {
        addSprite(digest, obstacle);
    }
    addSprite(digest, coin);
    digest.i32(spriteCount);
    digest.i32(maxSprites);
    digest.i32(difficultyInterval);
    digest.i32(speedLevel);
}

// The faded look of the characters, the hearts and the pause sky lives in their pictures.
static void addPictureAlphas(Digest& digest) {
    for (const SDL_Surface* picture :
         {player1Picture, player2Picture, heartPicture, pauseBackground}) {
        Uint8 alpha = 0;
        digest.flag(surfaceAlpha(picture, &alpha));
        digest.byte(alpha);
    }
}

static void addTable(Digest& digest) {
    digest.u32(static_cast<Uint32>(highScores.size()));
    for (const HighScoreEntry& entry : highScores) {
        digest.text(entry.name);
        digest.i32(entry.score);
        digest.flag(entry.nameSurface != nullptr);
        digest.flag(entry.scoreSurface != nullptr);
    }
}

Uint64 stateDigest(const Shell& shell, int diceRolls) {
    Digest digest;
    digest.i32(gameState);
    addShell(digest, shell);
    addEvent(digest);
    digest.i32(diceRolls);
    addPlayer(digest, player1);
    addPlayer(digest, player2);
    addTimer(digest, timer1);
    addTimer(digest, timer2);
    digest.i32(hitTime1);
    digest.i32(hitTime2);
    addField(digest);
    for (const Button* button :
         {&startButton, &exitButton, &onePlayerButton, &twoPlayerButton, &backButton}) {
        addButton(digest, *button);
    }
    digest.i32(leftPressState);
    digest.i32(decorationsOn);
    digest.i32(backgroundX);
    addPictureAlphas(digest);
    addTable(digest);
    return digest.value();
}

// Two pixels a step, 64 bits at a time: a step is a bijection of the hash for each pair of
// pixels, so a change of any one pixel always changes the digest.
static Uint64 mixRow(Uint64 hash, const Uint32* row, int width, Uint32 colour) {
    int x = 0;
    for (; x + 1 < width; x += 2) {
        Uint64 pair = (row[x] & colour) | static_cast<Uint64>(row[x + 1] & colour) << 32;
        hash = (hash ^ pair) * kFnvPrime;
    }
    if (x < width) {
        hash = (hash ^ (row[x] & colour)) * kFnvPrime;
    }
    return hash;
}

Uint64 screenDigest() {
    Digest size;
    size.u16(static_cast<Uint16>(screen->w));
    size.u16(static_cast<Uint16>(screen->h));
    Uint64 hash = size.value();
    const Uint32 colour = screen->format->Rmask | screen->format->Gmask | screen->format->Bmask;
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        hash = mixRow(hash, pixelRow(screen, y), screen->w, colour);
    }
    SDL_UnlockSurface(screen);
    return hash;
}

} // namespace replay
