#!/usr/bin/python3
"""A virtual gamepad made through /dev/uinput with python3-evdev, for the end-to-end pad test.

It shows the kernel a pad with the face buttons, shoulders, Select and Start in the evdev order
(south is button 0, east 1 and Start 9 as SDL numbers them), a left stick and a d-pad hat, then
reads one command a line from standard input until it closes:
  press NAME       a button down and up again (NAME as in evdev: BTN_SOUTH, BTN_START...)
  hat X Y          the d-pad held at X and Y (each -1, 0 or 1)
It prints "ready" once the pad exists.
"""
import sys
import time

from evdev import AbsInfo, UInput, ecodes

BUTTONS = [ecodes.BTN_SOUTH, ecodes.BTN_EAST, ecodes.BTN_NORTH, ecodes.BTN_WEST, ecodes.BTN_TL,
           ecodes.BTN_TR, ecodes.BTN_TL2, ecodes.BTN_TR2, ecodes.BTN_SELECT, ecodes.BTN_START]
STICK = AbsInfo(value=0, min=-32768, max=32767, fuzz=16, flat=128, resolution=0)
HAT = AbsInfo(value=0, min=-1, max=1, fuzz=0, flat=0, resolution=0)
PRESS_S = 0.1


def main():
    capabilities = {
        ecodes.EV_KEY: BUTTONS,
        ecodes.EV_ABS: [(ecodes.ABS_X, STICK), (ecodes.ABS_Y, STICK),
                        (ecodes.ABS_HAT0X, HAT), (ecodes.ABS_HAT0Y, HAT)],
    }
    with UInput(capabilities, name="Nubelora test pad", vendor=0x1234, product=0x5678) as pad:
        print("ready", flush=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["press"]:
                code = ecodes.ecodes[words[1]]
                pad.write(ecodes.EV_KEY, code, 1)
                pad.syn()
                time.sleep(PRESS_S)
                pad.write(ecodes.EV_KEY, code, 0)
                pad.syn()
            elif words[:1] == ["hat"]:
                pad.write(ecodes.EV_ABS, ecodes.ABS_HAT0X, int(words[1]))
                pad.write(ecodes.EV_ABS, ecodes.ABS_HAT0Y, int(words[2]))
                pad.syn()


if __name__ == "__main__":
    main()
