// The window's icon shows the face alone, and the one blit refuses what is not there to draw.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "media/assets.h"
#include "system/window.h"
#include "testSupport.h"

namespace {

// A 32-bit picture of the given rows: '#' a dark pixel, '.' white, '~' a white a step off.
SDL_Surface* pictureOf(const std::vector<std::string>& rows) {
    int w = static_cast<int>(rows[0].size());
    int h = static_cast<int>(rows.size());
    SDL_Surface* picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            Uint8 red = c == '#' ? 40 : c == '~' ? 254 : 255;
            Uint8 other = c == '#' ? 40 : 255;
            SDL_Rect pixel = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(picture, &pixel, SDL_MapRGB(picture->format, red, other, other));
        }
    }
    return picture;
}

std::vector<Uint8> maskOf(SDL_Surface* picture) {
    SDL_LockSurface(picture);
    std::vector<Uint8> mask = maskFromWhiteKey(picture);
    SDL_UnlockSurface(picture);
    return mask;
}

} // namespace

// Rows of whole bytes, the leftmost pixel in the highest bit, the bits past the width clear;
// only pure white is left out.
TEST(IconMask, ShowsEveryPixelButTheWhiteOnes) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        std::vector<Uint8> mask;
    } cases[] = {
        {"a face in a white square", {"..##..", ".####.", "..##.."}, {0x30, 0x78, 0x30}},
        {"a row longer than a byte", {"#........#", "########.#"}, {0x80, 0x40, 0xFF, 0x40}},
        {"all white", {"....", "...."}, {0x00, 0x00}},
        {"a white a step off is not the key", {"~.", ".~"}, {0x80, 0x40}},
    };
    for (const auto& c : cases) {
        SDL_Surface* picture = pictureOf(c.rows);
        EXPECT_EQ(maskOf(picture), c.mask) << c.what;
        SDL_FreeSurface(picture);
    }
}

// The game's own icon: its corners are the white square's, its middle is the face.
TEST(IconMask, TheGamesIconHidesItsCornersAndShowsItsFace) {
    SDL_Surface* file = SDL_LoadBMP(NUBELORA_DATA_DIR "/icon.bmp");
    ASSERT_NE(file, nullptr) << SDL_GetError();
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, file->w, file->h, 32, 0x00FF0000,
                                             0x0000FF00, 0x000000FF, 0);
    SDL_BlitSurface(file, nullptr, icon, nullptr);
    std::vector<Uint8> mask = maskOf(icon);
    int rowBytes = (icon->w + 7) / 8;
    auto shown = [&](int x, int y) {
        return (mask[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    int right = icon->w - 1, bottom = icon->h - 1;
    EXPECT_FALSE(shown(0, 0) || shown(right, 0) || shown(0, bottom) || shown(right, bottom));
    EXPECT_TRUE(shown(icon->w / 2, icon->h / 2));
    SDL_FreeSurface(icon);
    SDL_FreeSurface(file);
}

class ApplySurface : public testing_support::HeadlessTest {};

// Handed to the library, a null picture or screen crashes some SDL 1.2s; the blit refuses both.
TEST_F(ApplySurface, DrawsNothingAndFailsForANullPictureOrScreen) {
    SDL_Surface* picture = testing_support::makeSheet(10, 10);
    testing_support::paintOpaque(picture, 0, 0, 10, 10);
    std::vector<Uint32> before = testing_support::screenPixels();
    EXPECT_EQ(applySurface(0, 0, nullptr, nullptr), -1);
    EXPECT_TRUE(testing_support::screenPixels() == before);
    SDL_Surface* window = screen;
    screen = nullptr;
    EXPECT_EQ(applySurface(0, 0, picture, nullptr), -1);
    screen = window;
    EXPECT_TRUE(testing_support::screenPixels() == before);
    EXPECT_EQ(applySurface(0, 0, picture, nullptr), 0) << "a picture and a screen draw";
    EXPECT_TRUE(testing_support::screenPixels() != before);
    SDL_FreeSurface(picture);
}
