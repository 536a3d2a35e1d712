// The SDL 2 renderer sdl12-compat draws the game's window with, chosen before SDL starts.
#include "system/rendererChoice.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

static const char* const kDriDirectory = "/dev/dri";
static const char* const kNvidiaControl = "/dev/nvidiactl";
// Mesa draws on a GPU through a render node or a card node; with neither it falls back to
// llvmpipe, OpenGL on the processor.
static const char* const kDriPrefixes[] = {"renderD", "card"};

static bool isDriNode(const char* name) {
    for (const char* prefix : kDriPrefixes) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

bool hasGraphicsDevice() {
    if (access(kNvidiaControl, F_OK) == 0) {
        return true;
    }
    DIR* nodes = opendir(kDriDirectory);
    if (nodes == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* node = readdir(nodes)) {
        found = found || isDriNode(node->d_name);
    }
    closedir(nodes);
    return found;
}

void chooseRenderer(bool graphicsDevice) {
    if (graphicsDevice) {
        return; // SDL 2's own choice, OpenGL on the GPU, costs the processor least there
    }
    // Overwrite 0: whatever the player set stays.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    // A fullscreen twice the frame's size or more is scaled in whole steps (see present.cpp):
    // each pixel doubled is the picture exactly, where a blend would cost far more and blur it.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}
