// The state table lists the game's state once: every global a header declares and every variable
// a source file keeps is read by one of its rows or named as no state, so a new one that is not
// listed fails here, and a row naming a variable the game no longer has fails too.
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gameDigest.h"

namespace {

const std::string kSourceDir = NUBELORA_SOURCE_DIR "/src";

std::vector<std::string> sourceFiles() {
    std::vector<std::string> files;
    DIR* top = opendir(kSourceDir.c_str());
    if (top == nullptr) {
        return files;
    }
    while (const dirent* floor = readdir(top)) {
        std::string floorName = floor->d_name;
        DIR* inside =
            floorName[0] == '.' ? nullptr : opendir((kSourceDir + "/" + floorName).c_str());
        while (inside != nullptr) {
            const dirent* file = readdir(inside);
            if (file == nullptr) {
                closedir(inside);
                break;
            }
            std::string name = file->d_name;
            if (name.size() > 2 &&
                (name.substr(name.size() - 2) == ".h" || name.substr(name.size() - 4) == ".cpp")) {
                files.push_back(floorName + "/" + name);
            }
        }
    }
    closedir(top);
    return files;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string word; in >> word;) {
        all.push_back(word);
    }
    return all;
}

bool isHeader(const std::string& file) {
    return file.substr(file.size() - 2) == ".h";
}

// A header's globals are its extern declarations; a source file's are what it defines at its
// outermost level (static, in an unnamed namespace or for a header's extern). Constants are none.
const std::regex kExtern(R"(^extern\s+(?!const\b)[^;()]*?\b(\w+)\s*(\[[^\]]*\])?\s*;)");
const std::regex kDefinition(
    R"(^(?!(?:static\s+)?(?:constexpr|const|using|return|typedef|struct|class|enum|namespace|template|extern)\b)(?:static\s+)?[A-Za-z_][\w:<>,\s\*&]*?[\s\*&>](\w+)\s*(\[[^\]]*\])?\s*(\{\}|=[^;]*)?;)");

// Each global of the game's sources with the file that declares or defines it.
std::map<std::string, std::string> globalsOfTheGame(std::set<std::string>& media) {
    std::map<std::string, std::string> globals;
    for (const std::string& file : sourceFiles()) {
        std::ifstream in(kSourceDir + "/" + file);
        bool mediaHeader = false;
        for (const std::string& header : replay::mediaHeaders()) {
            mediaHeader = mediaHeader || header == file;
        }
        for (std::string line; std::getline(in, line);) {
            std::smatch found;
            if (!std::regex_search(line, found, isHeader(file) ? kExtern : kDefinition)) {
                continue;
            }
            if (mediaHeader) {
                media.insert(found[1]);
            }
            globals.emplace(found[1], file);
        }
    }
    return globals;
}

} // namespace

TEST(StateTable, ReadsOrNamesEveryGlobalOfTheGame) {
    std::set<std::string> media;
    const std::map<std::string, std::string> globals = globalsOfTheGame(media);
    ASSERT_GT(globals.size(), 20u) << "no sources read under " << kSourceDir;
    std::map<std::string, std::string> listed; // name -> the row or reason naming it
    for (const replay::StateField& field : replay::stateTable()) {
        for (const std::string& name : words(field.covers)) {
            listed.emplace(name, std::string("row ") + field.name);
        }
    }
    for (const replay::NotState& none : replay::notState()) {
        for (const std::string& name : words(none.names)) {
            listed.emplace(name, none.why);
        }
    }
    for (const auto& [name, file] : globals) {
        EXPECT_TRUE(listed.count(name) == 1 || media.count(name) == 1)
            << name << " (" << file << ") is game state no row of the state table reads: add it "
            << "to stateTable() in tests/replay/gameDigest.cpp, or to notState() saying why";
    }
    for (const auto& [name, where] : listed) {
        EXPECT_EQ(globals.count(name), 1u)
            << "the state table names " << name << " (" << where << "), which the game no "
            << "longer declares";
    }
}
