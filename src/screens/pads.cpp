// The gamepads: opening them, their layouts by name, the dead zone, and the joystick events.
#include "screens/pads.h"

#include <cmath>
#include <cstring>

#include "play/gameState.h"
#include "system/padDevices.h"

Pad pads[kMostPads] = {};
int padCount = 0;
int padsOpened = 0;

static constexpr int kNoDpadButtons = -1;
// Every pad the Linux drivers give the face buttons in the evdev order: south, east, then the
// others; Start comes after the shoulders and Select.
static constexpr PadLayout kDefaultLayout = {0, 1, 9, kNoDpadButtons};
// The layout browsers give every pad they know (the W3C "standard" gamepad): the d-pad on 12-15.
static constexpr PadLayout kStandardLayout = {0, 1, 9, 12};
static constexpr int kStandardButtons = 16;

// Chromium names a pad it maps to the standard layout so.
static constexpr const char* kStandardName = "STANDARD GAMEPAD";

PadLayout padLayoutFor(const char* name, int buttons, int hats) {
    if (name != nullptr && std::strstr(name, kStandardName) != nullptr) {
        return kStandardLayout;
    }
    PadLayout known = kDefaultLayout;
    if (knownPadLayout(PadSignature{name, buttons, hats}, &known)) {
        return known;
    }
    if (hats == 0 && buttons >= kStandardButtons) {
        return kStandardLayout;
    }
    PadLayout layout = kDefaultLayout;
    // A small pad's Start is its last button.
    if (buttons > 0 && layout.start >= buttons) {
        layout.start = buttons - 1;
    }
    return layout;
}

// A pad pulled out is judged by its own device alone, so the other player keeps theirs. A
// browser's SDL forgets a pad's buttons once the pad has gone; the classic library keeps them.
static bool deviceStillThere(const Pad& pad) {
    if (pad.device == nullptr) {
        return true;
    }
    if (!SDL_JoystickOpened(pad.index) || SDL_JoystickNumButtons(pad.device) <= 0) {
        return false;
    }
    return padDeviceThere(pad.index);
}

static PadPresence padPresence = deviceStillThere;

void setPadPresence(PadPresence presence) {
    padPresence = presence != nullptr ? presence : deviceStillThere;
}

bool dropLostPads() {
    int kept = 0;
    for (int i = 0; i < padCount; ++i) {
        if (padPresence(pads[i])) {
            pads[kept++] = pads[i];
        } else if (pads[i].device != nullptr) {
            SDL_JoystickClose(pads[i].device);
        }
    }
    bool lost = kept < padCount;
    padCount = kept;
    return lost;
}

static bool isOpen(int index) {
    for (int i = 0; i < padCount; ++i) {
        if (pads[i].index == index) {
            return true;
        }
    }
    return false;
}

static void followNewPad(int index, SDL_Joystick* device, const PadLayout& layout) {
    pads[padCount] = Pad{index, padsOpened, device, layout, SDL_HAT_CENTERED, 0, 0, {}, {}};
    ++padCount;
    ++padsOpened;
}

void addPad(int index, const PadLayout& layout) {
    if (padCount < kMostPads) {
        followNewPad(index, nullptr, layout);
    }
}

// How many pads the system showed at the last opening or look (-1 where it cannot say).
static int padsSeen = -1;

void openNewPads() {
    int seen = SDL_NumJoysticks();
    for (int index = 0; index < seen && padCount < kMostPads; ++index) {
        if (isOpen(index)) {
            continue;
        }
        // A browser counts empty places among its pads: opening one of those gives nothing.
        SDL_Joystick* device = SDL_JoystickOpen(index);
        if (device != nullptr) {
            markPadDevice(index, SDL_JoystickName(index));
            followNewPad(index, device,
                         padLayoutFor(SDL_JoystickName(index), SDL_JoystickNumButtons(device),
                                      SDL_JoystickNumHats(device)));
        }
    }
    padsSeen = padDevicesSeen();
}

bool morePadsPluggedIn() {
    int seen = padDevicesSeen();
    bool more = seen > padsSeen && padsSeen >= 0;
    padsSeen = seen;
    return more;
}

int openPads() {
    openNewPads();
    return padCount;
}

void closePads() {
    for (int i = 0; i < padCount; ++i) {
        if (pads[i].device != nullptr) {
            SDL_JoystickClose(pads[i].device);
        }
    }
    padCount = 0;
    padsOpened = 0;
    forgetPadDevices();
}

void reopenPads() {
    closePads();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        openPads();
    }
}

static HeldKeys either(const HeldKeys& a, const HeldKeys& b) {
    return HeldKeys{a.up || b.up, a.down || b.down, a.left || b.left, a.right || b.right};
}

HeldKeys padDirections(const Pad& pad) {
    HeldKeys hat{(pad.hat & SDL_HAT_UP) != 0, (pad.hat & SDL_HAT_DOWN) != 0,
                 (pad.hat & SDL_HAT_LEFT) != 0, (pad.hat & SDL_HAT_RIGHT) != 0};
    return either(either(hat, pad.stick), pad.dpadButtons);
}

bool isPadEvent(const SDL_Event& event) {
    return event.type == SDL_JOYAXISMOTION || event.type == SDL_JOYHATMOTION ||
           event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP;
}

// Every kind of joystick event names its pad in the same place.
static int padFor(int which) {
    for (int i = 0; i < padCount; ++i) {
        if (pads[i].index == which) {
            return i;
        }
    }
    return -1;
}

HeldKeys stickDirections(Sint16 x, Sint16 y) {
    // sin 22.5 degrees: a direction counts once the push leans past the middle between it and
    // the diagonal.
    static constexpr double kLeanPastMiddle = 0.38268343236508978;
    double length = std::hypot(static_cast<double>(x), static_cast<double>(y));
    if (length <= kStickDeadZone) {
        return HeldKeys{false, false, false, false};
    }
    double lean = length * kLeanPastMiddle;
    return HeldKeys{y<-lean, y> lean, x<-lean, x> lean};
}

// The left stick is the first two axes: x, then y growing downwards.
static void moveStick(const SDL_Event& event, Pad& pad) {
    static constexpr Uint8 kStickX = 0, kStickY = 1;
    if (event.jaxis.axis == kStickX) {
        pad.stickX = event.jaxis.value;
    } else if (event.jaxis.axis == kStickY) {
        pad.stickY = event.jaxis.value;
    } else {
        return;
    }
    pad.stick = stickDirections(pad.stickX, pad.stickY);
}

static PadButton buttonOf(const Pad& pad, int button) {
    if (button == pad.layout.south) {
        return PadButton::South;
    }
    if (button == pad.layout.east) {
        return PadButton::East;
    }
    return button == pad.layout.start ? PadButton::Start : PadButton::None;
}

// A d-pad held on buttons: up, down, left, right from its first.
static bool pressDpadButton(Pad& pad, int button, bool down) {
    int first = pad.layout.dpadFirst;
    if (first < 0 || button < first || button >= first + 4) {
        return false;
    }
    bool* held[] = {&pad.dpadButtons.up, &pad.dpadButtons.down, &pad.dpadButtons.left,
                    &pad.dpadButtons.right};
    *held[button - first] = down;
    return true;
}

static void pressButton(const SDL_Event& event, Pad& pad, PadChange& change) {
    bool down = event.type == SDL_JOYBUTTONDOWN;
    int button = event.jbutton.button;
    if (!pressDpadButton(pad, button, down)) {
        change.button = buttonOf(pad, button);
        change.pressed = down;
    }
}

PadChange takePadChange(const SDL_Event& event) {
    PadChange change{-1, {}, {}, PadButton::None, false};
    if (!isPadEvent(event)) {
        return change;
    }
    // The pad's number sits in the same place in every joystick event.
    change.pad = padFor(event.jaxis.which);
    if (change.pad < 0) {
        return change;
    }
    Pad& pad = pads[change.pad];
    change.before = padDirections(pad);
    if (event.type == SDL_JOYAXISMOTION) {
        moveStick(event, pad);
    } else if (event.type == SDL_JOYHATMOTION) {
        if (event.jhat.hat == 0) {
            pad.hat = event.jhat.value;
        }
    } else {
        pressButton(event, pad, change);
    }
    change.after = padDirections(pad);
    return change;
}
