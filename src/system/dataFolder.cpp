// The folder of the game's files, and their paths in it.
#include "system/dataFolder.h"

const char* dataFolder = "data";

std::string dataFile(const std::string& name) {
    return std::string(dataFolder) + "/" + name;
}
