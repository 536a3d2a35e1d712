// The high-score screen: the table drawn row by row; Enter or a left click leaves it.
#pragma once

void showHighScores();
void handleHighScoresEvent();
