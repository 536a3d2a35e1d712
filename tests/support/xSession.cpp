// The end-to-end harness: Xvfb, the real binary, xdotool and screen captures.
#include "xSession.h"
#include "testSupport.h"

#include <SDL_image.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

static constexpr int kPollMs = 20;
static constexpr int kStartTimeoutMs = 20000;
// Between two captures of a wait: quick enough to catch a screen that lasts a second or two,
// slow enough to leave the game the processor under a parallel test run.
static constexpr int kScreenPollMs = 250;

static std::string runAndRead(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

// Xvfb picks a free display itself and names it on a pipe once it accepts clients: test
// processes running side by side cannot pick the same one.
bool XGame::startXvfb(const XScreen& xScreen) {
    int announced[2];
    if (pipe(announced) != 0) {
        return false;
    }
    std::string size = std::to_string(xScreen.width) + "x" + std::to_string(xScreen.height) + "x24";
    std::string fd = std::to_string(announced[1]);
    xvfb_ = fork();
    if (xvfb_ == 0) {
        close(announced[0]);
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-noreset",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(announced[1]);
    std::string number;
    char c;
    while (read(announced[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(announced[0]);
    display_ = ":" + number;
    return xvfb_ > 0 && !number.empty();
}

// openbox as a desktop runs it; the game is started once it manages the screen. openbox names
// itself the window manager early in its start, and a window shown before it has finished
// starting may never be managed, nor appear (a fresh machine shows it every time). Its start-up
// command runs only then, and marks the root window.
static constexpr const char* kWindowManagerReady =
    "xprop -root -f _NUBELORA_WM_READY 8s -set _NUBELORA_WM_READY yes";

bool XGame::startWindowManager() {
    windowManager_ = fork();
    if (windowManager_ == 0) {
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("HOME", gameDir_.c_str(), 1); // its settings and cache stay in the scratch dir
        freopen("/dev/null", "w", stderr);
        execlp("openbox", "openbox", "--sm-disable", "--startup", kWindowManagerReady,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int waited = 0; waited < kStartTimeoutMs; waited += kPollMs) {
        if (runAndRead("DISPLAY=" + display_ + " xprop -root _NUBELORA_WM_READY 2>/dev/null")
                .find("\"yes\"") != std::string::npos) {
            return true;
        }
        usleep(kPollMs * 1000);
    }
    return false;
}

// Replaces the child with the game, as the player if one is named.
static void execGame(const XPlayer& player, const std::string& binary,
                     const std::vector<std::string>& arguments) {
    umask(player.umask);
    if (!player.errorFile.empty() && freopen(player.errorFile.c_str(), "w", stderr) == nullptr) {
        _exit(127);
    }
    if (player.uid < 0) {
        std::vector<char*> argv{const_cast<char*>("nubelora")};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    leakOptionsForOtherUsers();
    std::string user = "--reuid=" + std::to_string(player.uid);
    std::string group = "--regid=" + std::to_string(player.gid);
    std::string groups = player.groups.empty() ? "--clear-groups" : "--groups=" + player.groups;
    execlp("setpriv", "setpriv", user.c_str(), group.c_str(), groups.c_str(), binary.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
}

XGame::XGame(const std::string& dir, const std::vector<std::string>& extraEnv,
             const XScreen& xScreen, const XPlayer& player,
             const std::vector<std::string>& arguments)
    : gameDir_(dir), shotPath_(dir + "/last-shot.png"), shootGameWindow_(xScreen.shootGameWindow) {
    if (!startXvfb(xScreen)) {
        ADD_FAILURE() << "Xvfb did not start";
        return;
    }
    if (xScreen.windowManager && !startWindowManager()) {
        ADD_FAILURE() << "openbox did not start on " << display_;
        return;
    }
    const std::string binary = player.uid >= 0 ? gameForOtherUsers(dir) : NUBELORA_BINARY;
    game_ = fork();
    if (game_ == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_VIDEODRIVER");
        for (const std::string& setting : extraEnv) {
            putenv(strdup(setting.c_str()));
        }
        execGame(player, binary, arguments);
    }
    windowId_ = runAndRead("DISPLAY=" + display_ +
                           " timeout 20 xdotool search --sync --onlyvisible --name '^Nubelora$'"
                           " 2>/dev/null | head -n 1");
    if (windowId_.empty()) {
        ADD_FAILURE() << "the game's window did not appear on " << display_;
        return;
    }
    // Keys go to the window under the pointer: there is no window manager to give it focus.
    moveMouse(320, 470);
    waitMs(300);
}

XGame::~XGame() {
    if (game_ > 0 && running()) {
        kill(game_, SIGKILL);
        waitpid(game_, nullptr, 0);
    }
    if (windowManager_ > 0) {
        kill(windowManager_, SIGTERM);
        waitpid(windowManager_, nullptr, 0);
    }
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
    }
}

bool XGame::xdotool(const std::string& arguments) {
    std::string command = "DISPLAY=" + display_ + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void XGame::moveMouse(int x, int y) {
    EXPECT_TRUE(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)));
}

void XGame::click(int button) {
    EXPECT_TRUE(xdotool("click " + std::to_string(button)));
}

void XGame::clickAt(int x, int y, int button) {
    moveMouse(x, y);
    waitMs(120);
    click(button);
    waitMs(200);
}

void XGame::key(const std::string& name) {
    EXPECT_TRUE(xdotool("key " + name));
}
void XGame::keyDown(const std::string& name) {
    EXPECT_TRUE(xdotool("keydown " + name));
}
void XGame::keyUp(const std::string& name) {
    EXPECT_TRUE(xdotool("keyup " + name));
}

// Whether the window reaches the given map state within a few seconds.
bool XGame::reachesMapState(const std::string& state) {
    static constexpr int kMapTimeoutMs = 5000;
    static constexpr int kPollMs = 50;
    for (int waited = 0; waited < kMapTimeoutMs; waited += kPollMs) {
        if (windowProperty(windowId_, "Map State") == state) {
            return true;
        }
        usleep(kPollMs * 1000);
    }
    return false;
}

bool XGame::minimise() {
    xdotool("windowminimize --sync " + windowId_);
    return reachesMapState("IsUnMapped");
}

// The window manager maps the window again when it is made the active one. The X server has
// the window's picture a moment after it is viewable: a capture at once is refused.
bool XGame::restore() {
    static constexpr int kFirstPictureMs = 500;
    xdotool("windowactivate --sync " + windowId_);
    if (!reachesMapState("IsViewable")) {
        return false;
    }
    usleep(kFirstPictureMs * 1000);
    return true;
}

std::string XGame::windowXProperty(const std::string& property) {
    return runAndRead("DISPLAY=" + display_ + " xprop -id " + windowId_ + " " + property +
                      " 2>/dev/null");
}

void XGame::type(const std::string& text) {
    EXPECT_TRUE(xdotool("type --delay 60 '" + text + "'"));
}

void XGame::waitMs(int ms) {
    usleep(static_cast<useconds_t>(ms) * 1000);
}

SDL_Surface* XGame::capture(const std::string& pngPath) {
    // The fastest compression: a wait takes many captures, and each should take little time.
    std::string window = shootGameWindow_ ? windowId_ : "root";
    std::string command = "DISPLAY=" + display_ + " import -window " + window + " -quality 10 '" +
                          pngPath + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "cannot capture " << pngPath;
        return nullptr;
    }
    SDL_Surface* picture = IMG_Load(pngPath.c_str());
    EXPECT_NE(picture, nullptr) << pngPath;
    return picture;
}

Picture XGame::shoot() {
    Picture shot(capture(shotPath_));
    return shot != nullptr ? plainPicture(shot.get()) : nullptr;
}

static int msSince(std::chrono::steady_clock::time_point start) {
    auto spent = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
}

Picture XGame::waitForScreen(const ScreenTest& shows, int timeoutMs,
                             const std::function<void()>& meanwhile) {
    auto start = std::chrono::steady_clock::now();
    while (running()) {
        Picture shot = shoot();
        if (shot != nullptr && shows(shot.get())) {
            return shot;
        }
        if (msSince(start) >= timeoutMs) {
            keepTimedOutShot();
            break;
        }
        if (meanwhile) {
            meanwhile();
        }
        waitMs(kScreenPollMs);
    }
    return nullptr;
}

// Where captures are kept for people: NUBELORA_CAPTURE_DIR, a relative one taken from the top of
// the source tree (so the README's docs/screenshots lands beside the README, whichever directory
// ctest runs each test in), or else the fallback.
static std::string captureDir(const std::string& fallback) {
    const char* wanted = std::getenv("NUBELORA_CAPTURE_DIR");
    if (wanted == nullptr || wanted[0] == '\0') {
        return fallback;
    }
    return wanted[0] == '/' ? wanted : std::string(NUBELORA_SOURCE_DIR) + "/" + wanted;
}

// A word for sh that stays one word whatever it holds: the capture directory comes from outside.
static std::string shellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// What the screen showed when a wait gave up, kept only where captures are kept for people.
void XGame::keepTimedOutShot() {
    if (captureDir("").empty()) {
        return;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? test->name() : "test";
    keepLastShot("timed-out-" + name + "-" + std::to_string(++timeOuts_) + ".png");
}

void XGame::keepLastShot(const std::string& name) {
    std::string dir = captureDir(gameDir_);
    // Kept pictures are compressed properly: they are meant to be looked at, and kept.
    std::string command = "mkdir -p " + shellQuoted(dir) + " && convert " + shellQuoted(shotPath_) +
                          " " + shellQuoted(dir + "/" + name) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "cannot keep " << name << " in " << dir;
}

std::string XGame::windowProperty(const std::string& window, const std::string& property) {
    return runAndRead("DISPLAY=" + display_ + " xwininfo -id " + window +
                      " 2>/dev/null | sed -n 's/^ *" + property + ": *//p' | head -n 1");
}

std::string XGame::parentOf(const std::string& window) {
    return runAndRead("DISPLAY=" + display_ + " xwininfo -children -id " + window +
                      " 2>/dev/null | sed -n 's/^ *Parent window id: *\\(0x[0-9a-f]*\\).*/\\1/p'");
}

std::string XGame::drawingWindow() {
    // SDL draws into a child of its top-level window; fullscreen moves that child elsewhere, so
    // it is asked for while the game is windowed and remembered.
    if (drawingWindow_.empty()) {
        drawingWindow_ = runAndRead("DISPLAY=" + display_ + " xwininfo -children -id " + windowId_ +
                                    " 2>/dev/null | sed -n 's/^ *\\(0x[0-9a-f]*\\) .*/\\1/p'"
                                    " | head -n 1");
    }
    return drawingWindow_;
}

SDL_Rect XGame::windowArea() {
    auto number = [this](const std::string& property) {
        std::string value = windowProperty(windowId_, property);
        return value.empty() ? 0 : std::stoi(value);
    };
    return SDL_Rect{static_cast<Sint16>(number("Absolute upper-left X")),
                    static_cast<Sint16>(number("Absolute upper-left Y")),
                    static_cast<Uint16>(number("Width")), static_cast<Uint16>(number("Height"))};
}

bool XGame::running() {
    if (exitCode_ != -2) {
        return false;
    }
    int status = 0;
    if (waitpid(game_, &status, WNOHANG) == game_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

int XGame::waitExit(int timeoutMs) {
    for (int waited = 0; running(); waited += kPollMs) {
        if (waited >= timeoutMs) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
            exitCode_ = -1;
            break;
        }
        usleep(kPollMs * 1000);
    }
    return exitCode_;
}

int XGame::terminate(int timeoutMs) {
    if (running()) {
        kill(game_, SIGTERM);
    }
    return waitExit(timeoutMs);
}

Uint32 pixelAt(SDL_Surface* picture, int x, int y) {
    SDL_LockSurface(picture);
    const Uint8* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch +
                     x * picture->format->BytesPerPixel;
    Uint32 raw = 0;
    std::memcpy(&raw, p, picture->format->BytesPerPixel);
    SDL_UnlockSurface(picture);
    Uint8 r, g, b;
    SDL_GetRGB(raw, picture->format, &r, &g, &b);
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

Picture plainPicture(SDL_Surface* picture) {
    Picture copy(SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 32, 0xFF0000, 0x00FF00,
                                      0x0000FF, 0));
    if (copy == nullptr) {
        return nullptr;
    }
    // A straight copy of the colours: the game, too, ignores the alpha channel of its pictures.
    SDL_SetAlpha(picture, 0, SDL_ALPHA_OPAQUE);
    SDL_SetColorKey(picture, 0, 0);
    SDL_BlitSurface(picture, nullptr, copy.get(), nullptr);
    return copy;
}

} // namespace testing_support
