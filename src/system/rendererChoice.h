// How SDL 2 draws the window when the game runs on sdl12-compat (SDL 1.2 on SDL 2).
#pragma once

// Whether the machine shows a graphics device that OpenGL could draw with: a DRI node or
// NVIDIA's control device.
bool hasGraphicsDevice();
// Without a graphics device SDL 2 would draw the window through OpenGL run on the processor, at
// many times the cost of a plain copy: asks it for its software renderer, a plain framebuffer
// and scaling by the nearest pixel instead. A variable the player set is kept; the classic library
// reads neither. Called before SDL starts.
void chooseRenderer(bool graphicsDevice);
