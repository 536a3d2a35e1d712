// What the end-to-end tests do again and again, as a player at the real window would do it.
#include "gameSteps.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "play/recorder.h"
#include "screens/nameEntryKeys.h"

namespace e2e {

using testing_support::ScratchGameDir;
using testing_support::XGame;

static constexpr const char* kTableFile = "high_score.txt";
static constexpr SDL_Rect kLevelPose = {5, 10, 60, 60}; // on both characters' sheets
static constexpr Uint8 kImmuneAlpha = 100;
static constexpr int kHeartRows = 30;
static constexpr double kCharacterShare = 0.8;
static constexpr double kHighlightShare = 0.9;
static constexpr int kNameY = 320;
// enterName presses BackSpace this many times to empty the field.
static constexpr int kLongestName = 11;
static constexpr int kHeadingsY = 80;
static constexpr int kFirstRowY = 120;
static constexpr int kRowHeight = 40;
static constexpr int kNameX = 70;
static constexpr int kScoreRight = 570;
static constexpr int kRetryMs = 100;
// A coin caught comes back at random, seldom sooner than this; a few more are allowed for.
static constexpr int kCoinEveryMs = 2000;
static constexpr int kExtraCoins = 2;
// The small highlight of the 1P and 2P buttons on the button sheet.
static constexpr SDL_Rect kSmallHighlight = {390, 0, 180, 160};

// Writes a line for each row, in the order given: ("ANN", 120) becomes "ANN#120". An empty table
// gives an empty file.
void writeTable(const ScratchGameDir& dir, const Table& table) {
    std::string contents;
    for (const auto& row : table) {
        contents += row.first + "#" + std::to_string(row.second) + "\n";
    }
    dir.write(kTableFile, contents);
}

Table readTable(const ScratchGameDir& dir) {
    Table table;
    std::istringstream in(dir.read(kTableFile));
    std::string line;
    while (std::getline(in, line)) {
        // The last '#' divides the line, so a name may hold one itself: "A#B#70" is the name "A#B"
        // with 70. What follows must begin with a number, as std::stoi throws otherwise.
        std::size_t separator = line.rfind('#');
        if (separator == std::string::npos) {
            ADD_FAILURE() << "not a table line: " << line;
            continue;
        }
        table.emplace_back(line.substr(0, separator), std::stoi(line.substr(separator + 1)));
    }
    return table;
}

bool reachMenu(XGame& game, const GameLook& look, const std::string& keepAs) {
    game.moveMouse(kRestX, kRestY);
    Picture menu =
        game.waitForScreen([&](SDL_Surface* s) { return isMenu(look, s); }, kScreenTimeoutMs);
    if (menu == nullptr) {
        ADD_FAILURE() << "no menu with title, START, EXIT and the fullscreen hint";
        return false;
    }
    // A missing sky fails the test but not the step: the function still returns true and the test
    // goes on.
    EXPECT_GE(skyPhase(look, menu.get()), 0) << "the menu shows no sky";
    if (!keepAs.empty()) {
        game.keepLastShot(keepAs);
    }
    return true;
}

// Compares the area's top left corner onward with the highlight on the button sheet; nine tenths
// of it must match.
static bool highlighted(const GameLook& look, SDL_Surface* shot, const SDL_Rect& area) {
    return pictureShare(shot, look.buttonSheet(), kSmallHighlight, area.x, area.y) >=
           kHighlightShare;
}

// Must start from the menu, where START is. It returns true once the click on the mode is sent,
// without waiting for the screen that follows.
bool chooseMode(XGame& game, const GameLook& look, const SDL_Rect& area,
                const std::string& keepAs) {
    game.clickAt(kStartX, kStartY);
    Picture choice =
        game.waitForScreen([&](SDL_Surface* s) { return isModeChoice(look, s); }, kScreenTimeoutMs);
    if (choice == nullptr) {
        ADD_FAILURE() << "START did not lead to the 1P/2P choice";
        return false;
    }
    EXPECT_FALSE(hasBlack(choice.get(), labelBox(look, "START", kStartArea)))
        << "START is still drawn in the mode choice";
    EXPECT_FALSE(hasBlack(choice.get(), labelBox(look, "EXIT", kExitArea)))
        << "EXIT is still drawn in the mode choice";
    // The pointer goes to the middle of the button and stays there for the click at the end, which
    // names no place of its own.
    game.moveMouse(area.x + area.w / 2, area.y + area.h / 2);
    // Waiting for the highlight shows that the game has seen the pointer move before the click
    // comes. If it does not show, the failure is noted and the click is made all the same.
    Picture pointed = game.waitForScreen(
        [&](SDL_Surface* s) { return isModeChoice(look, s) && highlighted(look, s, area); },
        kScreenTimeoutMs);
    EXPECT_NE(pointed, nullptr) << "the button under the pointer shows no highlight";
    if (!keepAs.empty()) {
        game.keepLastShot(keepAs);
    }
    game.click();
    return true;
}

// The sky's phase is needed to know what lies behind the sprite, so a picture without a readable
// sky counts as no character.
bool characterAt(const GameLook& look, SDL_Surface* shot, int player, int x, int y) {
    int phase = skyPhase(look, shot);
    if (phase < 0) {
        return false;
    }
    SDL_Surface* sheet = look.characterSheet(player);
    // The hearts are drawn over whatever flies in the top rows.
    double opaque =
        spriteShare(look, shot, phase, sheet, kLevelPose, x, y, SDL_ALPHA_OPAQUE, kHeartRows);
    // The character may be drawn faded, so both strengths are tried and the better match decides.
    double faded =
        spriteShare(look, shot, phase, sheet, kLevelPose, x, y, kImmuneAlpha, kHeartRows);
    return std::max(opaque, faded) >= kCharacterShare;
}

// The phase wraps at the background's width, so a smaller later phase means it has gone round.
// With a width of 1000, from 990 to 10 is -980, then 20 after adding the width, which makes 10
// frames. Whole rounds in between cannot be seen and are not counted.
int framesBetween(const GameLook& look, int earlierPhase, int laterPhase) {
    static constexpr int kSkyStep = 2; // pixels per frame
    int width = look.background()->w;
    return ((laterPhase - earlierPhase) % width + width) % width / kSkyStep;
}

// Takes pictures until one shows the play screen with a readable score, the time runs out or the
// game ends. startedMs must come from the same clock as nowMs().
ShownScore readPlayScore(XGame& game, const GameLook& look, long long startedMs,
                         const Placement& placement) {
    long long giveUpMs = nowMs() + kScreenTimeoutMs;
    ShownScore score;
    while (nowMs() < giveUpMs && game.running()) {
        // The two times enclose the moment of the picture, whose exact instant is not known.
        score.takenBeforeMs = nowMs();
        Picture shot = game.shoot();
        score.takenAfterMs = nowMs();
        if (shot != nullptr && isPlay(look, shot.get())) {
            // Counted to the later of the two times, so the elapsed time is not taken too short
            // and a score reached just before the picture is still among the possible ones.
            int elapsedMs = static_cast<int>(score.takenAfterMs - startedMs);
            // The reading is matched against scores the time allows: after 10,000 ms, 2 + 10,000 /
            // 2,000 = 7 coins at most are reckoned with.
            score.value =
                readNumber(look, shot.get(), kPlayScoreY, placement,
                           possibleScores(elapsedMs, kExtraCoins + elapsedMs / kCoinEveryMs));
            if (score.value >= 0) {
                return score;
            }
        }
        game.waitMs(kRetryMs);
    }
    // No score was read: the value is -1, while the times are those of the last try.
    score.value = -1;
    return score;
}

// Takes down the hearts of one picture and returns what it saw. Unreadable pictures leave no
// entry, and hearts out of order set a flag instead of adding a count, so counts_ holds real
// counts alone.
int HeartLog::note(const GameLook& look, SDL_Surface* shot, int phase, int firstX, int step) {
    if (phase < 0) {
        return kHeartsUnknown;
    }
    int count = heartsShown(look, shot, phase, firstX, step);
    if (count == kHeartsDisorder) {
        disordered = true;
    } else if (count != kHeartsUnknown) {
        counts_.push_back(count);
    }
    return count;
}

// Compares neighbours in the log. Pictures that could not be read are not in it, so a rise across
// them is found too. With fewer than two counts nothing can have risen.
bool HeartLog::neverRose() const {
    for (std::size_t i = 1; i < counts_.size(); ++i) {
        if (counts_[i] > counts_[i - 1]) {
            return false;
        }
    }
    return true;
}

// A count of zero does not answer the question: with hearts 3, the log 3, 2 says true and the log
// 3, 0 says false.
bool HeartLog::sawFewerThan(int hearts) const {
    for (int count : counts_) {
        if (count > 0 && count < hearts) {
            return true;
        }
    }
    return false;
}

std::string HeartLog::describe() const {
    // Runs of equal counts, "3x12 2x30": enough to see what happened without a flood.
    std::ostringstream out;
    // The inner loop takes at least the entry at i, so i moves on every time. Twelve threes in a
    // row give "3x12 ".
    for (std::size_t i = 0; i < counts_.size();) {
        std::size_t j = i;
        while (j < counts_.size() && counts_[j] == counts_[i]) {
            ++j;
        }
        out << counts_[i] << "x" << (j - i) << " ";
        i = j;
    }
    return out.str();
}

// No key is pressed yet; the clock for the up and down halves starts here. periodMs must be at
// least 2, as steer divides by half of it.
Pilot::Pilot(testing_support::XGame& game, std::string up, std::string down, std::string sideways,
             int periodMs)
    : game_(game), up_(std::move(up)), down_(std::move(down)), sideways_(std::move(sideways)),
      periodMs_(periodMs), startMs_(nowMs()) {}

// Releases the keys even when a test returns early, so none stays down for the steps that follow.
Pilot::~Pilot() {
    letGo();
}

// The old key goes up before the new one goes down, so up and down are not held together.
void Pilot::hold(const std::string& key) {
    if (!held_.empty()) {
        game_.keyUp(held_);
    }
    game_.keyDown(key);
    held_ = key;
}

// Has to be called again and again while the game runs: keys change only inside this call, and a
// late call changes them late.
void Pilot::steer() {
    if (!sideways_.empty() && !sidewaysHeld_) {
        game_.keyDown(sideways_);
        sidewaysHeld_ = true;
    }
    // The half now running, counted from the start, chooses the key. With a period of 800 ms, 500
    // ms in is half 1, down, and 900 ms in is half 2, up again.
    long long halves = (nowMs() - startMs_) / (periodMs_ / 2);
    const std::string& wanted = halves % 2 == 0 ? up_ : down_;
    // A key already held is left alone, so it stays down through its half instead of being pressed
    // anew at each call.
    if (wanted != held_) {
        hold(wanted);
    }
}

// Forgets the keys as it releases them, so a second call, such as the destructor's, does nothing,
// and a later steer presses them afresh.
void Pilot::letGo() {
    if (!held_.empty()) {
        game_.keyUp(held_);
        held_.clear();
    }
    if (sidewaysHeld_) {
        game_.keyUp(sideways_);
        sidewaysHeld_ = false;
    }
}

Picture waitForPlayWithHeartsInSight(XGame& game, const GameLook& look) {
    // Both players' hearts must be readable in the same picture, so this suits a game for two.
    auto inSight = [&](SDL_Surface* s) {
        if (!isPlay(look, s)) {
            return false;
        }
        int phase = skyPhase(look, s);
        return heartsShown(look, s, phase, kPlayer1HeartX, kPlayer1HeartStep) != kHeartsUnknown &&
               heartsShown(look, s, phase, kPlayer2HeartX, kPlayer2HeartStep) != kHeartsUnknown;
    };
    return game.waitForScreen(inSight, kScreenTimeoutMs);
}

void waitOutNameEntryGuard(XGame& game) {
    // The extra 100 ms keep the next key clear of the guard's very end.
    game.waitMs(static_cast<int>(kNameEntryGuardMs) + kRetryMs);
}

// The caller names the screen the field belongs to by its check. A null result has already been
// noted as a failure, so the caller only needs to stop.
Picture enterName(XGame& game, const GameLook& look, const std::string& name,
                  bool (*screen)(const GameLook&, SDL_Surface*), const std::string& keepAs) {
    // After the guard, a letter key steering a character as the game ended may still have
    // reached the field.
    waitOutNameEntryGuard(game);
    for (int i = 0; i < kLongestName; ++i) {
        game.key("BackSpace");
    }
    game.type(name);
    // Waits for the name as drawn, since keys sent to the window show up some frames later.
    Picture typed = game.waitForScreen(
        [&](SDL_Surface* s) { return screen(look, s) && showsCentredText(look, s, name, kNameY); },
        kScreenTimeoutMs);
    if (typed == nullptr) {
        ADD_FAILURE() << "the name \"" << name << "\" does not show below the prompt";
        return nullptr;
    }
    if (!keepAs.empty()) {
        game.keepLastShot(keepAs);
    }
    return typed;
}

// Checks go on after a failed one, so one run names every row that is wrong. Rows beyond the table
// given are not looked at.
void expectTableShown(const GameLook& look, SDL_Surface* shot, const Table& table) {
    EXPECT_TRUE(showsCentredText(look, shot, "NAME                 SCORE", kHeadingsY))
        << "no column headings";
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Row 0 stands at 120, row 1 at 160, row 2 at 200.
        int y = kFirstRowY + kRowHeight * static_cast<int>(i);
        const std::string score = std::to_string(table[i].second);
        EXPECT_TRUE(showsText(look, shot, table[i].first, kNameX, y))
            << "row " << i << " does not start with " << table[i].first;
        // Scores end at the same column, so the start is worked out from the width: a score 60
        // pixels wide begins at 510.
        EXPECT_TRUE(showsText(look, shot, score, kScoreRight - look.widthOf(score), y))
            << "row " << i << " does not end with " << score;
    }
}

// The verifier's standard output to its end, its standard input the recording itself.
static std::string runVerifier(const std::string& recording) {
    int out[2];
    if (pipe(out) != 0) {
        return "";
    }
    pid_t child = fork();
    if (child == 0) {
        // A sanitized build's leak check reads /proc as the verifier ends, which its shut door
        // forbids; its memory errors are still caught.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Added after whatever options are set already, so those stay in force.
        setenv("ASAN_OPTIONS",
               (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
        int in = open(recording.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0) {
            // The child is a copy of the test program: _exit leaves without running its exit
            // handlers or writing out its buffered output a second time.
            _exit(127);
        }
        close(out[0]);
        execl(NUBELORA_VERIFY, NUBELORA_VERIFY, "--data", NUBELORA_DATA_DIR,
              static_cast<char*>(nullptr));
        // Reached only when execl could not start the verifier.
        _exit(127);
    }
    // The reader must let go of its own writing end, or the pipe would never report its end and
    // the loop below would wait for ever.
    close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        // A read broken off by a signal is tried again; any other error ends the reading with what
        // has come so far.
        if (got > 0) {
            said.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    // Comes after the pipe is read to its end: a verifier blocked on a full pipe could not finish.
    // The exit status is not used; the printed line alone decides.
    waitpid(child, &status, 0);
    return said;
}

Verdict verifyLastGame(const ScratchGameDir& dir, const std::string& keepAs) {
    Verdict verdict;
    const std::string bytes = dir.read(kLastGameFile);
    // The result is not looked at, as the folder is usually there from an earlier test.
    mkdir(NUBELORA_RECORDED_GAMES, 0755);
    // The unnamed stream closes at the end of this statement, so the copy is written out before
    // the verifier runs. The verifier itself reads the original in the game's folder.
    std::ofstream(std::string(NUBELORA_RECORDED_GAMES) + "/" + keepAs + ".nblr", std::ios::binary)
        << bytes;
    verdict.line = runVerifier(dir.data(kLastGameFile));
    const std::string ok = "{\"ok\":true,";
    const std::string scores = "\"scores\":[";
    std::size_t at = verdict.line.find(scores);
    // Without a line that begins with ok and holds scores, the list stays empty, and the line is
    // still there for the test to show.
    if (verdict.line.compare(0, ok.size(), ok) != 0 || at == std::string::npos) {
        return verdict;
    }
    std::istringstream list(verdict.line.substr(at + scores.size()));
    // From "120,45]" it reads 120, steps over the comma, reads 45 and stops at the bracket. An
    // empty list fails at the first reading and adds nothing.
    for (int score = 0; list >> score;) {
        verdict.scores.push_back(score);
        if (list.peek() != ',') {
            break;
        }
        list.get();
    }
    return verdict;
}

} // namespace e2e
