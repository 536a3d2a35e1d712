// The high-score table's ranking and its file, including damaged and foreign files.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::ScratchGameDir;

namespace {

using testing_support::Rows;
using testing_support::rowsOf;
using testing_support::tableOf;

Rows read(const std::string& text) {
    std::istringstream in(text);
    HighScoreTable table;
    readHighScores(in, table);
    return rowsOf(table);
}

const Rows kFullTable = {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400},
                         {"E", 300}, {"F", 200}, {"G", 100}};

} // namespace

TEST(HighScoreTable, InsertsBelowGreaterAndAboveEqualScores) {
    struct Case {
        const char* what;
        Rows before;
        std::string name;
        Sint32 score;
        Rows after;
    };
    const Case cases[] = {
        {"empty name",
         {{"ACE", 300}, {"BOB", 200}},
         "",
         250,
         {{"ACE", 300}, {"PLAYER", 250}, {"BOB", 200}}},
        {"newest equal ranks higher",
         {{"ACE", 300}, {"BOB", 200}},
         "ZED",
         200,
         {{"ACE", 300}, {"ZED", 200}, {"BOB", 200}}},
        {"into an empty table", {}, "SOLO", -5, {{"SOLO", -5}}},
        {"below a full table drops out", kFullTable, "LOW", 50, kFullTable},
    };
    for (const Case& c : cases) {
        HighScoreTable table = tableOf(c.before);
        insertHighScore(table, c.name, c.score);
        EXPECT_EQ(rowsOf(table), c.after) << c.what;
    }
}

TEST(HighScoreTable, EqualToTheLastOfAFullTablePushesItOut) {
    HighScoreTable table = tableOf(kFullTable);
    insertHighScore(table, "NEW", 100);
    ASSERT_EQ(table.size(), kTableLimit);
    EXPECT_EQ(table.back().name, "NEW");
}

TEST(HighScoreTable, ALongTableIsTrimmedToSevenByTheNextInsertion) {
    Rows nine = kFullTable;
    nine.emplace_back("H", 90);
    nine.emplace_back("I", 80);
    HighScoreTable table = tableOf(nine);
    insertHighScore(table, "J", 1000);
    EXPECT_EQ(table.size(), kTableLimit);
    EXPECT_EQ(table.front().name, "J");
}

TEST(HighScoreTable, AScoreBeatsTheTableWhenItWouldStayInIt) {
    const HighScoreTable full = tableOf(kFullTable);
    const HighScoreTable short_ = tableOf({{"A", 500}});
    EXPECT_TRUE(beatsTable(HighScoreTable{}, -100)) << "an empty table takes anything";
    EXPECT_TRUE(beatsTable(short_, 1)) << "a table with room takes a low score";
    EXPECT_TRUE(beatsTable(full, 100)) << "equal to the last goes in above it";
    EXPECT_FALSE(beatsTable(full, 99));
    for (Sint32 score : {99, 100, 101, 5000}) {
        HighScoreTable table = full;
        insertHighScore(table, "X", score);
        bool stayed = table.back().name == "X" || table.front().name == "X";
        for (const HighScoreEntry& entry : table) {
            stayed = stayed || entry.name == "X";
        }
        EXPECT_EQ(beatsTable(full, score), stayed) << score;
    }
}

TEST(HighScoreFile, ReadsGoodFiles) {
    struct Case {
        const char* what;
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"two lines", "ACE#300\nBOB#200\n", {{"ACE", 300}, {"BOB", 200}}},
        {"no final line feed", "ACE#300\nBOB#200", {{"ACE", 300}, {"BOB", 200}}},
        {"CR LF line ends", "ACE#300\r\nBOB#200\r\n", {{"ACE", 300}, {"BOB", 200}}},
        {"spaces in names", "  two  words #5\n", {{"  two  words ", 5}}},
        {"negative and extreme scores",
         "lo#-2147483648\nhi#2147483647\n",
         {{"lo", INT32_MIN}, {"hi", INT32_MAX}}},
        {"empty file", "", {}},
        {"nine lines stay nine",
         "a#9\nb#8\nc#7\nd#6\ne#5\nf#4\ng#3\nh#2\ni#1\n",
         {{"a", 9},
          {"b", 8},
          {"c", 7},
          {"d", 6},
          {"e", 5},
          {"f", 4},
          {"g", 3},
          {"h", 2},
          {"i", 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.text), c.rows) << c.what;
    }
}

TEST(HighScoreFile, AMalformedLineEndsTheReadingAndKeepsWhatCameBefore) {
    const Rows kept = {{"ACE", 300}};
    const char* badLines[] = {
        "#200",           // empty name
        "BOB 200",        // no separator
        "BOB#",           // no score
        "BOB#lots",       // not a number
        "BOB#12x",        // junk after the digits
        "BOB#2147483648", // past 32 bits
        "BOB#-2147483649",
        "BOB#99999999999999999999999",
        "", // blank line
    };
    for (const char* bad : badLines) {
        EXPECT_EQ(read("ACE#300\n" + std::string(bad) + "\nCAT#100\n"), kept) << bad;
    }
}

TEST(HighScoreFile, WhatIsWrittenReadsBackAsTheSameTable) {
    const HighScoreTable table = tableOf({{" spaced name ", 532}, {"PLAYER", 81}, {"neg", -3}});
    std::ostringstream out;
    writeHighScores(out, table);
    EXPECT_EQ(out.str(), " spaced name #532\nPLAYER#81\nneg#-3\n");
    EXPECT_EQ(read(out.str()), rowsOf(table));
}

class HighScoreFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override { highScores.clear(); }
    void TearDown() override { highScores.clear(); }
    ScratchGameDir dir;
};

TEST_F(HighScoreFileOnDisk, AMissingFileGivesAnEmptyTableAndTheFirstSaveCreatesIt) {
    dir.remove("high_score.txt");
    loadHighScores(dir.data("high_score.txt").c_str());
    EXPECT_TRUE(highScores.empty());
    insertHighScore("ONE", 42);
    ASSERT_TRUE(saveHighScores(dir.data("high_score.txt").c_str()));
    EXPECT_EQ(dir.read("high_score.txt"), "ONE#42\n");
}

TEST_F(HighScoreFileOnDisk, SavingReplacesTheFileAndLeavesNothingBeside) {
    dir.write("high_score.txt", "OLD#1\n");
    loadHighScores(dir.data("high_score.txt").c_str());
    insertHighScore("NEW", 9);
    ASSERT_TRUE(saveHighScores(dir.data("high_score.txt").c_str()));
    EXPECT_EQ(dir.read("high_score.txt"), "NEW#9\nOLD#1\n");
    struct stat info;
    EXPECT_NE(stat(dir.data("high_score.txt.new").c_str(), &info), 0);
}

TEST_F(HighScoreFileOnDisk, AFailedSaveLeavesTheOldFileAsItWas) {
    // A path through a regular file cannot be written, even by root (ENOTDIR).
    dir.write("blocker", "not a directory");
    insertHighScore("LOST", 5);
    EXPECT_FALSE(saveHighScores(dir.data("blocker/high_score.txt").c_str()));
    EXPECT_EQ(dir.read("blocker"), "not a directory");
}

TEST_F(HighScoreFileOnDisk, AFailedRenameKeepsTheOldFile) {
    // The target is a directory: the new file is written but cannot replace it.
    mkdir(dir.data("high_score.txt").c_str(), 0755);
    insertHighScore("LOST", 5);
    EXPECT_FALSE(saveHighScores(dir.data("high_score.txt").c_str()));
    struct stat info;
    EXPECT_NE(stat(dir.data("high_score.txt.new").c_str(), &info), 0) << "no stray file left";
}
