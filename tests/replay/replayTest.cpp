// The replay: one scripted run through every screen, compared frame by frame with the digests
// kept in tests/replay/digests, so that any change to what the game does or shows is caught.
//
// The state digest is the same on every SDL library; the screen digest is kept per library
// (sdl12-compat rounds alpha blends differently from the classic SDL 1.2). After an intended
// change, renew them all with `make replay-record`, which runs this test with
// NUBELORA_REPLAY_RECORD=1 on the classic library and then on sdl12-compat
// (LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/sdl12-compat), and commit the digests with a word on
// why they changed. Recording on the classic library writes the state digests and its screen
// digests; recording on sdl12-compat writes its screen digests and checks the state digests.
// The screens were recorded from the pictures whose SHA-256 digests/data.sha256 keeps: pictures
// that differ from it are named first, and never recorded over.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainLoop.h"
#include "dataManifest.h"
#include "digestPlatform.h"
#include "gameDigest.h"
#include "play/gameState.h"
#include "play/randomNumbers.h"
#include "replayPlayer.h"
#include "scores/highScoreTable.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::ScratchGameDir;

namespace {

// Each pass's state field by field: the table's row names and their values as text.
using PassFields = std::map<std::string, std::string>;
using StateFieldValue = std::pair<const std::string, std::string>;

// The rows of a pass whose values are not those of the pass before (every row when there is none).
std::vector<StateFieldValue> changedFields(const PassFields* before, const PassFields& now) {
    std::vector<StateFieldValue> changed;
    for (const StateFieldValue& field : now) {
        if (before == nullptr) {
            changed.push_back(field);
            continue;
        }
        auto was = before->find(field.first);
        if (was == before->end() || was->second != field.second) {
            changed.push_back(field);
        }
    }
    return changed;
}

// The table the run starts from: room for two more, and low scores a short game may or may not
// beat; after three entries only the last game's player 1 falls short.
const char* const kStartingTable = "ACE#9000\nBEE#6000\nCAT#3000\nDOT#1500\nEMU#1000\n";
constexpr int kFrameLimit = 20000; // a script that never reaches EXIT fails here
constexpr int kShortestRun = 3000;

// The dice: a 32-bit xorshift from a fixed seed, the same rolls on every platform.
Uint32 diceState = 0;
int diceRolls = 0;
constexpr Uint32 kDiceSeed = 20240613;

int rollDice() {
    diceState ^= diceState << 13;
    diceState ^= diceState >> 17;
    diceState ^= diceState << 5;
    ++diceRolls;
    return static_cast<int>(diceState >> 1); // 0 to 2^31 - 1, as rand() gives
}

// One line of a digest file: the frame, the screen the game was on, the low 32 bits.
struct FrameDigest {
    int frame;
    GameState state;
    Uint32 digest;
};

struct DigestFile {
    std::vector<FrameDigest> frames;
    Uint64 final = 0;
    std::string drawnWith; // a screen file's libraries, as drawingLibraries() named them
};

// The line of a screen file that names the libraries its pixels were drawn with.
const std::string kDrawnWith = "# Drawn with: ";

struct RunDigests {
    DigestFile state;
    DigestFile screen;
    std::vector<PassFields> fields;
};

bool onSdl12Compat() {
    // sdl12-compat reports 1.2.50 and later; the classic library stopped at 1.2.15.
    constexpr Uint8 kFirstCompatPatch = 50;
    return SDL_Linked_Version()->patch >= kFirstCompatPatch;
}

std::string digestPath(const std::string& name) {
    return std::string(NUBELORA_REPLAY_DIGESTS) + "/" + name;
}

std::string screenFileName() {
    return onSdl12Compat() ? "screen-sdl12-compat.txt" : "screen-sdl12.txt";
}

Uint64 chain(Uint64 hash, Uint64 value) {
    replay::Digest digest;
    digest.u64(hash);
    digest.u64(value);
    return digest.value();
}

std::string hex(Uint64 value, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

bool writeDigestFile(const std::string& name, const DigestFile& file, const char* what) {
    std::ofstream out(digestPath(name));
    out << "# " << what
        << ", one line per main-loop pass of the replay: pass, game state, digest.\n"
        << "# Renewed by `make replay-record`; see tests/replay/replayTest.cpp.\n";
    if (!file.drawnWith.empty()) {
        out << kDrawnWith << file.drawnWith << '\n';
    }
    for (const FrameDigest& line : file.frames) {
        out << line.frame << ' ' << line.state << ' ' << hex(line.digest, 8) << '\n';
    }
    out << "final " << hex(file.final, 16) << '\n';
    return static_cast<bool>(out);
}

bool readDigestFile(const std::string& name, DigestFile& file) {
    std::ifstream in(digestPath(name));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (line.compare(0, kDrawnWith.size(), kDrawnWith) == 0) {
            file.drawnWith = line.substr(kDrawnWith.size());
        }
        if (first.empty() || first[0] == '#') {
            continue;
        }
        if (first == "final") {
            fields >> std::hex >> file.final;
            continue;
        }
        FrameDigest frame{};
        frame.frame = std::stoi(first);
        fields >> frame.state >> std::hex >> frame.digest;
        file.frames.push_back(frame);
    }
    return !file.frames.empty();
}

// The readable state: each pass's line names only the rows whose values changed since the pass
// before (all of them on the first), so a line says what the pass did.
constexpr const char* kFieldsFile = "state-fields.txt";

bool writeFieldsFile(const std::vector<PassFields>& passes) {
    std::ofstream out(digestPath(kFieldsFile));
    out << "# The game's state, one line per main-loop pass of the replay: the pass, then each "
           "row\n"
        << "# of the state table whose values changed since the pass before, as name=values.\n"
        << "# Renewed by `make replay-record` with state.txt; see tests/replay/gameDigest.cpp.\n";
    const PassFields* before = nullptr;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        out << i + 1;
        for (const StateFieldValue& field : changedFields(before, passes[i])) {
            out << ' ' << field.first << '=' << field.second;
        }
        out << '\n';
        before = &passes[i];
    }
    return static_cast<bool>(out);
}

bool readFieldsFile(std::vector<PassFields>& passes) {
    std::ifstream in(digestPath(kFieldsFile));
    PassFields current;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string pass, word;
        words >> pass;
        while (words >> word) {
            std::size_t equals = word.find('=');
            current[word.substr(0, equals)] =
                equals == std::string::npos ? "" : word.substr(equals + 1);
        }
        passes.push_back(current);
    }
    return !passes.empty();
}

std::vector<std::string> valuesOf(const std::string& field) {
    std::vector<std::string> values;
    std::istringstream in(field);
    for (std::string value; std::getline(in, value, ',');) {
        values.push_back(value);
    }
    return values;
}

// Where in a row the values differ: "value 1 is 149, now 148" (counted from 0), the first few.
std::string differingValues(const std::string& recorded, const std::string& now) {
    constexpr int kValuesSaid = 4;
    const std::vector<std::string> was = valuesOf(recorded), is = valuesOf(now);
    std::ostringstream said;
    int told = 0;
    for (std::size_t i = 0; i < std::max(was.size(), is.size()) && told < kValuesSaid; ++i) {
        const std::string before = i < was.size() ? was[i] : "nothing";
        const std::string after = i < is.size() ? is[i] : "nothing";
        if (before != after) {
            said << (told++ == 0 ? " (" : "; ") << "value " << i << " was " << before << ", now "
                 << after;
        }
    }
    return told == 0 ? "" : said.str() + ")";
}

// Which rows differ between the recorded pass and this run's, with both values.
std::string fieldDifferences(const RunDigests& expected, const RunDigests& actual, std::size_t i) {
    if (i >= expected.fields.size() || i >= actual.fields.size()) {
        return "\n  (no recorded fields for this pass in " + std::string(kFieldsFile) + ")";
    }
    std::ostringstream said;
    for (const StateFieldValue& field : changedFields(&expected.fields[i], actual.fields[i])) {
        auto recorded = expected.fields[i].find(field.first);
        const bool known = recorded != expected.fields[i].end();
        said << "\n  " << field.first << ": recorded " << (known ? recorded->second : "nothing")
             << ", now " << field.second
             << (known ? differingValues(recorded->second, field.second) : "");
    }
    for (const StateFieldValue& field : expected.fields[i]) {
        if (actual.fields[i].count(field.first) == 0) {
            said << "\n  " << field.first << ": recorded " << field.second << ", now no such field";
        }
    }
    return said.str();
}

const char* stateName(GameState state) {
    static const char* const names[kStateCount] = {
        "STATE_MENU",        "STATE_PLAY", "STATE_PAUSE",    "STATE_GAME_OVER",
        "STATE_HIGH_SCORES", "STATE_QUIT", "STATE_ENTRY_P1", "STATE_ENTRY_P2"};
    return state >= 0 && state < kStateCount ? names[state] : "an unknown state";
}

// A browser's screens against the desktop's: how many passes look the same, and where the first
// one that does not comes, by screen, for the record of what differs there.
void reportScreens(const DigestFile& desktop, const DigestFile& browser) {
    std::size_t same = 0;
    std::vector<int> firstDifference(kStateCount, 0);
    std::vector<int> differing(kStateCount, 0);
    for (std::size_t i = 0; i < std::min(desktop.frames.size(), browser.frames.size()); ++i) {
        const FrameDigest& pass = browser.frames[i];
        if (pass.digest == desktop.frames[i].digest) {
            ++same;
            continue;
        }
        GameState state = pass.state >= 0 && pass.state < kStateCount ? pass.state : STATE_QUIT;
        ++differing[state];
        if (firstDifference[state] == 0) {
            firstDifference[state] = pass.frame;
        }
    }
    std::printf("replay: the screen is the desktop's at %zu of %zu passes\n", same,
                browser.frames.size());
    for (GameState state = 0; state < kStateCount; ++state) {
        if (differing[state] > 0) {
            std::printf("replay:   %s differs at %d passes, first at pass %d\n", stateName(state),
                        differing[state], firstDifference[state]);
        }
    }
}

// The first pass whose state or screen differs, and which digest; then the run's length and the
// final digests. Screens count only where they are held to the desktop's.
void compareRuns(const RunDigests& expected, const RunDigests& actual) {
    const bool screensChecked = replay::screensCheckedAgainstDesktop();
    const std::size_t common = std::min(
        {expected.state.frames.size(), expected.screen.frames.size(), actual.state.frames.size()});
    for (std::size_t i = 0; i < common; ++i) {
        const FrameDigest& wantState = expected.state.frames[i];
        const FrameDigest& gotState = actual.state.frames[i];
        bool stateDiffers = wantState.digest != gotState.digest;
        bool screenDiffers =
            screensChecked && expected.screen.frames[i].digest != actual.screen.frames[i].digest;
        if (stateDiffers || screenDiffers) {
            ADD_FAILURE() << "the replay first differs at pass " << gotState.frame << " ("
                          << stateName(gotState.state) << ", recorded in "
                          << stateName(wantState.state)
                          << "): " << (stateDiffers ? "the state digest" : "")
                          << (stateDiffers && screenDiffers ? " and " : "")
                          << (screenDiffers ? "the screen digest (" + screenFileName() +
                                                  ", recorded with " + expected.screen.drawnWith +
                                                  ", drawn with " + actual.screen.drawnWith + ")"
                                            : "")
                          << " differ" << (stateDiffers && screenDiffers ? "" : "s")
                          << (stateDiffers ? fieldDifferences(expected, actual, i) : "");
            return;
        }
    }
    EXPECT_EQ(actual.state.frames.size(), expected.state.frames.size())
        << "the replay ran a different number of passes";
    EXPECT_EQ(hex(actual.state.final, 16), hex(expected.state.final, 16))
        << "the final state digest differs: the table or the saved high-score file";
    if (screensChecked) {
        EXPECT_EQ(actual.screen.frames.size(), expected.screen.frames.size());
        EXPECT_EQ(hex(actual.screen.final, 16), hex(expected.screen.final, 16));
    } else {
        reportScreens(expected.screen, actual.screen);
    }
}

class Replay : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir.write("high_score.txt", kStartingTable);
        ManualClock::install();
        highScores.clear();
        ASSERT_TRUE(startUp(loop));
        // The mixer's thread runs in wall-clock time; held still, no sound can finish at a pass
        // nobody can foresee. No sound changes what the game does, only what the player hears.
        SDL_PauseAudio(1);
        diceState = kDiceSeed;
        diceRolls = 0;
        setRandomSource(rollDice); // after start-up, which seeds rand() from the time of day
    }
    void TearDown() override {
        if (!shutDownDone) {
            shutDown(loop);
        }
        setRandomSource(nullptr);
        ManualClock::uninstall();
        highScores.clear();
    }

    void notePass(int frame, const replay::StateReading& state, Uint64 screenHash) {
        const Uint64 stateHash = state.digest;
        PassFields fields;
        for (std::size_t i = 0; i < state.values.size(); ++i) {
            fields[replay::stateTable()[i].name] = state.values[i];
        }
        run.fields.push_back(std::move(fields));
        run.state.frames.push_back({frame, gameState, static_cast<Uint32>(stateHash)});
        run.screen.frames.push_back({frame, gameState, static_cast<Uint32>(screenHash)});
        run.state.final = chain(run.state.final, stateHash);
        run.screen.final = chain(run.screen.final, screenHash);
    }

    // Every pass until the script's EXIT; the digests are taken after the flip.
    void play() {
        for (int frame = 1; frame <= kFrameLimit; ++frame) {
            player.beforePass();
            PassResult result = runMainLoopPass(loop);
            ASSERT_NE(result, PassResult::Failed) << "at pass " << frame;
            player.afterPass();
            notePass(frame, replay::readState({loop, diceRolls}), replay::screenDigest());
            if (result == PassResult::Quit) {
                return;
            }
        }
        FAIL() << "the script never reached EXIT";
    }

    // The way out writes the table; what it wrote ends the state digests.
    void quit() {
        shutDown(loop);
        shutDownDone = true;
        for (char c : dir.read("high_score.txt")) {
            run.state.final = chain(run.state.final, static_cast<Uint8>(c));
        }
    }

    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    MainLoopState loop{};
    bool shutDownDone = false;
    replay::ReplayPlayer player;
    RunDigests run;
};

void expectEverythingCovered(const replay::Coverage& seen) {
    for (GameState state : {STATE_MENU, STATE_PLAY, STATE_PAUSE, STATE_GAME_OVER, STATE_ENTRY_P1,
                            STATE_ENTRY_P2, STATE_HIGH_SCORES, STATE_QUIT}) {
        EXPECT_EQ(seen.states.count(state), 1u) << "the replay never reached game state " << state;
    }
    EXPECT_TRUE(seen.fullscreenSeen && seen.windowedAgain) << "F11 there and back";
    EXPECT_TRUE(seen.decorationsFlew && seen.decorationsCleared) << "the d key, on and off";
    EXPECT_GT(seen.onePlayerCoins, 0);
    EXPECT_GT(seen.twoPlayerCoins, 0);
    EXPECT_GT(seen.pushFrames, 0) << "the characters never pushed each other";
    EXPECT_TRUE(seen.secondEntryAlone) << "player 2's entry never came without player 1's";
    EXPECT_EQ(seen.games, 4);
    EXPECT_EQ(seen.pauses, 4);
}

// The screen digests were recorded from the built files this manifest names.
const char* const kDataManifest = "data.sha256";

// A distribution's build encodes the music and ambience with its own lame and oggenc: the screens
// rest on the pictures alone, and the assets' check judges those sounds by ear.
#ifdef NUBELORA_SOUNDS_BY_EAR
constexpr bool kWithEncodedSounds = false;
#else
constexpr bool kWithEncodedSounds = true;
#endif

// Pictures that differ from the manifest, by name, or nothing when they all match: any screen
// that differs after them says nothing about the game. Only screens held to the desktop's care.
std::string picturesDiffer() {
    if (!replay::screensCheckedAgainstDesktop()) {
        return "";
    }
    std::string names;
    for (const std::string& name : replay::dataDifferences(
             NUBELORA_DATA_DIR, digestPath(kDataManifest), kWithEncodedSounds)) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return names.empty() ? ""
                         : "the pictures differ from " + digestPath(kDataManifest) + ": " + names;
}

bool recording() {
    const char* record = std::getenv("NUBELORA_REPLAY_RECORD");
    return record != nullptr && std::string(record) == "1";
}

// The classic library writes the state digests; sdl12-compat only checks them, so that the two
// libraries can never record different games.
void recordDigests(const RunDigests& run) {
    RunDigests recorded;
    if (!onSdl12Compat()) {
        ASSERT_TRUE(writeDigestFile("state.txt", run.state, "The game's state"));
        ASSERT_TRUE(writeFieldsFile(run.fields));
    } else if (readDigestFile("state.txt", recorded.state)) {
        readFieldsFile(recorded.fields);
        recorded.screen = run.screen;
        compareRuns(recorded, run);
    }
    ASSERT_TRUE(writeDigestFile(screenFileName(), run.screen, "The screen's pixels"));
    std::printf("replay: recorded %s%s\n", onSdl12Compat() ? "" : "state.txt and ",
                screenFileName().c_str());
}

// A distribution's build runs on the libraries it has. Their pixels (text, blends) and their
// events (another sdl12-compat sends a mouse motion as the pointer shows, a resize with
// fullscreen) reach the digests: there the digests hold only where the libraries are the ones
// they were recorded with, and elsewhere the run is judged by what it reached (every screen and
// path covered, the name typed in the saved table). The pictures are held to their bytes before.
// The developers' runs hold the digests everywhere, so a library that behaves otherwise is seen.
bool digestsHeldHere(const DigestFile& recorded, const DigestFile& drawn) {
#ifdef NUBELORA_DIGESTS_BY_LIBRARIES
    if (recorded.drawnWith != drawn.drawnWith) {
        std::printf("replay: the digests are not compared: recorded with %s, run here on %s\n",
                    recorded.drawnWith.c_str(), drawn.drawnWith.c_str());
        return false;
    }
#else
    (void)recorded;
    (void)drawn;
#endif
    return true;
}

void checkDigests(const RunDigests& run) {
    RunDigests recorded;
    for (const auto& [name, file] :
         {std::pair<std::string, DigestFile*>{"state.txt", &recorded.state},
          std::pair<std::string, DigestFile*>{screenFileName(), &recorded.screen}}) {
        ASSERT_TRUE(readDigestFile(name, *file))
            << "no digests in " << digestPath(name) << ": record them with `make replay-record`";
    }
    readFieldsFile(recorded.fields); // only to say which fields differ, where a pass does
    if (digestsHeldHere(recorded.screen, run.screen)) {
        compareRuns(recorded, run);
    }
}

TEST_F(Replay, EveryPassOfAScriptedRunMatchesItsRecordedDigests) {
    const std::string pictures = picturesDiffer();
    if (!pictures.empty() && recording()) {
        FAIL() << pictures << "\nNo screens are recorded from them. If they are meant to change, "
               << "renew the manifest on purpose first: `make assets-manifest`.";
    }
    if (!pictures.empty()) {
        ADD_FAILURE() << pictures << "\n(renew it with `make assets-manifest` if that is intended)";
    }
    auto began = std::chrono::steady_clock::now();
    play();
    ASSERT_FALSE(HasFatalFailure());
    quit();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("replay: %zu passes in %.2f s on %s; state %s, screen %s\n",
                run.state.frames.size(), seconds, onSdl12Compat() ? "sdl12-compat" : "SDL 1.2",
                hex(run.state.final, 16).c_str(), hex(run.screen.final, 16).c_str());
    expectEverythingCovered(player.coverage());
    EXPECT_GE(run.state.frames.size(), static_cast<std::size_t>(kShortestRun));
    EXPECT_NE(dir.read("high_score.txt").find("\nNUBY#"), std::string::npos)
        << "the name typed with a Backspace reached the file:\n"
        << dir.read("high_score.txt");
    run.screen.drawnWith = replay::drawingLibraries();
    if (recording()) {
        recordDigests(run);
    } else {
        checkDigests(run);
    }
}

} // namespace
