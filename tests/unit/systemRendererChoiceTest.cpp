// On sdl12-compat the game asks SDL 2 for its software renderer where no GPU could draw, and
// never overrides what the player set.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "system/rendererChoice.h"

namespace {

// Runs chooseRenderer() against the process's real environment and reads back three variables.
// SetUp saves and then clears them, so each test starts with none set, and TearDown restores them.
// The order here matters: the tests use indexes 0, 1 and 2 for renderer, acceleration and scaling.
const char* const kVariables[] = {"SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION",
                                  "SDL12COMPAT_SCALE_METHOD"};
// Must equal the length of kVariables: clear() walks the whole array, and a smaller count would
// leave the rest cleared but never restored.
constexpr int kVariableCount = 3;

// The variables as the test found them, put back afterwards.
class RendererChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < kVariableCount; ++i) {
            const char* value = std::getenv(kVariables[i]);
            // Copied, since later changes to the environment may invalidate getenv's pointer.
            // wasSet tells a variable set to nothing from one not set.
            saved[i] = value != nullptr ? value : "";
            wasSet[i] = value != nullptr;
        }
        clear();
    }
    static void clear() {
        for (const char* name : kVariables) {
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (int i = 0; i < kVariableCount; ++i) {
            if (wasSet[i]) {
                setenv(kVariables[i], saved[i].c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
    }
    static std::string valueOf(const char* name) {
        const char* value = std::getenv(name);
        // A std::string cannot be built from null, and the marker keeps unset apart from empty.
        return value != nullptr ? value : "(unset)";
    }
    std::string saved[kVariableCount];
    bool wasSet[kVariableCount] = {false, false, false};
};

} // namespace

TEST_F(RendererChoice, WithoutAGraphicsDeviceSoftwareIsAskedForUnlessThePlayerChose) {
    // Each variable is decided alone: with only "opengl" given, the renderer stays "opengl" while
    // the other two become "0" and "nearest".
    const struct {
        const char* playerRenderer; // null: not set by the player
        const char* playerAcceleration;
        const char* playerScaling;
        const char* renderer;
        const char* acceleration;
        const char* scaling;
    } cases[] = {
        {nullptr, nullptr, nullptr, "software", "0", "nearest"},
        {"opengl", nullptr, nullptr, "opengl", "0", "nearest"},
        {nullptr, "1", nullptr, "software", "1", "nearest"},
        {"opengles2", "opengl", "linear", "opengles2", "opengl", "linear"},
    };
    for (const auto& c : cases) {
        // Otherwise the values chosen for the previous row would pass for the player's own.
        clear();
        if (c.playerRenderer != nullptr) {
            setenv(kVariables[0], c.playerRenderer, 1);
        }
        if (c.playerAcceleration != nullptr) {
            setenv(kVariables[1], c.playerAcceleration, 1);
        }
        if (c.playerScaling != nullptr) {
            setenv(kVariables[2], c.playerScaling, 1);
        }
        chooseRenderer(false);
        EXPECT_EQ(valueOf(kVariables[0]), c.renderer);
        EXPECT_EQ(valueOf(kVariables[1]), c.acceleration);
        EXPECT_EQ(valueOf(kVariables[2]), c.scaling);
    }
}

TEST_F(RendererChoice, WithAGraphicsDeviceSdlChoosesForItself) {
    // SetUp left all three unset, so any value found below would have been written by this call.
    chooseRenderer(true);
    EXPECT_EQ(valueOf(kVariables[0]), "(unset)");
    EXPECT_EQ(valueOf(kVariables[1]), "(unset)");
    EXPECT_EQ(valueOf(kVariables[2]), "(unset)");
}
