// Feeds arbitrary bytes to the high-score reader, in memory and as the file on disk: it must never
// crash, hang or keep a line that would not survive being written and read back; a save keeps the
// seven best lines that were read, and a file it does not keep whole is kept byte for byte beside
// it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "scores/highScoreFile.h"

static void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

static std::string textOf(const HighScoreTable& table) {
    std::ostringstream out;
    writeHighScores(out, table);
    return out.str();
}

static bool sameRows(const HighScoreTable& a, const HighScoreTable& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].score != b[i].score) {
            return false;
        }
    }
    return true;
}

static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

static std::string scratchDirectory;

static void removeScratch() {
    for (const char* name : {"/high_score.txt", "/high_score.txt.bak"}) {
        unlink((scratchDirectory + name).c_str());
    }
    rmdir(scratchDirectory.c_str());
}

// A directory in memory, so the thousands of saves cost no disk.
static const std::string& scratch() {
    if (scratchDirectory.empty()) {
        char pattern[] = "/dev/shm/nubelora-fuzz-XXXXXX";
        require(mkdtemp(pattern) != nullptr);
        scratchDirectory = pattern;
        std::atexit(removeScratch);
        // The game's line about each kept copy would flood the log; libFuzzer keeps the stream it
        // started with, and the sanitizers write to the descriptor, so their reports still show.
        stderr = std::fopen("/dev/null", "w");
        require(stderr != nullptr);
    }
    return scratchDirectory;
}

static void checkInMemory(const std::string& text) {
    HighScoreTable table;
    readHighScores(text, table);
    for (const HighScoreEntry& entry : table) {
        require(!entry.name.empty());
        require(entry.name.find_first_of("#\n") == std::string::npos);
    }
    HighScoreTable reread;
    require(readHighScores(textOf(table), reread).whole);
    require(sameRows(reread, table));
}

static void checkOnDisk(const std::string& text) {
    const std::string path = scratch() + "/high_score.txt";
    const std::string backup = path + ".bak";
    unlink(backup.c_str());
    std::ofstream(path, std::ios::binary) << text;
    highScores.clear();
    loadHighScores(path.c_str());
    const HighScoreTable read = highScores;
    HighScoreTable again;
    bool whole =
        readHighScores(text.substr(0, kMaxTableFileBytes), again, text.size() <= kMaxTableFileBytes)
            .whole;
    require(saveHighScores(path.c_str()));
    HighScoreTable kept = read;
    kept.resize(std::min(kept.size(), kTableLimit));
    require(readFile(path) == textOf(kept));
    require(sameRows(highScores, kept));
    bool keptWhole = whole && read.size() <= kTableLimit;
    require(keptWhole ? access(backup.c_str(), F_OK) != 0 : readFile(backup) == text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkInMemory(text);
    checkOnDisk(text);
    return 0;
}
