// A real game in a real window flown with a virtual gamepad, made through /dev/uinput, where the
// machine offers one: the menus pressed with south, the character held into a corner with the
// d-pad, a pause with Start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::Picture;
using testing_support::ScratchGameDir;
using testing_support::XGame;

namespace {

const std::string kPadScript = std::string(NUBELORA_SOURCE_DIR) + "/tests/e2e/virtualPad.py";

// Why no virtual pad can be made here, or empty if one can.
std::string whyNoVirtualPad() {
    if (access("/dev/uinput", W_OK) != 0) {
        return "this machine offers no writable /dev/uinput (no uinput module, or a container), "
               "so no virtual gamepad can be made";
    }
    if (std::system("/usr/bin/python3 -c 'import evdev' 2>/dev/null") != 0) {
        return "python3-evdev is not installed (Debian's python3-evdev makes the virtual pad)";
    }
    return "";
}

// The virtual pad, alive while the test holds it.
class VirtualPad {
  public:
    VirtualPad() : commands_(popen(("/usr/bin/python3 " + kPadScript).c_str(), "w")) {}
    ~VirtualPad() {
        if (commands_ != nullptr) {
            pclose(commands_);
        }
    }
    bool made() const { return commands_ != nullptr; }
    void send(const std::string& command) {
        std::fprintf(commands_, "%s\n", command.c_str());
        std::fflush(commands_);
    }

  private:
    FILE* commands_;
};

TEST(PadGame, AVirtualPadPressesTheMenusFliesIntoACornerAndPauses) {
    std::string why = whyNoVirtualPad();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    GameLook look;
    ASSERT_TRUE(look.loaded());
    ScratchGameDir dir;
    VirtualPad pad;
    ASSERT_TRUE(pad.made());
    usleep(500 * 1000); // the kernel shows the new device before the game looks for pads
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    pad.send("press BTN_SOUTH");
    ASSERT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isModeChoice(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "south did not press START";
    pad.send("press BTN_SOUTH");
    ASSERT_NE(game.waitForScreen([&](SDL_Surface* s) { return isPlay(look, s); }, kScreenTimeoutMs),
              nullptr)
        << "south did not press 1P";
    pad.send("hat -1 -1");
    EXPECT_NE(game.waitForScreen(
                  [&](SDL_Surface* s) { return characterAt(look, s, 1, kTopLeft.x, kTopLeft.y); },
                  kFlightTimeoutMs),
              nullptr)
        << "the d-pad held up and left did not fly into the corner";
    pad.send("hat 0 0");
    pad.send("press BTN_START");
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isPause(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "Start did not pause";
    EXPECT_EQ(game.terminate(), 0);
}

} // namespace
