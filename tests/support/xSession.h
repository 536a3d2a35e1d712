// The end-to-end harness: the real game binary in a real X window on a private Xvfb display,
// driven with xdotool and photographed with ImageMagick, as a player would see it.
#pragma once

#include <SDL.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A picture the test owns; it is freed when the test lets go of it.
struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Picture = std::unique_ptr<SDL_Surface, FreeSurface>;

// Whether a capture shows what the test waits for.
using ScreenTest = std::function<bool(SDL_Surface*)>;

// The X screen a game runs on: Xvfb's size, and whether a window manager runs on it (SDL 2
// needs one to show fullscreen as players see it).
struct XScreen {
    int width = 640;
    int height = 480;
    bool windowManager = false; // openbox, started before the game
    // Captures show the game's own window rather than the whole screen: under a window manager
    // the window stands where the manager puts it, below its title bar.
    bool shootGameWindow = false;
};

// Who plays: by default the test's own user; with a uid, a player who is not root, started
// through setpriv with that user and group, the supplementary groups given and the umask.
struct XPlayer {
    int uid = -1;
    int gid = -1;
    std::string groups; // setpriv's --groups list, such as "60"; empty: none
    mode_t umask = 022;
    std::string errorFile; // where the game's standard error goes; empty: the test's own
};

class XGame {
  public:
    // Starts Xvfb (and a window manager if asked), then the game in dir; waits until its window
    // is mapped.
    // The game's command line after its name is arguments (for the test's own user).
    explicit XGame(const std::string& dir, const std::vector<std::string>& extraEnv = {},
                   const XScreen& xScreen = {}, const XPlayer& player = {},
                   const std::vector<std::string>& arguments = {});
    ~XGame();
    XGame(const XGame&) = delete;
    XGame& operator=(const XGame&) = delete;

    bool started() const { return windowId_ != ""; }
    const std::string& display() const { return display_; }
    // The game's top-level window, as xdotool found it by its caption.
    const std::string& windowId() const { return windowId_; }

    void moveMouse(int x, int y);
    void click(int button = 1);
    void clickAt(int x, int y, int button = 1);
    // xdotool key names: "Return", "Escape", "Left", "a", "F11", "shift+a".
    void key(const std::string& name);
    void keyDown(const std::string& name);
    void keyUp(const std::string& name);
    void type(const std::string& text);
    void waitMs(int ms);
    // Minimises the game's window, as its title bar's button would (needs the window manager),
    // and brings it back; true once done.
    bool minimise();
    bool restore();
    // xprop's account of one property of the game's window, or empty if it cannot tell.
    std::string windowXProperty(const std::string& property);

    // Photographs the whole display into a PNG; null on failure. The caller frees the surface.
    SDL_Surface* capture(const std::string& pngPath);
    // Photographs the display into the session's own scratch file, as a plain picture (below);
    // null on failure.
    Picture shoot();
    // Photographs every few hundred milliseconds until shows accepts a capture and returns it;
    // meanwhile runs between captures (to steer, say). Null once timeoutMs have passed (the last
    // capture is then kept as timed-out-....png where NUBELORA_CAPTURE_DIR says) or the game
    // has ended.
    Picture waitForScreen(const ScreenTest& shows, int timeoutMs,
                          const std::function<void()>& meanwhile = {});
    // Keeps the last capture of shoot or waitForScreen as name (a .png) in the directory named
    // by NUBELORA_CAPTURE_DIR (a relative one is taken from the top of the source tree), or else
    // in the game's directory.
    void keepLastShot(const std::string& name);

    // The X window the game draws into, and the window that holds it at present: the game's
    // own top-level window, or the one SDL makes for fullscreen. Empty if xwininfo cannot tell.
    std::string drawingWindow();
    std::string parentOf(const std::string& window);
    // xwininfo's account of a window: "Map State", "Override Redirect State", "Width" ...
    std::string windowProperty(const std::string& window, const std::string& property);
    // Where the game's window stands on the screen, and its size there, from xwininfo; w 0 if
    // it cannot tell.
    SDL_Rect windowArea();
    // Whether the game is still running.
    bool running();
    // Sends SIGTERM and waits; returns the exit code, or -1 if it died of a signal or hung.
    int terminate(int timeoutMs = 10000);
    // Waits for the game to end by itself; returns its exit code, -1 on a signal or timeout.
    int waitExit(int timeoutMs = 10000);

  private:
    bool xdotool(const std::string& arguments);
    bool reachesMapState(const std::string& state);
    void keepTimedOutShot();
    std::string display_;
    std::string gameDir_;
    std::string shotPath_;
    bool startXvfb(const XScreen& xScreen);
    bool startWindowManager();
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    pid_t game_ = -1;
    int exitCode_ = -2;
    std::string windowId_;
    std::string drawingWindow_;
    bool shootGameWindow_ = false;
    int timeOuts_ = 0;
};

// The colour of a pixel of a captured picture as 0xRRGGBB.
Uint32 pixelAt(SDL_Surface* picture, int x, int y);
// A copy of the picture's colours in one 32-bit format whose pixels read as 0xRRGGBB, alpha and
// colour key ignored; null if SDL cannot make it.
Picture plainPicture(SDL_Surface* picture);

} // namespace testing_support
