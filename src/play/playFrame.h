// One frame of play: the whole game advanced by 33 ms and drawn back to front.
#pragma once

void playFrame();
