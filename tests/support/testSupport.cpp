// What the tests share: headless SDL, the test clock and dice, fixtures, scratch dirs, files,
// locks, processes.
#include "testSupport.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <array>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/gameReset.h"
#include "app/mainLoop.h"
#include "media/assets.h"
#include "media/sound.h"
#include "play/coin.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/randomNumbers.h"
#include "play/runTimer.h"
#include "scores/highScoreTable.h"
#include "system/clock.h"
#include "system/dataFolder.h"
#include "system/pixelRow.h"
#include "system/platform.h"
#include "system/present.h"
#include "system/window.h"

// setKeyEvent and setMouseEvent overwrite this global in place, for code that is handed an event
// directly; pushKey and pushMouse leave it alone and go through SDL's queue.
SDL_Event event = {};

namespace testing_support {

// Outside a scratch directory the game reads the build's own files, wherever the tests were
// started: set before any test runs (the game's starting value is constant, so it comes first).
static const bool kBuildDataFolderSet = [] {
    dataFolder = NUBELORA_DATA_DIR;
    // The value itself is of no use: it lets the assignment run as the initializer of a static.
    return true;
}();

// Time stands still until manualDelay runs or something writes now directly.
Uint32 ManualClock::now = 0;
Uint32 ManualClock::slept = 0;

static Uint32 manualTicks() {
    return ManualClock::now;
}
// A delay takes no real time. With now at 1000, a delay of 16 makes now 1016 and adds 16 to slept,
// so slept tells waiting apart from time moved by hand.
static void manualDelay(Uint32 ms) {
    ManualClock::now += ms;
    ManualClock::slept += ms;
}

void ManualClock::install(Uint32 start) {
    now = start;
    slept = 0;
    setClock(manualTicks, manualDelay);
}

void ManualClock::uninstall() {
    setClock(nullptr, nullptr);
}

std::deque<int> ScriptedDice::rolls;
int ScriptedDice::calls = 0;

// A roll beyond the script fails the test but still returns 0, so the game code can finish. After
// install({3, 1}) three rolls give 3, 1 and 0 with one failure, and calls is 3.
static int scriptedRoll() {
    ++ScriptedDice::calls;
    if (ScriptedDice::rolls.empty()) {
        ADD_FAILURE() << "the game rolled more dice than the test scripted";
        return 0;
    }
    int value = ScriptedDice::rolls.front();
    ScriptedDice::rolls.pop_front();
    return value;
}

void ScriptedDice::install(std::vector<int> values) {
    rolls.assign(values.begin(), values.end());
    calls = 0;
    setRandomSource(scriptedRoll);
}

// The queue and the count stay as they are, so a test can still read how many rolls were made; the
// next install resets both.
void ScriptedDice::uninstall() {
    setRandomSource(nullptr);
}

void HeadlessTest::SetUp() {
    // SDL picks its drivers during SDL_Init, so both variables have to be set before it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // withAudio has to be settled before SetUp runs and left alone afterwards, because TearDown
    // reads it again to decide whether to close the sound.
    Uint32 systems = SDL_INIT_VIDEO | (withAudio ? SDL_INIT_AUDIO : 0);
    ASSERT_EQ(SDL_Init(systems), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    font = TTF_OpenFont(NUBELORA_DATA_DIR "/Funny Pages.ttf", 28);
    ASSERT_NE(font, nullptr) << SDL_GetError();
    if (withAudio) {
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    }
    ManualClock::install();
}

void HeadlessTest::TearDown() {
    ManualClock::uninstall();
    // SetUp installs no dice, but a test may; taking them out here spares each such test its own
    // clean-up.
    ScriptedDice::uninstall();
    // The font is null when SetUp stopped at an earlier assertion. It must be closed before
    // TTF_Quit, which takes down the library it belongs to.
    if (font != nullptr) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    TTF_Quit();
    // A screen may load the song late from a test's data/ (loadSongIfArrived); it goes with the
    // test, or the next test's menu would find music it never loaded.
    if (backgroundMusic != nullptr) {
        Mix_FreeMusic(backgroundMusic);
        backgroundMusic = nullptr;
    }
    if (withAudio) {
        closeSound();
    }
    quitSdl();
}

void resetPlayState() {
    resetGameState();
    resetObstacleField();
    parkCoin();
    player1 = Player{};
    player2 = Player{};
}

// The caller owns the sheet and frees it. It has the screen's pixel format when a screen is set,
// and the 32-bit layout given here otherwise.
SDL_Surface* makeSheet(int w, int h) {
    SDL_Surface* raw =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_Surface* sheet = screen != nullptr ? SDL_DisplayFormat(raw) : raw;
    // SDL_DisplayFormat makes a new surface, so the first one is freed; without a screen both
    // names mean the same surface, which must be kept.
    if (sheet != raw) {
        SDL_FreeSurface(raw);
    }
    // The whole sheet is filled with the colour that then becomes its key, so it starts fully
    // transparent and just the painted areas show.
    SDL_FillRect(sheet, nullptr, clearColour(sheet->format));
    SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, clearColour(sheet->format));
    return sheet;
}

// The answer is found by trying: a throwaway 8 by 8 sheet asks for run-length encoding along with
// its colour key, and the surface's flags tell whether the library took the request.
bool libraryEncodesRunLength() {
    static constexpr int kProbeSide = 8;
    SDL_Surface* probe = makeSheet(kProbeSide, kProbeSide);
    SDL_SetColorKey(probe, SDL_SRCCOLORKEY | SDL_RLEACCEL, clearColour(probe->format));
    bool encodes = (probe->flags & SDL_RLEACCELOK) != 0;
    SDL_FreeSurface(probe);
    return encodes;
}

// Positions are narrowed to signed and sizes to unsigned 16 bits, as SDL_Rect holds them.
// SDL_FillRect clips to the surface and may change the rectangle, which is a local one here.
static void paint(SDL_Surface* sheet, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_FillRect(sheet, &area, SDL_MapRGB(sheet->format, r, g, b));
}

void paintOpaque(SDL_Surface* sheet, int x, int y, int w, int h) {
    paint(sheet, x, y, w, h, 30, 30, 60);
}

void paintWhite(SDL_Surface* sheet, int x, int y, int w, int h) {
    paint(sheet, x, y, w, h, 255, 255, 255);
}

// Gives 0xRRGGBB whatever the order of channels in the screen's format: red 30, green 30, blue 60
// comes out as 0x1E1E3C. The coordinates are not checked, so they must lie on the screen.
Uint32 screenPixel(int x, int y) {
    SDL_LockSurface(screen);
    Uint32 raw = pixelRow(screen, y)[x];
    SDL_UnlockSurface(screen);
    Uint8 r, g, b;
    SDL_GetRGB(raw, screen->format, &r, &g, &b);
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

// These are raw values in the screen's own format, unlike those of screenPixel, so compare them
// with each other. Pixel (3, 2) is at index 2 * screen->w + 3. Rows are copied one at a time
// because a surface's rows may be padded.
std::vector<Uint32> screenPixels() {
    SDL_LockSurface(screen);
    std::vector<Uint32> pixels;
    for (int y = 0; y < screen->h; ++y) {
        const Uint32* row = pixelRow(screen, y);
        pixels.insert(pixels.end(), row, row + screen->w);
    }
    SDL_UnlockSurface(screen);
    return pixels;
}

void pushKey(EventType type, SDLKey sym, Uint16 unicode) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    // SDL copies the event into its queue, so the local may go out of scope. Events pushed one
    // after another are read in the same order.
    SDL_PushEvent(&e);
}

static SDL_Event mouseEvent(EventType type, Uint16 x, Uint16 y, Uint8 button) {
    SDL_Event e = {};
    e.type = type;
    // SDL_Event is a union in which motion and button events lay out their coordinates
    // differently, so x and y must go into the member that fits the type. The button number is not
    // used for motion.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

void pushMouse(EventType type, Uint16 x, Uint16 y, Uint8 button) {
    SDL_Event e = mouseEvent(type, x, y, button);
    SDL_PushEvent(&e);
}

void setKeyEvent(EventType type, SDLKey sym, Uint16 unicode) {
    // Clearing the whole event first keeps fields of an earlier one from showing through. Unlike
    // pushKey, this leaves key.state at zero for both directions.
    event = SDL_Event{};
    event.type = type;
    event.key.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.unicode = unicode;
}

void setMouseEvent(EventType type, Uint16 x, Uint16 y, Uint8 button) {
    event = mouseEvent(type, x, y, button);
}

// The catalogue's own list, its files named as data/ holds them.
const std::vector<std::string>& catalogueFiles() {
    // The leading :: reaches the game's function; without it this one would call itself. The list
    // is built once, and the reference stays good until the program ends.
    static const std::vector<std::string> files = ::catalogueFiles();
    return files;
}

std::vector<std::string> cataloguePictureFiles() {
    static const std::string kPictureEnding = ".png";
    std::vector<std::string> pictures;
    for (const std::string& file : catalogueFiles()) {
        // The size test comes first so that the subtraction cannot wrap around. For "a.png" the
        // comparison starts at 5 - 4 = 1; a file called just ".png" is left out.
        if (file.size() > kPictureEnding.size() &&
            file.compare(file.size() - kPictureEnding.size(), kPictureEnding.size(),
                         kPictureEnding) == 0) {
            pictures.push_back(file);
        }
    }
    return pictures;
}

// The scratch folders go where TMPDIR says, as a build machine may ask, or in /tmp. Without one
// every path below would start at the file system's root: the run stops instead.
static std::string scratchParent() {
    // A relative TMPDIR is passed over, because Enter changes the working directory and the path
    // would then lead elsewhere.
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

ScratchGameDir::ScratchGameDir() {
    std::string pattern = scratchParent() + "/nubelora-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so root can be taken from pattern only
    // after this call. The name is unique, which lets test processes run side by side.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make the scratch folder %s\n", pattern.c_str());
        std::abort();
    }
    root = pattern;
    mkdir((root + "/data").c_str(), 0755);
    // A copy, because icon.bmp is added to it and catalogueFiles hands out its shared list.
    std::vector<std::string> files = catalogueFiles();
    files.push_back("icon.bmp");
    for (const std::string& file : files) {
        std::string target = std::string(NUBELORA_DATA_DIR) + "/" + file;
        // The data files are links into the build's folder, not copies. gameForOtherUsers
        // recognises them by that target, and write has to take a link away before it puts a file
        // there.
        if (symlink(target.c_str(), data(file).c_str()) != 0) {
            ADD_FAILURE() << "cannot link " << target;
        }
    }
}

static int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// Removed entry by entry, links themselves rather than what they lead to; no shell is needed,
// and a browser's build has none.
ScratchGameDir::~ScratchGameDir() {
    static constexpr int kOpenDirectories = 16;
    // FTW_DEPTH visits a folder's contents before the folder, which is therefore empty when its
    // turn comes to be removed.
    if (nftw(root.c_str(), removeEntry, kOpenDirectories, FTW_DEPTH | FTW_PHYS) != 0) {
        ADD_FAILURE() << "cannot remove " << root;
    }
}

void ScratchGameDir::remove(const std::string& file) const {
    unlink(data(file).c_str());
}

void ScratchGameDir::write(const std::string& file, const std::string& contents) const {
    // The name may be a link to the build's own file, and opening it for writing would follow the
    // link and overwrite that file. Unlinking first makes the new file a separate one.
    unlink(data(file).c_str());
    writeFile(data(file), contents);
}

std::string ScratchGameDir::read(const std::string& file) const {
    return readFile(data(file));
}

std::set<std::string> ScratchGameDir::tableFiles() const {
    std::set<std::string> names;
    DIR* listing = opendir((root + "/data").c_str());
    while (dirent* item = readdir(listing)) {
        // rfind with position 0 tests the beginning of the name only, so this finds high_score.txt
        // and whatever else starts the same way.
        if (std::string(item->d_name).rfind("high_score", 0) == 0) {
            names.insert(item->d_name);
        }
    }
    closedir(listing);
    return names;
}

// The game's own folder name, under the scratch directory as the working directory: the paths
// the game prints are the ones a player would see.
ScratchGameDir::Enter::Enter(const ScratchGameDir& dir) : previousFolder(dataFolder) {
    // The working directory and dataFolder belong to the whole process, so scopes of this kind
    // must nest: each one puts back what it found.
    char buffer[4096];
    previous = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    if (chdir(dir.root.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << dir.root;
    }
    dataFolder = "data";
}

// Declare an Enter after its ScratchGameDir: it is then destroyed first, and the process has left
// the folder before the folder is removed.
ScratchGameDir::Enter::~Enter() {
    dataFolder = previousFolder;
    if (chdir(previous.c_str()) != 0) {
        ADD_FAILURE() << "cannot return to " << previous;
    }
}

void StartedGameTest::SetUp() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The table is on disk and the one in memory is emptied before startUp, so entries of an
    // earlier test cannot pass for loaded ones.
    dir.write("high_score.txt", "ACE#300\n");
    ManualClock::install();
    highScores.clear();
    ASSERT_TRUE(startUp(loop));
}

void StartedGameTest::TearDown() {
    // A test that shuts the game down itself sets shutDownDone, so that it is not done twice.
    if (!shutDownDone) {
        shutDown(loop);
    }
    ManualClock::uninstall();
    highScores.clear();
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

// Takes over fd and closes it. On a pipe this waits until every write end is closed, so the caller
// must close its own first.
std::string readToEnd(int fd) {
    std::string all;
    char buffer[512];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        all.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return all;
}

// A forked child takes the lock and two pipes keep the sides in step: ready reports that the lock
// is held, and release_ tells the child to let go. When the constructor returns after a 'y', the
// other process already has the lock.
LockHolder::LockHolder(const std::string& path, long holdMs) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    holder_ = fork();
    if (holder_ == 0) {
        close(ready[0]);
        // The child must drop its copy of the write end: its read below ends when the last one
        // closes, and with its own still open the parent's close would never wake it.
        close(release_[1]);
        // The game's own kind of lock: a write lock of the open file, which needs write access.
        int fd = open(path.c_str(), O_WRONLY);
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        // Waits for as long as another holder has the lock, then reports 'y' or 'n', so the parent
        // gets an answer even when locking fails.
        char c = fcntl(fd, F_OFD_SETLKW, &request) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // Zero or more holds the lock for that many milliseconds; a negative value holds it until
        // release closes the pipe.
        if (holdMs >= 0) {
            usleep(static_cast<useconds_t>(holdMs) * 1000);
        } else {
            (void)!read(release_[0], &c, 1);
        }
        // _exit skips the exit handlers and buffered output inherited from the test process.
        // Ending the process also closes the file and so drops the lock.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of waiting for good.
    close(ready[1]);
    close(release_[0]);
    char c = 'n';
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y') << "the other process could not take the lock on " << path;
    close(ready[0]);
}

void LockHolder::release() {
    if (holder_ > 0) {
        close(release_[1]);
        // Waiting for the child means the lock is gone when release returns; a timed holder is
        // waited for until its time is up. Setting holder_ to -1 makes a second call do nothing.
        waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }
}

bool mayActAsRoot() {
#ifdef NUBELORA_TESTS_WITHOUT_ROOT
    return false;
#else
    return geteuid() == 0;
#endif
}

static bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // From here got carries the state: positive while copying, 0 at the end of the input, -1 after
    // a failure. A short write counts as a failure.
    std::array<char, 1 << 16> block{};
    ssize_t got = in < 0 || out < 0 ? -1 : 0;
    while (got >= 0 && (got = read(in, block.data(), block.size())) > 0) {
        got = write(out, block.data(), static_cast<size_t>(got)) == got ? got : -1;
    }
    // The mode given to open is cut down by the umask: 0644 under umask 077 becomes 0600, which
    // other users could not read. fchmod sets it in full.
    bool copied = got == 0 && fchmod(out, mode) == 0;
    if (in >= 0) {
        close(in);
    }
    return close(out) == 0 && copied;
}

// Made by the first run as another user; forked children that exit leave it to their parent.
static std::string othersCopy;
static pid_t othersCopyOwner = -1;

static void removeOthersCopy() {
    static constexpr int kOpenDirectories = 16;
    // Exit handlers are inherited by fork, so without this test a child that calls exit would
    // delete the copy its parent still uses.
    if (getpid() == othersCopyOwner) {
        nftw(
            othersCopy.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            kOpenDirectories, FTW_DEPTH | FTW_PHYS);
    }
}

static bool makeOthersCopy() {
    char pattern[] = "/tmp/nubelora-game-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return false;
    }
    othersCopy = pattern;
    othersCopyOwner = getpid();
    // Registered before anything is copied, so a copy that fails halfway is removed as well.
    std::atexit(removeOthersCopy);
    const std::string data = othersCopy + "/data";
    // mkdtemp makes the folder with mode 0700 and mkdir obeys the umask; both need chmod before
    // another user can get in.
    if (chmod(othersCopy.c_str(), 0755) != 0 || mkdir(data.c_str(), 0755) != 0 ||
        chmod(data.c_str(), 0755) != 0 ||
        !copyFile(NUBELORA_BINARY, othersCopy + "/nubelora", 0755)) {
        return false;
    }
    DIR* built = opendir(NUBELORA_DATA_DIR);
    bool copied = built != nullptr;
    for (dirent* entry = built ? readdir(built) : nullptr; entry != nullptr && copied;
         entry = readdir(built)) {
        std::string from = std::string(NUBELORA_DATA_DIR) + "/" + entry->d_name;
        struct stat info;
        // stat follows links, so a linked file is copied by content; subfolders and the two dot
        // entries are skipped. The first failed copy ends the loop.
        if (stat(from.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            copied = copyFile(from, data + "/" + entry->d_name, 0644);
        }
    }
    if (built != nullptr) {
        closedir(built);
    }
    return copied;
}

// LeakSanitizer's settings name a suppressions file in the checkout; the other user reads a copy.
static std::string othersLeakOptions() {
    static constexpr const char* kSuppressions = "suppressions=";
    const char* options = std::getenv("LSAN_OPTIONS");
    std::string leak = options != nullptr ? options : "";
    size_t start = leak.find(kSuppressions);
    if (start == std::string::npos) {
        return leak;
    }
    start += std::strlen(kSuppressions);
    // Just the path is replaced and the other options stay. In
    // "suppressions=/src/lsan.supp:report_objects=1" start is 13 and end is 27; with no colon the
    // path runs to the end of the string.
    size_t end = leak.find(':', start);
    std::string copy = othersCopy + "/lsan.supp";
    if (!copyFile(leak.substr(start, end - start), copy, 0644)) {
        ADD_FAILURE() << "cannot copy LeakSanitizer's suppressions for other users";
    }
    return leak.replace(start, end == std::string::npos ? end : end - start, copy);
}

void leakOptionsForOtherUsers() {
    static const std::string leak = othersLeakOptions();
    if (!leak.empty()) {
        setenv("LSAN_OPTIONS", leak.c_str(), 1);
    }
}

// The game and its data are copied once per test process, then each link in dir that leads into
// the build's data is pointed at the copy. The returned path is the copied program's.
std::string gameForOtherUsers(const std::string& dir) {
    static const bool made = makeOthersCopy();
    if (!made) {
        ADD_FAILURE() << "cannot copy the game for other users into " << othersCopy;
        return NUBELORA_BINARY;
    }
    const std::string builtData = std::string(NUBELORA_DATA_DIR) + "/";
    DIR* links = opendir((dir + "/data").c_str());
    for (dirent* entry = links ? readdir(links) : nullptr; entry != nullptr;
         entry = readdir(links)) {
        std::string link = dir + "/data/" + entry->d_name;
        std::array<char, PATH_MAX> target{};
        ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
        // The trailing slash in builtData keeps a neighbouring folder with a longer name from
        // matching. Plain files that a test wrote are no links, so readlink fails on them and they
        // stay.
        if (length > 0 && std::string(target.data(), length).rfind(builtData, 0) == 0) {
            std::string copy = othersCopy + "/data/" + entry->d_name;
            if (unlink(link.c_str()) != 0 || symlink(copy.c_str(), link.c_str()) != 0) {
                ADD_FAILURE() << "cannot lead " << link << " to " << copy;
            }
        }
    }
    if (links != nullptr) {
        closedir(links);
    }
    return othersCopy + "/nubelora";
}

// Drops root for good: the user's group first, while changing groups is still allowed.
static bool becomeUser(uid_t uid) {
    const passwd* user = getpwuid(uid);
    // A number with no entry in the user database still works: the same number then serves as its
    // group.
    gid_t group = user != nullptr ? user->pw_gid : static_cast<gid_t>(uid);
    return setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(uid) == 0;
}

// Forks, starts the game in dir and polls until it ends. A negative runAsUid keeps the current
// user, and a terminateAfterMs of 0 or less sends no SIGTERM.
ProcessResult runGameBinary(const std::string& dir, const std::vector<std::string>& env,
                            int terminateAfterMs, int timeoutMs, int runAsUid,
                            const std::vector<std::string>& arguments) {
    std::string errFile = dir + "/stderr.txt";
    std::string outFile = dir + "/stdout.txt";
    std::vector<char*> argv = {const_cast<char*>("nubelora")};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Done before the fork, so the one-time copy is remembered for later calls and its failures
    // are recorded in the test process.
    const std::string binary = runAsUid >= 0 ? gameForOtherUsers(dir) : NUBELORA_BINARY;
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        for (const std::string& setting : env) {
            // "NAME=value" sets a variable and a bare "NAME" removes it. putenv keeps the pointer
            // it is given, hence the duplicate, which lasts until execv replaces the process.
            if (setting.find('=') == std::string::npos) {
                unsetenv(setting.c_str());
            } else {
                putenv(strdup(setting.c_str()));
            }
        }
        // Both files are opened before the user changes, so that user needs no right to create
        // files in dir.
        FILE* err = freopen(errFile.c_str(), "w", stderr);
        // Only --help and --version print there; a text-art video driver would too, into the
        // file rather than the test's output.
        FILE* out = freopen(outFile.c_str(), "w", stdout);
        (void)err;
        (void)out;
        if (runAsUid >= 0) {
            leakOptionsForOtherUsers();
            if (!becomeUser(static_cast<uid_t>(runAsUid))) {
                // 126 means the change of user failed, while 127 stands for a failed chdir or
                // execv.
                _exit(126);
            }
        }
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    int waited = 0;
    bool terminated = false;
    // waited adds up the 10 ms sleeps, not real time, so on a busy machine the limits stretch. A
    // terminateAfterMs of 300 sends SIGTERM after 30 sleeps; timeoutMs counts from the start, not
    // from that signal.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (terminateAfterMs > 0 && !terminated && waited >= terminateAfterMs) {
            kill(child, SIGTERM);
            terminated = true;
        }
        if (waited >= timeoutMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the game did not end within " << timeoutMs << " ms";
            break;
        }
        usleep(10 * 1000);
        waited += 10;
    }
    ProcessResult result;
    // A game ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standardError = readFile(errFile);
    result.standardOutput = readFile(outFile);
    return result;
}

static const char* const kShareGroup = "nubelora-share";
static const char* const kTestUsersLock = "/run/lock/nubelora-test-users.lock";

// Makes a user (and its own group) when missing; true when it stands, in the group if asked.
static bool ensureUser(const std::string& name, bool inShareGroup) {
    if (getpwnam(name.c_str()) == nullptr) {
        std::string command =
            "useradd --system --user-group --no-create-home --home-dir "
            "/nonexistent --shell /usr/sbin/nologin " +
            std::string(inShareGroup ? "--groups " + std::string(kShareGroup) + " " : "") + name +
            " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return false;
        }
    }
    return getpwnam(name.c_str()) != nullptr;
}

static TestUser userNamed(const std::string& name) {
    // getpwnam returns storage that the next lookup may overwrite, so the two numbers are copied
    // out at once. An unknown name gives 0 and 0, which are root's, so call this only after
    // ensureUser has succeeded.
    const passwd* entry = getpwnam(name.c_str());
    return entry == nullptr ? TestUser{0, 0} : TestUser{entry->pw_uid, entry->pw_gid};
}

// Test processes started side by side take turns, so each user is made once.
static TestUsers makeTestUsers() {
    TestUsers users{false, "", 0, {}, {}, {}, {}};
    if (!mayActAsRoot()) {
        users.why = "needs root, to make and act as other users";
        return users;
    }
    // O_CLOEXEC keeps groupadd and useradd from inheriting the lock's descriptor, which would hold
    // the lock for as long as they had it open.
    int lock = open(kTestUsersLock, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        users.why = std::string("cannot take ") + kTestUsersLock;
        return users;
    }
    bool made =
        getgrnam(kShareGroup) != nullptr ||
        std::system(
            (std::string("groupadd --system ") + kShareGroup + " >/dev/null 2>&1").c_str()) == 0;
    // The first three are made with the shared group and nubelora-cid without it, which gives
    // tests a user outside the group. The first failure skips the rest.
    made = made && ensureUser("nubelora-ann", true) && ensureUser("nubelora-ben", true) &&
           ensureUser("nubelora-eve", true) && ensureUser("nubelora-cid", false);
    close(lock);
    const group* share = getgrnam(kShareGroup);
    if (!made || share == nullptr) {
        users.why = "cannot make the test users with groupadd and useradd";
        return users;
    }
    users.ready = true;
    users.group = share->gr_gid;
    users.ann = userNamed("nubelora-ann");
    users.ben = userNamed("nubelora-ben");
    users.eve = userNamed("nubelora-eve");
    users.cid = userNamed("nubelora-cid");
    return users;
}

const TestUsers& testUsers() {
    // Made on first use and kept, a failure and its reason included, so the commands are not tried
    // again in this process.
    static const TestUsers users = makeTestUsers();
    return users;
}

} // namespace testing_support
