// Run-length encoded pictures draw exactly the pixels of plain colour-keyed ones, at every alpha
// the game uses, and the collision masks answer exactly what reading the sheets answers.
#include <SDL_image.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/clips.h"
#include "media/collisionMask.h"
#include "play/collision.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::screenPixels;

namespace {

const Uint8 kAlphas[] = {255, 100, 5}; // opaque, immune characters and hearts, the pause fade

std::string dataFile(const char* name) {
    return std::string(NUBELORA_DATA_DIR) + "/" + name;
}

// The picture as it was loaded before run-length encoding: converted, keyed, nothing else.
SDL_Surface* loadPlain(const char* file) {
    SDL_Surface* loaded = IMG_Load(file);
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    SDL_SetColorKey(converted, SDL_SRCCOLORKEY, SDL_MapRGB(converted->format, 255, 255, 255));
    return converted;
}

constexpr int kAsLoaded = -1; // no alpha set since loading: the menu's pictures

// Draws the picture over the sky at a few places, some cut by the screen's edges. The plain
// picture gets its alpha as the game always set it; the encoded one through the game.
std::vector<Uint32> drawOverSky(SDL_Surface* sky, SDL_Surface* picture, int alpha, bool runLength) {
    SDL_BlitSurface(sky, nullptr, screen, nullptr);
    if (alpha == kAsLoaded) {
        // left as loaded
    } else if (runLength) {
        setPictureAlpha(picture, static_cast<Uint8>(alpha));
    } else {
        SDL_SetAlpha(picture, SDL_SRCALPHA, static_cast<Uint8>(alpha));
    }
    const int places[][2] = {{0, 0}, {-37, 211}, {500, -20}, {123, 301}};
    for (const auto& place : places) {
        SDL_Rect at = {static_cast<Sint16>(place[0]), static_cast<Sint16>(place[1]), 0, 0};
        SDL_BlitSurface(picture, nullptr, screen, &at);
    }
    return screenPixels();
}

class RunLength : public testing_support::HeadlessTest {};

} // namespace

TEST_F(RunLength, EveryPictureDrawsTheSamePixelsAsBefore) {
    SDL_Surface* sky = loadPlain(dataFile("background.png").c_str());
    for (const std::string& file : testing_support::cataloguePictureFiles()) {
        const char* name = file.c_str();
        SDL_Surface* encoded = loadImage(dataFile(name).c_str());
        SDL_Surface* plain = loadPlain(dataFile(name).c_str());
        ASSERT_NE(encoded, nullptr) << name;
        EXPECT_TRUE(drawOverSky(sky, plain, kAsLoaded, false) ==
                    drawOverSky(sky, encoded, kAsLoaded, true))
            << name << " as loaded";
        // A picture with no white pixel is loaded without a key (the skies); the game never
        // fades one (the pause fades a keyed copy of its own), and SDL rounds a fade of a keyless
        // picture otherwise.
        const bool fadedInGame = (encoded->flags & SDL_SRCCOLORKEY) != 0;
        for (std::size_t i = 0; fadedInGame && i < sizeof kAlphas; ++i) {
            std::vector<Uint32> before = drawOverSky(sky, plain, kAlphas[i], false);
            std::vector<Uint32> after = drawOverSky(sky, encoded, kAlphas[i], true);
            EXPECT_TRUE(before == after) << name << " at alpha " << int(kAlphas[i]);
        }
        SDL_FreeSurface(encoded);
        SDL_FreeSurface(plain);
    }
    SDL_FreeSurface(sky);
}

// A character fades when hit and comes back opaque, again and again: at each step it draws the
// pixels a plain picture draws at that alpha; where SDL encodes, it is encoded only while opaque.
TEST_F(RunLength, APictureIsEncodedWhileOpaqueAndPlainWhileFaded) {
    SDL_Surface* sky = loadPlain(dataFile("background.png").c_str());
    SDL_Surface* hero = loadImage(dataFile("character.png").c_str());
    SDL_Surface* plain = loadPlain(dataFile("character.png").c_str());
    ASSERT_NE(hero, nullptr);
    const bool encodes = testing_support::libraryEncodesRunLength();
    EXPECT_EQ((hero->flags & SDL_RLEACCELOK) != 0, encodes);
    const struct {
        Uint8 alpha;
        bool encoded;
    } steps[] = {{255, true}, {100, false}, {255, true}, {5, false}, {255, true}};
    for (const auto& step : steps) {
        std::vector<Uint32> before = drawOverSky(sky, plain, step.alpha, false);
        EXPECT_TRUE(drawOverSky(sky, hero, step.alpha, true) == before) << int(step.alpha);
        if (encodes) {
            EXPECT_EQ((hero->flags & SDL_RLEACCEL) != 0, step.encoded) << int(step.alpha);
        }
    }
    SDL_FreeSurface(plain);
    SDL_FreeSurface(hero);
    SDL_FreeSurface(sky);
}

TEST_F(RunLength, TheMasksAnswerWhatReadingEveryPixelAnswers) {
    const char* sheets[] = {"character.png", "character1.png", "object.png", "coin.png"};
    for (const char* name : sheets) {
        SDL_Surface* sheet = loadImage(dataFile(name).c_str());
        addCollisionMask(sheet);
        const CollisionMask* mask = findCollisionMask(sheet);
        ASSERT_NE(mask, nullptr) << name;
        int mismatches = 0, opaque = 0;
        for (int y = 0; y < sheet->h; ++y) {
            for (int x = 0; x < sheet->w; ++x) {
                bool masked = !mask->opaqueAt(x, y);
                mismatches += masked != readPixelIsTransparent(sheet, x, y);
                opaque += !masked;
            }
        }
        EXPECT_EQ(mismatches, 0) << name;
        EXPECT_GT(opaque, 0) << name << " has something to collide with";
        freeCollisionMasks();
        SDL_FreeSurface(sheet);
    }
}

namespace {

// Every pose of a character against every obstacle and coin frame at a grid of places around it:
// whether the pixel test finds them touching.
std::vector<bool> touchings(SDL_Surface* hero, SDL_Surface* obstacles, SDL_Surface* coins) {
    std::vector<bool> found;
    const SDL_Rect heroBox = {200, 200, 52, 45};
    auto against = [&](SDL_Surface* sheet, SDL_Rect* clip) {
        for (int dy = -60; dy <= 45; dy += 15) {
            for (int dx = -60; dx <= 52; dx += 14) {
                SDL_Rect box = {static_cast<Sint16>(heroBox.x + dx),
                                static_cast<Sint16>(heroBox.y + dy), clip->w, clip->h};
                for (SDL_Rect& pose : playerClips) {
                    found.push_back(picturesOverlap(hero, &pose, heroBox, sheet, clip, box));
                }
            }
        }
    };
    for (SDL_Rect& clip : obstacleClips) {
        against(obstacles, &clip);
    }
    for (SDL_Rect& clip : coinClips) {
        against(coins, &clip);
    }
    return found;
}

// The same test with no masks: every sample read from the pictures themselves, under a lock. The
// lock is held around the whole run (SDL nests it), so each read does not decode an encoded
// picture again.
std::vector<bool> lockedTouchings(SDL_Surface* hero, SDL_Surface* obstacles, SDL_Surface* coins) {
    std::vector<CollisionMask> masks = std::move(collisionMasks);
    collisionMasks.clear();
    for (SDL_Surface* sheet : {hero, obstacles, coins}) {
        SDL_LockSurface(sheet);
    }
    std::vector<bool> found = touchings(hero, obstacles, coins);
    for (SDL_Surface* sheet : {hero, obstacles, coins}) {
        SDL_UnlockSurface(sheet);
    }
    collisionMasks = std::move(masks);
    return found;
}

} // namespace

// The masks are read from the plain pictures at load; play then draws the sheets encoded and fades
// a character for its immunity. The pixel test must still answer what the pictures show.
TEST_F(RunLength, ThePixelTestsMasksAnswerAsTheLockedReadsOnTheSheetsAsPlayLeavesThem) {
    setClips();
    SDL_Surface* hero = loadImage(dataFile("character.png").c_str());
    SDL_Surface* obstacles = loadImage(dataFile("object.png").c_str());
    SDL_Surface* coins = loadImage(dataFile("coin.png").c_str());
    for (SDL_Surface* sheet : {hero, obstacles, coins}) {
        addCollisionMask(sheet);
        // Encoded at its first blit, where the library encodes (SDL 1.2 on SDL 2 keeps its own).
        SDL_BlitSurface(sheet, nullptr, screen, nullptr);
    }
    const struct {
        const char* what;
        int heroAlpha; // kAsLoaded: left as it is
    } states[] = {{"encoded", kAsLoaded}, {"immune", 100}, {"opaque again", 255}};
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        if (state.heroAlpha != kAsLoaded) {
            setPictureAlpha(hero, static_cast<Uint8>(state.heroAlpha));
            SDL_BlitSurface(hero, nullptr, screen, nullptr);
        }
        std::vector<bool> masked = touchings(hero, obstacles, coins);
        std::vector<bool> read = lockedTouchings(hero, obstacles, coins);
        EXPECT_TRUE(masked == read);
        std::size_t touching =
            static_cast<std::size_t>(std::count(masked.begin(), masked.end(), true));
        EXPECT_GT(touching, masked.size() / 10) << "enough touch";
        EXPECT_LT(touching, masked.size() * 9 / 10) << "and enough miss";
    }
    freeCollisionMasks();
    for (SDL_Surface* sheet : {hero, obstacles, coins}) {
        SDL_FreeSurface(sheet);
    }
}
