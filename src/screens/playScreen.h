// Play as a screen: the frame of play, and the name entry's key guard opened as the game ends.
#pragma once

// One frame of play; on the frame the last player goes out, the keys still held for flying are
// kept from the game-over screen's name.
void playScreenFrame();
