// Feeds arbitrary bytes to the high-score reader: it must never crash, hang or keep a line
// that would not survive being written and read back.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "scores/highScoreFile.h"

static void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    HighScoreTable table;
    readHighScores(in, table);
    for (const HighScoreEntry& entry : table) {
        require(!entry.name.empty());
        require(entry.name.find_first_of("#\n") == std::string::npos);
    }
    std::ostringstream out;
    writeHighScores(out, table);
    std::istringstream again(out.str());
    HighScoreTable reread;
    readHighScores(again, reread);
    require(reread.size() == table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        require(reread[i].name == table[i].name && reread[i].score == table[i].score);
    }
    return 0;
}
