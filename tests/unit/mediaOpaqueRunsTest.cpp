// Pictures drawn by their noted runs show exactly the pixels SDL's blit shows, keyed or not, cut
// by every edge and clip, and any picture the runs no longer describe is left to SDL.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/clips.h"
#include "media/opaqueRuns.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::screenPixels;

namespace {

std::string dataFile(const char* name) {
    return std::string(NUBELORA_DATA_DIR) + "/" + name;
}

// Converted and keyed as the game loads it (unkeyed, if the game loads it so), never encoded:
// what SDL's own blit draws.
SDL_Surface* loadPlain(const char* name, bool keyed) {
    SDL_Surface* loaded = IMG_Load(dataFile(name).c_str());
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (keyed) {
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, SDL_MapRGB(converted->format, 255, 255, 255));
    }
    return converted;
}

// Places that cut a picture at each edge of the screen, at its corners, and miss it altogether.
const int kPlaces[][2] = {{0, 0},     {-37, 211}, {500, -20}, {123, 301}, {600, 450},
                          {-90, -60}, {630, 100}, {200, 475}, {-700, 0},  {0, 481}};

// The sky, then the picture at every place, with applySurface or with SDL's own blit.
std::vector<Uint32> drawAtEveryPlace(SDL_Surface* sky, SDL_Surface* picture, SDL_Rect* clip,
                                     bool byGame) {
    SDL_BlitSurface(sky, nullptr, screen, nullptr);
    for (const auto& place : kPlaces) {
        if (byGame) {
            EXPECT_EQ(applySurface(place[0], place[1], picture, clip), 0);
        } else {
            SDL_Rect at = {static_cast<Sint16>(place[0]), static_cast<Sint16>(place[1]), 0, 0};
            SDL_BlitSurface(picture, clip, screen, &at);
        }
    }
    return screenPixels();
}

class OpaqueRuns : public testing_support::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setClips();
        sky = loadPlain("background.png", false);
    }
    void TearDown() override {
        SDL_FreeSurface(sky);
        HeadlessTest::TearDown();
    }
    // The game's picture, noted, beside the same picture drawn by SDL alone.
    struct Pair {
        SDL_Surface* noted;
        SDL_Surface* plain;
    };
    Pair load(const char* name) {
        SDL_Surface* noted = loadImage(dataFile(name).c_str());
        Pair pair{noted, loadPlain(name, (noted->flags & SDL_SRCCOLORKEY) != 0)};
        noteOpaqueRuns(pair.noted);
        return pair;
    }
    static void release(Pair pair) {
        forgetOpaqueRuns(pair.noted);
        SDL_FreeSurface(pair.noted);
        SDL_FreeSurface(pair.plain);
    }
    void expectSamePixels(Pair pair, SDL_Rect* clip, const std::string& what) {
        EXPECT_TRUE(drawAtEveryPlace(sky, pair.plain, clip, false) ==
                    drawAtEveryPlace(sky, pair.noted, clip, true))
            << what;
    }
    SDL_Surface* sky = nullptr;
};

} // namespace

TEST_F(OpaqueRuns, EveryPictureAndEveryClipDrawsWhatSdlsBlitDraws) {
    const struct {
        const char* name;
        SDL_Rect* clips;
        int clipCount;
    } pictures[] = {
        {"background.png", nullptr, 0},
        {"title.png", nullptr, 0},
        {"menu_background.png", nullptr, 0},
        {"heart.png", nullptr, 0},
        {"ourface.png", nullptr, 0},
        {"character.png", playerClips, kPlayerClipCount},
        {"character1.png", playerClips, kPlayerClipCount},
        {"object.png", obstacleClips, kObstacleKinds},
        {"coin.png", coinClips, kCoinFrames},
        {"buttonSheet.png", buttonClips, kButtonClipCount},
    };
    EXPECT_EQ(std::size(pictures), testing_support::cataloguePictureFiles().size())
        << "every picture file of the catalogue, and its clips";
    for (const auto& picture : pictures) {
        Pair pair = load(picture.name);
        // Not yet encoded by any library: each is drawn by its runs, keyed (the title) or not
        // (the skies, which have no white pixel).
        EXPECT_TRUE(hasOpaqueRuns(pair.noted)) << picture.name;
        expectSamePixels(pair, nullptr, picture.name);
        for (int i = 0; i < picture.clipCount; ++i) {
            expectSamePixels(pair, &picture.clips[i],
                             std::string(picture.name) + " clip " + std::to_string(i));
        }
        release(pair);
    }
}

// Clips as SDL takes them: reaching past the picture's edges, or wholly outside it.
TEST_F(OpaqueRuns, ClipsPastThePicturesEdgesAndANarrowScreenAreCutAsSdlCutsThem) {
    Pair pair = load("object.png");
    SDL_Rect clips[] = {{-20, -15, 90, 70},
                        {680, 500, 100, 100},
                        {0, 0, 800, 600},
                        {800, 0, 10, 10},
                        {300, 200, 0, 40}};
    for (SDL_Rect& clip : clips) {
        expectSamePixels(pair, &clip,
                         "clip at " + std::to_string(clip.x) + "," + std::to_string(clip.y));
    }
    SDL_Rect narrow = {100, 50, 300, 200};
    SDL_SetClipRect(screen, &narrow);
    expectSamePixels(pair, nullptr, "within a narrowed screen");
    SDL_SetClipRect(screen, nullptr);
    release(pair);
}

// A character fades for its immunity and comes back; a picture may get a key of another colour.
// Whatever the runs no longer describe, SDL draws, and opaque again the runs draw it.
TEST_F(OpaqueRuns, AFadedOrRekeyedPictureIsLeftToSdl) {
    Pair pair = load("character.png");
    const Uint8 steps[] = {100, 255, 5, 255};
    for (Uint8 alpha : steps) {
        setPictureAlpha(pair.noted, alpha);
        SDL_SetAlpha(pair.plain, SDL_SRCALPHA, alpha);
        const bool opaque = alpha == SDL_ALPHA_OPAQUE;
        EXPECT_EQ(blitOpaqueRuns(pair.noted, nullptr, screen, 0, 0), opaque) << int(alpha);
        expectSamePixels(pair, &playerClips[0], "alpha " + std::to_string(alpha));
    }
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    SDL_SetColorKey(pair.noted, SDL_SRCCOLORKEY, black);
    SDL_SetColorKey(pair.plain, SDL_SRCCOLORKEY, black);
    EXPECT_FALSE(blitOpaqueRuns(pair.noted, nullptr, screen, 0, 0));
    expectSamePixels(pair, nullptr, "keyed black");
    forgetOpaqueRuns(pair.noted);
    EXPECT_FALSE(hasOpaqueRuns(pair.noted));
    release(pair);
}

// Where the library encodes a picture, it draws it; a picture keyed since it was noted unkeyed is
// left to SDL too; and there is nothing to note of no picture.
TEST_F(OpaqueRuns, EncodedRekeyedAndMissingPicturesAreLeftToSdl) {
    SDL_Surface* title = loadImage(dataFile("title.png").c_str());
    SDL_BlitSurface(title, nullptr, screen, nullptr);
    noteOpaqueRuns(title);
    EXPECT_EQ(hasOpaqueRuns(title), !testing_support::libraryEncodesRunLength());
    forgetOpaqueRuns(title);
    SDL_FreeSurface(title);

    Pair pair = load("background.png");
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    SDL_SetColorKey(pair.noted, SDL_SRCCOLORKEY, white);
    SDL_SetColorKey(pair.plain, SDL_SRCCOLORKEY, white);
    EXPECT_FALSE(blitOpaqueRuns(pair.noted, nullptr, screen, 0, 0));
    release(pair);

    noteOpaqueRuns(nullptr);
    EXPECT_FALSE(hasOpaqueRuns(nullptr));
    EXPECT_FALSE(blitOpaqueRuns(nullptr, nullptr, screen, 0, 0));
}
