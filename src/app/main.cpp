// Nubelora's entry point: SDLmain calls it; everything else lives in the game library.
#include "app/mainLoop.h"

int main(int argc, char** argv) {
    return runGame(argc, argv);
}
