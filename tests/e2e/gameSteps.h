// What the end-to-end tests do again and again: reach a screen, start a game, fly, read a score,
// follow the hearts, type a name, and read the table the game saved.
#pragma once

#include <SDL.h>
#include <string>
#include <utility>
#include <vector>

#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

namespace e2e {

// Waits generous enough for a sanitized build on a busy machine.
constexpr int kScreenTimeoutMs = 20000;
constexpr int kFlightTimeoutMs = 15000;
constexpr int kOnePlayerGameTimeoutMs = 150000;
constexpr int kTwoPlayerGameTimeoutMs = 240000;
constexpr int kExitTimeoutMs = 15000;
// Score points the test's clock and the game's may disagree by.
constexpr int kScoreSlack = 30;
constexpr int kStartHearts = 3;

// The high-score table as name and score rows, best first.
using Table = std::vector<std::pair<std::string, int>>;
void writeTable(const testing_support::ScratchGameDir& dir, const Table& table);
Table readTable(const testing_support::ScratchGameDir& dir);

// Waits for the START/EXIT menu; keeps the capture as keepAs unless that is empty.
bool reachMenu(testing_support::XGame& game, const GameLook& look, const std::string& keepAs);
// From the START/EXIT menu: START, then the 1P or 2P button of area, pointed at first so that
// its highlight shows (kept as keepAs), then clicked.
bool chooseMode(testing_support::XGame& game, const GameLook& look, const SDL_Rect& area,
                const std::string& keepAs);

// Whether the character of player (1 or 2) stands at (x, y) in its level pose, opaque or
// see-through as while immune. The game draws that pose at rest and against any edge.
bool characterAt(const GameLook& look, SDL_Surface* shot, int player, int x, int y);
// Where the characters stand when they start and when held keys press them into a corner.
struct Place {
    int x;
    int y;
};
constexpr Place kSoloStart = {0, 217};
constexpr Place kRespawn = {0, 217}; // where a character hit comes back
constexpr Place kPlayer1Start = {0, 160};
constexpr Place kPlayer2Start = {0, 320};
constexpr Place kTopLeft = {0, 0};
constexpr Place kTopRight = {588, 0};
constexpr Place kBottomLeft = {0, 435};
constexpr Place kBottomRight = {588, 435};

// A score read off the play screen, with the test's clock before and after its capture.
struct ShownScore {
    int value = -1;
    long long takenBeforeMs = 0;
    long long takenAfterMs = 0;
};
// Frames the game has drawn between two shots of its scrolling sky a few seconds apart: the sky
// moves by the same step every frame, however fast or slow the machine.
int framesBetween(const GameLook& look, int earlierPhase, int laterPhase);

// Captures play until the score at placement can be read (a passing obstacle may hide it).
ShownScore readPlayScore(testing_support::XGame& game, const GameLook& look, long long startedMs,
                         const Placement& placement);

// The hearts of one player as a game's captures show them, in order; hidden ones are skipped.
class HeartLog {
  public:
    // Notes the hearts of a shot of play whose sky stands at phase (from skyPhase); returns the
    // count, or kHeartsUnknown if the shot shows no sky or a heart is hidden.
    int note(const GameLook& look, SDL_Surface* shot, int phase, int firstX, int step);
    bool neverRose() const;
    bool sawFewerThan(int hearts) const;
    std::string describe() const;
    bool disordered = false;

  private:
    std::vector<int> counts_;
};

// Keeps one character flying up and down across the window, with a key held sideways if asked,
// by holding each vertical key for half a period; steer is called often and changes the keys
// held when a half period is over.
class Pilot {
  public:
    Pilot(testing_support::XGame& game, std::string up, std::string down, std::string sideways = "",
          int periodMs = 2400);
    ~Pilot();
    void steer();
    void letGo();

  private:
    void hold(const std::string& key);
    testing_support::XGame& game_;
    std::string up_, down_, sideways_;
    int periodMs_;
    long long startMs_;
    std::string held_;
    bool sidewaysHeld_ = false;
};

// Waits for a frame of play in which nothing flies over either row of hearts: an obstacle coming
// in at the top right hides player 2's row for a few frames. Null if no such frame comes.
Picture waitForPlayWithHeartsInSight(testing_support::XGame& game, const GameLook& look);
// A name screen takes no keys in its first half second: waits that out, with a little to spare.
void waitOutNameEntryGuard(testing_support::XGame& game);

// Types name on the name-entry screen that screen recognises, waits until it shows centred
// below the prompt and keeps that capture as keepAs unless that is empty; returns it, or null.
Picture enterName(testing_support::XGame& game, const GameLook& look, const std::string& name,
                  bool (*screen)(const GameLook&, SDL_Surface*), const std::string& keepAs);
// Checks the high-score screen row by row against the table.
void expectTableShown(const GameLook& look, SDL_Surface* shot, const Table& table);

// What nubelora-verify said of the recording the game kept of its last game: its one line, and
// the scores it read there (empty if it refused the recording).
struct Verdict {
    std::string line;
    std::vector<int> scores;
};
// Keeps the last game's recording as keepAs (.nblr) in the build's recorded-games folder, and has
// nubelora-verify play it.
Verdict verifyLastGame(const testing_support::ScratchGameDir& dir, const std::string& keepAs);

} // namespace e2e
