// The state table lists the game's state once: every variable the game's library holds, as the
// linker sees it (function-local statics too), is read by one of its rows or named as no state,
// so a new one that is not listed fails here, and a row naming a variable the game no longer has
// fails too.
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gameDigest.h"
#include "libraryVariables.h"

namespace {

const std::string kSourceDir = NUBELORA_SOURCE_DIR "/src";

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string word; in >> word;) {
        all.push_back(word);
    }
    return all;
}

// The media headers' globals, by their extern declarations: what start-up loads and the way out
// frees, which no pass changes.
const std::regex kExtern(R"(^extern\s+(?!const\b)[^;()]*?\b(\w+)\s*(\[[^\]]*\])?\s*;)");

std::set<std::string> mediaGlobals() {
    std::set<std::string> media;
    for (const std::string& header : replay::mediaHeaders()) {
        std::ifstream in(kSourceDir + "/" + header);
        for (std::string line; std::getline(in, line);) {
            std::smatch found;
            if (std::regex_search(line, found, kExtern)) {
                media.insert(found[1]);
            }
        }
    }
    return media;
}

} // namespace

TEST(StateTable, ReadsOrNamesEveryVariableOfTheGame) {
    const std::set<std::string> media = mediaGlobals();
    ASSERT_FALSE(media.empty()) << "no media header read under " << kSourceDir;
    const std::vector<replay::LibraryVariable> variables =
        replay::libraryVariables(replay::gameLibrary());
    ASSERT_GT(variables.size(), 20u) << "nm listed no variables of " << replay::gameLibrary();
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
    std::set<std::string> seen;
    for (const replay::LibraryVariable& variable : variables) {
        seen.insert(variable.shortName);
        EXPECT_TRUE(listed.count(variable.shortName) == 1 || media.count(variable.shortName) == 1)
            << variable.name << " is game state no row of the state table reads: add it to "
            << "stateTable() in tests/replay/gameDigest.cpp, or to notState() saying why";
    }
    for (const auto& [name, where] : listed) {
        EXPECT_EQ(seen.count(name), 1u)
            << "the state table names " << name << " (" << where << "), which the game no "
            << "longer has";
    }
}
