// The high-score table's ranking and its file, including damaged and foreign files.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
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

// Parses text into a fresh table and hands back just the rows. The reading's verdict is dropped,
// so damaged text shows here only as missing rows; tests that care about the verdict call
// readHighScores themselves.
Rows read(const std::string& text) {
    HighScoreTable table;
    readHighScores(text, table);
    return rowsOf(table);
}

// Exactly as many rows as the table limit, highest first. The last score, 100, is the boundary the
// tests below probe: 99 must stay out, 100 must get in. Adding or removing a row, or changing G,
// breaks those numbers.
const Rows kFullTable = {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400},
                         {"E", 300}, {"F", 200}, {"G", 100}};

} // namespace

// A new entry goes below every greater score and above the equal ones, so ZED with 200 lands
// before BOB with 200. An empty name is stored as PLAYER, and a negative score is accepted like
// any other.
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

// NEW ties with G at 100 and takes the place above it, the seventh. G becomes eighth and is cut
// off, so the size stays at the limit.
TEST(HighScoreTable, EqualToTheLastOfAFullTablePushesItOut) {
    HighScoreTable table = tableOf(kFullTable);
    insertHighScore(table, "NEW", 100);
    // Fatal on failure, because back() below needs a table that is not empty.
    ASSERT_EQ(table.size(), kTableLimit);
    EXPECT_EQ(table.back().name, "NEW");
}

// Nine rows and J make ten, so one insertion has to drop three (G, H and I), not just the last
// one.
TEST(HighScoreTable, ALongTableIsTrimmedToSevenByTheNextInsertion) {
    Rows nine = kFullTable;
    nine.emplace_back("H", 90);
    nine.emplace_back("I", 80);
    HighScoreTable table = tableOf(nine);
    insertHighScore(table, "J", 1000);
    EXPECT_EQ(table.size(), kTableLimit);
    EXPECT_EQ(table.front().name, "J");
}

// beatsTable must foretell what insertHighScore does, so the loop at the end compares the two on
// the full table rather than trusting fixed answers alone.
TEST(HighScoreTable, AScoreBeatsTheTableWhenItWouldStayInIt) {
    const HighScoreTable full = tableOf(kFullTable);
    const HighScoreTable short_ = tableOf({{"A", 500}});
    EXPECT_TRUE(beatsTable(HighScoreTable{}, -100)) << "an empty table takes anything";
    EXPECT_TRUE(beatsTable(short_, 1)) << "a table with room takes a low score";
    EXPECT_TRUE(beatsTable(full, 100)) << "equal to the last goes in above it";
    EXPECT_FALSE(beatsTable(full, 99));
    // One below the last score, equal to it, one above it, and far above the first.
    for (Sint32 score : {99, 100, 101, 5000}) {
        // A fresh copy for each score; otherwise an X kept from an earlier round would count as
        // having stayed.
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
    // The longest name leaves two bytes for "#1", which makes the line exactly kMaxTableLineBytes
    // long without its line feed. Nine lines stay nine because reading does not trim; the next
    // insertion does. Blank lines are accepted here only because nothing follows them.
    const Case cases[] = {
        {"two lines", "ACE#300\nBOB#200\n", {{"ACE", 300}, {"BOB", 200}}},
        {"no final line feed", "ACE#300\nBOB#200", {{"ACE", 300}, {"BOB", 200}}},
        {"CR LF line ends", "ACE#300\r\nBOB#200\r\n", {{"ACE", 300}, {"BOB", 200}}},
        {"blanks and tabs after the score",
         "ACE#300 \nBOB#200\t\r\nCAT# 100 \t\n",
         {{"ACE", 300}, {"BOB", 200}, {"CAT", 100}}},
        {"a plus sign", "ACE#+300\nBOB#-0\n", {{"ACE", 300}, {"BOB", 0}}},
        {"blank lines at the very end", "ACE#300\n\n \r\n", {{"ACE", 300}}},
        {"a name as long as a line may be",
         std::string(kMaxTableLineBytes - 2, 'n') + "#1\n",
         {{std::string(kMaxTableLineBytes - 2, 'n'), 1}}},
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
        std::istringstream in(c.text);
        HighScoreTable table;
        EXPECT_TRUE(readHighScores(in, table).whole) << c.what;
        EXPECT_EQ(rowsOf(table), c.rows) << c.what;
    }
}

// Reading stops at the first malformed line: the rows before it are kept, and the good CAT line
// after it is not taken up. A blank line counts as malformed here because CAT follows it.
TEST(HighScoreFile, AMalformedLineEndsTheReadingAndSaysWhere) {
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
        "BOB#+-5",
        "BOB#1 2",
        "", // blank line
        " \t",
    };
    // One byte over the limit: kMaxTableLineBytes - 1 letters and the two bytes of "#1".
    const std::string tooLong = std::string(kMaxTableLineBytes - 1, 'n') + "#1";
    std::vector<std::string> lines(std::begin(badLines), std::end(badLines));
    lines.push_back(tooLong);
    for (const std::string& bad : lines) {
        HighScoreTable table;
        // The bad line always comes second, hence the stop line of 2, counted from 1.
        HighScoreReading reading = readHighScores("ACE#300\n" + bad + "\nCAT#100\n", table);
        EXPECT_EQ(rowsOf(table), kept) << bad;
        EXPECT_FALSE(reading.whole) << bad;
        EXPECT_EQ(reading.stopLine, 2u) << bad;
        EXPECT_NE(reading.why, "") << bad;
    }
}

// The false argument tells the reader that the text is not the end of the file. An unfinished last
// line cannot be believed then: "BOB#2" might be the start of "BOB#200", so BOB is left out.
TEST(HighScoreFile, AFileThatGoesOnPastTheReadingIsNotReadWhole) {
    HighScoreTable table;
    HighScoreReading cutMidLine = readHighScores("ACE#300\nBOB#2", table, false);
    EXPECT_EQ(rowsOf(table), (Rows{{"ACE", 300}}));
    EXPECT_FALSE(cutMidLine.whole);
    EXPECT_EQ(cutMidLine.stopLine, 2u);
    // Emptied so that the rows checked below can come only from the second reading.
    table.clear();
    EXPECT_FALSE(readHighScores("ACE#300\n", table, false).whole) << "cut at a line end";
    EXPECT_EQ(rowsOf(table), (Rows{{"ACE", 300}}));
}

// The exact text is pinned as well as the round trip, since a writer and a reader that changed
// together would still agree with each other. The blanks around a name belong to it and must
// survive.
TEST(HighScoreFile, WhatIsWrittenReadsBackAsTheSameTable) {
    const HighScoreTable table = tableOf({{" spaced name ", 532}, {"PLAYER", 81}, {"neg", -3}});
    std::ostringstream out;
    writeHighScores(out, table);
    EXPECT_EQ(out.str(), " spaced name #532\nPLAYER#81\nneg#-3\n");
    EXPECT_EQ(read(out.str()), rowsOf(table));
}

// The table, the unsaved entries and the file's state are globals shared by the whole test
// program. They are reset before and after each test, so no entry leaks in either direction.
class HighScoreFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override { forgetTable(); }
    void TearDown() override { forgetTable(); }
    static void forgetTable() {
        highScores.clear();
        unsavedScores.clear();
        highScoreFileState = HighScoreFileState{};
    }
    ScratchGameDir dir;
};

TEST_F(HighScoreFileOnDisk, AMissingFileGivesAnEmptyTableAndTheFirstSaveCreatesIt) {
    dir.remove("high_score.txt");
    loadHighScores(dir.data("high_score.txt").c_str());
    EXPECT_TRUE(highScores.empty());
    // Without a table argument the entry goes into the global highScores, which saveHighScores
    // then writes.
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
    EXPECT_EQ(dir.tableFiles(), std::set<std::string>{"high_score.txt"});
}

// A save must take in what the file holds now, not just what was loaded. MINE is added to the
// newer file, and THEIRS, never loaded by this game, survives.
TEST_F(HighScoreFileOnDisk, ASaveKeepsWhatAnotherGameSavedMeanwhile) {
    dir.write("high_score.txt", "OLD#100\n");
    loadHighScores(dir.data("high_score.txt").c_str());
    insertHighScore("MINE", 50);
    dir.write("high_score.txt", "THEIRS#300\nOLD#100\n"); // another game's save
    ASSERT_TRUE(saveHighScores(dir.data("high_score.txt").c_str()));
    const Rows merged = {{"THEIRS", 300}, {"OLD", 100}, {"MINE", 50}};
    EXPECT_EQ(rowsOf(highScores), merged) << "the screen shows both games' entries";
    EXPECT_EQ(dir.read("high_score.txt"), "THEIRS#300\nOLD#100\nMINE#50\n");
    // LATER is put in front by hand and nothing new is inserted. Were MINE still counted as
    // unsaved, this second save would write it twice.
    dir.write("high_score.txt", "LATER#900\n" + dir.read("high_score.txt"));
    ASSERT_TRUE(saveHighScores(dir.data("high_score.txt").c_str()));
    EXPECT_EQ(dir.read("high_score.txt"), "LATER#900\nTHEIRS#300\nOLD#100\nMINE#50\n")
        << "an entry already saved is not added twice";
}

TEST_F(HighScoreFileOnDisk, AReadOnlyTableStaysAsItIsAndIsSaidOnce) {
    dir.write("high_score.txt", "ACE#300\n");
    // Replacing a file by renaming another over it needs write permission on the directory, not on
    // the file, so a writable directory does not by itself protect this table.
    chmod(dir.data("high_score.txt").c_str(), 0444);
    loadHighScores(dir.data("high_score.txt").c_str());
    insertHighScore("NEW", 500);
    // The capture spans both saves, so the single line feed counted below proves that the second
    // one fails silently.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveHighScores(dir.data("high_score.txt").c_str()));
    EXPECT_FALSE(saveHighScores(dir.data("high_score.txt").c_str()));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("read-only"), std::string::npos) << said;
    EXPECT_EQ(dir.read("high_score.txt"), "ACE#300\n");
    struct stat info;
    ASSERT_EQ(stat(dir.data("high_score.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // The refused entry stays in memory, ranked above ACE, although the file never received it.
    EXPECT_EQ(rowsOf(highScores), (Rows{{"NEW", 500}, {"ACE", 300}})) << "play goes on";
}

TEST_F(HighScoreFileOnDisk, AFailedSaveLeavesTheOldFileAsItWas) {
    // A path through a regular file cannot be written, even by root (ENOTDIR).
    dir.write("blocker", "not a directory");
    insertHighScore("LOST", 5);
    EXPECT_FALSE(saveHighScores(dir.data("blocker/high_score.txt").c_str()));
    EXPECT_EQ(dir.read("blocker"), "not a directory");
}
