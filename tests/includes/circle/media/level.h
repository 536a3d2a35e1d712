// A level that tells the mixer when it changes: the other half of the circle.
#pragma once

int currentLevel();
