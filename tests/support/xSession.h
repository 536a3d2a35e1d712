// The end-to-end harness: the real game binary in a real X window on a private Xvfb display,
// driven with xdotool and photographed with ImageMagick, as a player would see it.
#pragma once

#include <SDL.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class XGame {
  public:
    // Starts Xvfb, then the game in dir; waits until its window is mapped.
    explicit XGame(const std::string& dir, const std::vector<std::string>& extraEnv = {});
    ~XGame();
    XGame(const XGame&) = delete;
    XGame& operator=(const XGame&) = delete;

    bool started() const { return windowId_ != ""; }
    const std::string& display() const { return display_; }

    void moveMouse(int x, int y);
    void click(int button = 1);
    void clickAt(int x, int y, int button = 1);
    // xdotool key names: "Return", "Escape", "Left", "a", "F11", "shift+a".
    void key(const std::string& name);
    void keyDown(const std::string& name);
    void keyUp(const std::string& name);
    void type(const std::string& text);
    void waitMs(int ms);

    // Photographs the whole display into a PNG; null on failure. The caller frees the surface.
    SDL_Surface* capture(const std::string& pngPath);
    // Whether the game is still running.
    bool running();
    // Sends SIGTERM and waits; returns the exit code, or -1 if it died of a signal or hung.
    int terminate(int timeoutMs = 10000);
    // Waits for the game to end by itself; returns its exit code, -1 on a signal or timeout.
    int waitExit(int timeoutMs = 10000);

  private:
    bool xdotool(const std::string& arguments);
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t game_ = -1;
    int exitCode_ = -2;
    std::string windowId_;
};

// The colour of a pixel of a captured picture as 0xRRGGBB.
Uint32 pixelAt(SDL_Surface* picture, int x, int y);

} // namespace testing_support
