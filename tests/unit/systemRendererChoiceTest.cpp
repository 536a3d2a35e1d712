// On sdl12-compat the game asks SDL 2 for its software renderer where no GPU could draw, and
// never overrides what the player set.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "system/rendererChoice.h"

namespace {

const char* const kVariables[] = {"SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"};

// The variables as the test found them, put back afterwards.
class RendererChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            const char* value = std::getenv(kVariables[i]);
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
        for (int i = 0; i < 2; ++i) {
            if (wasSet[i]) {
                setenv(kVariables[i], saved[i].c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
    }
    static std::string valueOf(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "(unset)";
    }
    std::string saved[2];
    bool wasSet[2] = {false, false};
};

} // namespace

TEST_F(RendererChoice, WithoutAGraphicsDeviceSoftwareIsAskedForUnlessThePlayerChose) {
    const struct {
        const char* playerRenderer; // null: not set by the player
        const char* playerAcceleration;
        const char* renderer;
        const char* acceleration;
    } cases[] = {
        {nullptr, nullptr, "software", "0"},
        {"opengl", nullptr, "opengl", "0"},
        {nullptr, "1", "software", "1"},
        {"opengles2", "opengl", "opengles2", "opengl"},
    };
    for (const auto& c : cases) {
        clear();
        if (c.playerRenderer != nullptr) {
            setenv(kVariables[0], c.playerRenderer, 1);
        }
        if (c.playerAcceleration != nullptr) {
            setenv(kVariables[1], c.playerAcceleration, 1);
        }
        chooseRenderer(false);
        EXPECT_EQ(valueOf(kVariables[0]), c.renderer);
        EXPECT_EQ(valueOf(kVariables[1]), c.acceleration);
    }
}

TEST_F(RendererChoice, WithAGraphicsDeviceSdlChoosesForItself) {
    chooseRenderer(true);
    EXPECT_EQ(valueOf(kVariables[0]), "(unset)");
    EXPECT_EQ(valueOf(kVariables[1]), "(unset)");
}
