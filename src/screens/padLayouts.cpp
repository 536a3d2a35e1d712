// The table of common gamepads. Built on the layouts of SDL 2's published game-controller mappings
// (the gamecontrollerdb data, zlib licence): for each pad as the Linux drivers, SDL 2's own HIDAPI
// drivers and the browsers present it, which button sits south, east, which is Start, and where
// the d-pad is. A button is named for where it sits, not for its label: south is the bottom one.
#include "screens/padLayouts.h"

#include <cctype>
#include <cstring>

static constexpr int kAny = -1;
static constexpr int kHatDpad = -1;

// One row: a pad whose name holds namePart (any case) and whose counts fall in the ranges.
struct KnownPad {
    const char* namePart;
    int fewestButtons;
    int mostButtons;
    int hats; // kAny for any
    PadLayout layout;
};

// The order SDL 2's HIDAPI drivers give every pad they drive, a game controller's own: A B X Y,
// Back, Guide, Start, the sticks, the shoulders, then the d-pad as four buttons; no hat.
static constexpr PadLayout kControllerOrder = {0, 1, 6, 11};
// Nintendo's pads under HIDAPI keep their labels: button 0 is A, which sits east.
static constexpr PadLayout kNintendoControllerOrder = {1, 0, 6, 11};
// The Linux xpad driver's Xbox pads (and those in X-input mode: 8BitDo, Logitech F310/F710).
static constexpr PadLayout kXpad = {0, 1, 7, kHatDpad};
// The evdev order of a pad whose driver follows the kernel's gamepad rules (hid-sony since Linux
// 4.10, hid-playstation): south, east, north, west, the shoulders, Select, then Start.
static constexpr PadLayout kEvdevGamepad = {0, 1, 9, kHatDpad};

// The first row that fits decides, so the narrower rows of a name come first.
static const KnownPad kKnownPads[] = {
    // SDL 2's HIDAPI drivers (sdl12-compat): no hat, the d-pad on buttons.
    {"PS4 Controller", 15, 16, 0, kControllerOrder},
    {"PS5 Controller", 15, 17, 0, kControllerOrder},
    {"Xbox 360 Controller", 15, 16, 0, kControllerOrder},
    {"Xbox One", 15, 20, 0, kControllerOrder},
    {"Xbox Series", 15, 20, 0, kControllerOrder},
    {"Nintendo Switch Pro Controller", 15, 20, 0, kNintendoControllerOrder},
    // The kernel's drivers, as classic SDL 1.2 and SDL 2's own Linux driver see them.
    {"PS4 Controller", 13, 13, 1, kEvdevGamepad},
    {"PS5 Controller", 13, 13, 1, kEvdevGamepad},
    {"DualSense", 13, 13, 1, kEvdevGamepad},
    {"Sony Interactive Entertainment Wireless Controller", 13, 13, 1, kEvdevGamepad},
    // hid-sony before Linux 4.10 gave the HID order: square, cross, circle, triangle...
    {"Sony Computer Entertainment Wireless Controller", 14, 14, 1, {1, 2, 9, kHatDpad}},
    // The PlayStation 3 pad: its d-pad on four buttons after the sticks' and the PS button.
    {"PLAYSTATION(R)3", 17, 19, 0, {0, 1, 9, 13}},
    // Over Bluetooth an Xbox pad is a plain HID pad, with gaps where buttons it lacks would be.
    {"Xbox Wireless Controller", 15, 17, 1, {0, 1, 11, kHatDpad}},
    {"Xbox Wireless Controller", 11, 11, 1, kXpad},
    {"X-Box", 10, 11, 1, kXpad},
    {"Xbox 360", 10, 11, 1, kXpad},
    {"Xbox One", 10, 11, 1, kXpad},
    {"XInput", 10, 11, 1, kXpad},
    {"Logitech Gamepad F", 10, 11, 1, kXpad},
    // hid-nintendo: south, east, north, west, Capture, the shoulders, Minus, then Plus (Start).
    {"Nintendo Switch Pro Controller", 14, 14, 1, {0, 1, 10, kHatDpad}},
    // 8BitDo pads in D-input mode: A (east) is button 0, B (south) 1, Start after the gaps 11.
    {"8BitDo", 15, 16, 1, {1, 0, 11, kHatDpad}},
    {"8Bitdo", 15, 16, 1, {1, 0, 11, kHatDpad}},
    // Any other Xbox-like pad the names above miss.
    {"Xbox", 10, 11, kAny, kXpad},
};

static bool holdsName(const char* name, const char* part) {
    std::size_t length = std::strlen(part);
    for (const char* at = name; *at != '\0'; ++at) {
        std::size_t i = 0;
        while (i < length && at[i] != '\0' &&
               std::tolower(static_cast<unsigned char>(at[i])) ==
                   std::tolower(static_cast<unsigned char>(part[i]))) {
            ++i;
        }
        if (i == length) {
            return true;
        }
    }
    return false;
}

static bool fits(const KnownPad& known, const PadSignature& pad) {
    return holdsName(pad.name, known.namePart) && pad.buttons >= known.fewestButtons &&
           pad.buttons <= known.mostButtons && (known.hats == kAny || pad.hats == known.hats);
}

bool knownPadLayout(const PadSignature& pad, PadLayout* layout) {
    if (pad.name == nullptr) {
        return false;
    }
    for (const KnownPad& known : kKnownPads) {
        if (fits(known, pad)) {
            *layout = known.layout;
            return true;
        }
    }
    return false;
}
