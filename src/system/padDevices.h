// Where an open pad's own device can be seen to go, and how many pads the system shows now: SDL
// 1.2 reports neither, on either library.
#pragma once

// At a pad's opening, with SDL's number and name for it: marks the device behind it.
void markPadDevice(int index, const char* name);
// Whether the device marked for SDL's pad number is still there; true where it cannot be told.
bool padDeviceThere(int index);
// Forgets every mark, as the pads are closed.
void forgetPadDevices();
// How many pads the system shows now, or -1 where it cannot say (a browser): SDL 2's own count
// under sdl12-compat, the kernel's joystick devices under the classic library.
int padDevicesSeen();
