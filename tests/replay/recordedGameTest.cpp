// Recorded games played back: the scripted run's games, recorded as the game plays them on its
// own dice, must play back pass by pass to the same play; and games recorded by the real game in
// an X window (tests/e2e) must play back to the digests kept beside them, on every library and in
// a browser. With NUBELORA_REPLAY_RECORD=1 the kept games' digests are written anew.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainLoop.h"
#include "gameDigest.h"
#include "play/newGame.h"
#include "play/playback.h"
#include "play/randomNumbers.h"
#include "play/recorder.h"
#include "play/runTimer.h"
#include "replayPlayer.h"
#include "scores/highScoreTable.h"
#include "screens/pads.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::ScratchGameDir;

namespace {

constexpr int kFrameLimit = 20000;
constexpr std::uint32_t kStoppedAtPass = 200;
constexpr Uint32 kStoppedMs = 5000;
const char* const kStartingTable = "ACE#9000\nBEE#6000\nCAT#3000\nDOT#1500\nEMU#1000\n";

// The seeds the scripted run's games are dealt, one after another.
std::uint32_t seedCount = 0;
std::uint32_t nextSeed() {
    return 0x5EED0000u + ++seedCount;
}

// A pad stands in for each game (the way back to the menu looks for pads again, and finds none
// on the dummy driver) and pushes its hat up for a while: it flies player 1 in a one-player game,
// player 2 in a two-player one.
constexpr PadLayout kHatPad = {0, 1, 9, -1};
constexpr std::uint32_t kPadUpAt = 100, kPadLetGoAt = 130;
void pushHat(Uint8 value) {
    SDL_Event event = {};
    event.type = SDL_JOYHATMOTION;
    event.jhat.which = 0;
    event.jhat.hat = 0;
    event.jhat.value = value;
    SDL_PushEvent(&event);
}
void flyAPad() {
    if (!recorder.recording) {
        return;
    }
    if (padCount == 0) {
        addPad(0, kHatPad);
    }
    if (recorder.writer.passes() == kPadUpAt) {
        pushHat(SDL_HAT_UP);
    } else if (recorder.writer.passes() == kPadLetGoAt) {
        pushHat(SDL_HAT_CENTERED);
    }
}

// One game as the game played it: its recording, and the play's digest after each of its passes.
struct PlayedGame {
    std::vector<std::uint8_t> bytes;
    std::vector<Uint64> digests;
    std::vector<std::string> values; // each pass's rows, readable
    int players;
    Sint32 scores[2];
};

class RecordedGame : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir.write("high_score.txt", kStartingTable);
        ManualClock::install();
        highScores.clear();
        seedCount = 0;
        setSeedSource(nextSeed);
        ASSERT_TRUE(startUp(loop));
        SDL_PauseAudio(1); // no sound finishes at a pass nobody can foresee
    }
    void TearDown() override {
        shutDown(loop);
        setSeedSource(nullptr);
        ManualClock::uninstall();
        highScores.clear();
    }

    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    MainLoopState loop{};
};

// Each pass's play digest and scores, as a playback of the recording gives them.
struct PlayedBack {
    PlaybackResult result;
    std::vector<Uint64> digests;
    std::vector<std::string> values;
};

PlayedBack playBack(const std::vector<std::uint8_t>& bytes) {
    PlayedBack back;
    ReadResult read = readRecording(bytes.data(), bytes.size());
    if (!read.ok()) {
        back.result.message = read.message;
        return back;
    }
    Playback playback;
    if (beginPlayback(playback, read.recording)) {
        while (playBackPass(playback)) {
            replay::PlayReading reading = replay::readPlayState();
            back.digests.push_back(reading.digest);
            back.values.push_back(reading.values);
        }
    }
    back.result = playback.result;
    return back;
}

// The first pass whose play differs, or -1.
int firstDifference(const std::vector<Uint64>& want, const std::vector<Uint64>& got) {
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
        if (want[i] != got[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    return want.size() == got.size() ? -1 : static_cast<int>(std::min(want.size(), got.size())) + 1;
}

// The scripted run of the replay (every screen, pauses, F11, pushes, a game left by the pause's
// back button, and here a stop of five seconds and a pad's flight in each game), its games
// recorded on the game's own dice. Each game that ended is kept with the
// play's digest after each of its passes.
TEST_F(RecordedGame, EveryGameOfTheScriptedRunPlaysBackPassByPassAsItWasPlayed) {
    replay::ReplayPlayer player;
    std::vector<PlayedGame> games;
    std::vector<Uint64> live;
    std::vector<std::string> liveValues;
    int left = 0; // games left before their end: never kept
    for (int frame = 1; frame <= kFrameLimit; ++frame) {
        player.beforePass();
        // Once a game, a process stopped for a while (Ctrl-Z): time the game did not run.
        if (recorder.recording && recorder.writer.passes() == kStoppedAtPass) {
            ManualClock::advance(kStoppedMs);
        }
        flyAPad();
        const bool wasRecording = recorder.recording;
        const int ended = lastGameCount();
        PassResult result = runMainLoopPass(loop);
        ASSERT_NE(result, PassResult::Failed) << "at pass " << frame;
        player.afterPass();
        if (wasRecording) {
            replay::PlayReading reading = replay::readPlayState();
            live.push_back(reading.digest);
            liveValues.push_back(reading.values);
        }
        if (lastGameCount() != ended) {
            games.push_back(PlayedGame{
                lastRecording(), live, liveValues, playerCount(), {timer1.score, timer2.score}});
            live.clear();
            liveValues.clear();
        } else if (wasRecording && !recorder.recording) {
            ++left;
            live.clear();
            liveValues.clear();
        }
        if (result == PassResult::Quit) {
            break;
        }
    }
    ASSERT_EQ(games.size(), 3u) << "the script plays three games to their ends";
    EXPECT_EQ(left, 1) << "and leaves one through the pause's back button";
    EXPECT_EQ(games[0].players, 1);
    EXPECT_EQ(games[2].players, 2);
    for (std::size_t g = 0; g < games.size(); ++g) {
        const PlayedGame& game = games[g];
        SCOPED_TRACE("game " + std::to_string(g + 1));
        // A few kB a minute: a pass is 33 ms, so a minute is about 1800 passes.
        double minutes = game.digests.size() / 1800.0;
        EXPECT_LT(game.bytes.size(), 64 + 4000 * std::max(minutes, 1.0)) << game.bytes.size();
        PlayedBack back = playBack(game.bytes);
        ASSERT_TRUE(back.result.ok) << back.result.message;
        int differs = firstDifference(game.digests, back.digests);
        EXPECT_EQ(differs, -1) << "the playback's play first differs at that pass, of "
                               << game.digests.size() << "\n  played:      "
                               << (differs > 0 ? game.values[differs - 1] : "")
                               << "\n  played back: "
                               << (differs > 0 && differs <= static_cast<int>(back.values.size())
                                       ? back.values[differs - 1]
                                       : "");
        EXPECT_EQ(back.result.players, game.players);
        for (int i = 0; i < game.players; ++i) {
            EXPECT_EQ(back.result.scores[i], game.scores[i]) << "player " << i + 1;
        }
        EXPECT_EQ(back.result.passes, game.digests.size());
    }
}

// The games the end-to-end tests recorded from the real game, kept with their digests.
const char* const kKeptGames[] = {"one-player", "two-player"};

std::string keptPath(const std::string& name, const char* extension) {
    return std::string(NUBELORA_REPLAY_RECORDINGS) + "/" + name + extension;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// A kept game's digests: "score S [S]", "passes N", then one digest a pass.
struct KeptDigests {
    std::vector<Sint32> scores;
    std::vector<Uint64> digests;
};

KeptDigests readKept(const std::string& path) {
    KeptDigests kept;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "scores") {
            for (Sint32 score; words >> score;) {
                kept.scores.push_back(score);
            }
        } else if (!first.empty() && first[0] != '#') {
            kept.digests.push_back(std::stoull(first, nullptr, 16));
        }
    }
    return kept;
}

bool writeKept(const std::string& path, const PlayedBack& back) {
    std::ofstream out(path);
    out << "# The play's digest after each pass of the recorded game beside this file, as the "
           "game's\n# playback gives it. Renewed by `make replay-record`; see "
           "tests/replay/recordedGameTest.cpp.\nscores";
    for (int i = 0; i < back.result.players; ++i) {
        out << ' ' << back.result.scores[i];
    }
    out << '\n';
    for (Uint64 digest : back.digests) {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
        out << text << '\n';
    }
    return static_cast<bool>(out);
}

// As with the replay's state digests, the classic library writes them and sdl12-compat, recording
// after it, only checks them: the two can never record different games.
bool recordingDigests() {
    constexpr Uint8 kFirstCompatPatch = 50; // sdl12-compat reports 1.2.50 and later
    const char* record = std::getenv("NUBELORA_REPLAY_RECORD");
    return record != nullptr && std::string(record) == "1" &&
           SDL_Linked_Version()->patch < kFirstCompatPatch;
}

TEST_F(RecordedGame, GamesRecordedByTheRealGamePlayBackToTheirKeptDigests) {
    for (const char* name : kKeptGames) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = readBytes(keptPath(name, ".nblr"));
        ASSERT_FALSE(bytes.empty()) << "no recording at " << keptPath(name, ".nblr");
        PlayedBack back = playBack(bytes);
        ASSERT_TRUE(back.result.ok) << back.result.message;
        if (recordingDigests()) {
            ASSERT_TRUE(writeKept(keptPath(name, ".digests"), back));
            continue;
        }
        KeptDigests kept = readKept(keptPath(name, ".digests"));
        ASSERT_FALSE(kept.digests.empty()) << "no digests: record them with make replay-record";
        EXPECT_EQ(firstDifference(kept.digests, back.digests), -1)
            << "the playback first differs from the kept digests at that pass";
        ASSERT_EQ(kept.scores.size(), static_cast<std::size_t>(back.result.players));
        for (int i = 0; i < back.result.players; ++i) {
            EXPECT_EQ(back.result.scores[i], kept.scores[i]) << "player " << i + 1;
        }
    }
}

} // namespace
