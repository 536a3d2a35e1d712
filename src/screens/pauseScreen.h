// The pause screen: the frozen play scene fading into the menu sky, "PAUSE" and a way back.
#pragma once

#include "screens/button.h"

// The fade ends on the menu background itself after this many frames, seven seconds at 30 frames
// a second.
constexpr int kPauseFadeFrames = 212;

// The pause's state, one record.
struct PauseState {
    Button backButton;                  // BACK TO MAIN MENU
    SDL_Surface* pausedScene = nullptr; // the last frame of play, kept from the pause's first
                                        // frame on
    int fadeFrame = 0; // frames of this pause drawn so far, up to the end of the fade
    // Once the fade has ended the picture stays on the screen; it is drawn whole again only when
    // something was drawn over it that must go, or the window is new.
    bool wholePictureDue = true;
    // Whether the highlight was drawn last frame: where it goes, the picture under it comes back.
    bool highlightShown = false;
};
extern PauseState pauseState;

extern Button& backButton;
extern SDL_Surface*& pausedScene;

void handlePauseEvent(const SDL_Event& event);
// Back to the game, as Esc on the pause screen: the characters fly on with the keys held now.
void resumePlay();
void pauseFrame();
// The alpha at which the menu sky covers the frozen scene in the given frame of a pause (1 for the
// first): it rises as the sky laid over the screen at alpha 5 every frame would, and reaches
// opaque at kPauseFadeFrames.
Uint8 pauseFadeAlpha(int frame);
// Called before a fullscreen switch: a pause keeps its scene (also one this pass has only just
// begun) and draws its whole picture again on the new window, which starts black.
void keepPauseThroughNewWindow();
// After each frame of play, before anything is laid over it (a sound notice): while something
// is, the pause that may come next keeps this clean frame instead of the screen.
void notePlayScene(bool overlaid);
// The fade starts again from the kept scene: a benchmark's way to time fading frames for ever.
void restartPauseFade();
// Lets the kept scene go; the next pause keeps the screen anew. On leaving the pause, and at the
// end of the game.
void releasePausedScene();
// The end of the game: the kept scene and the back button's label are let go.
void freePauseScreen();

// What the pause keeps from one frame to the next besides its scene: the replay digests it.
struct PauseLook {
    int fadeFrame;        // frames of this pause drawn so far, up to the end of the fade
    bool wholePictureDue; // the whole picture is drawn again next frame
    bool highlightShown;  // the back button's highlight was drawn last frame
};
PauseLook pauseLook();
