// Where the game's files are: its pictures, sounds, font and icon, the settings and the table.
#pragma once

#include <string>

// The folder every file of the game is read from and written to: "data", under the working
// directory. The tests name a folder of their own, so where they are started from never counts.
extern const char* dataFolder;

// The path of one of the game's files by its name: "data/high_score.txt" for "high_score.txt".
std::string dataFile(const std::string& name);
