// The real binary's start-up and exit: every missing or damaged asset ends it with result 1 and
// one line naming the file; a missing icon, table or sound device does not; SIGTERM quits cleanly.
#include <fstream>
#include <gtest/gtest.h>

#include "system/window.h"
#include "testSupport.h"

using testing_support::catalogueFiles;
using testing_support::runGameBinary;
using testing_support::ScratchGameDir;

namespace {

using testing_support::kHeadlessEnv;
// Passed to the runs that should open the game, which then end by SIGTERM after this many
// milliseconds. Runs that should fail at start-up leave it out, since they are expected to end by
// themselves.
constexpr int kRunMs = 1500;

// The game's own lines; a library (libpng) may write a line of its own before it.
std::vector<std::string> gameLines(const std::string& text) {
    // Each pass takes the text up to the next newline, so a last line without one is not counted.
    // In "a\nnubelora: b\n" the first newline is at 1 and "a" is dropped; the search goes on from
    // 2, finds the newline at 13 and keeps "nubelora: b".
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        // With position 0, rfind can match only at the very start, which makes this a prefix test:
        // the game's name further along a library's line does not count.
        if (line.rfind("nubelora: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The ASSERT guards lines[0], but it leaves only this helper: the calling test goes on with its
// next check or case.
void expectOneLineNaming(const testing_support::ProcessResult& result, const std::string& file) {
    EXPECT_EQ(result.exitCode, 1);
    std::vector<std::string> lines = gameLines(result.standardError);
    ASSERT_EQ(lines.size(), 1u) << result.standardError;
    EXPECT_NE(lines[0].find("data/" + file), std::string::npos) << lines[0];
}

// Reads from the real data directory, not from a scratch one. The result shrinks to what was read,
// so a file shorter than count comes back whole, and one that cannot be opened gives an empty
// string.
std::string firstBytes(const std::string& file, std::size_t count) {
    std::ifstream in(std::string(NUBELORA_DATA_DIR) + "/" + file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

} // namespace

// The parameter is a catalogue file's name, relative to data/, so each file gets a test of its own
// and one failure does not hide the others.
class MissingAsset : public ::testing::TestWithParam<std::string> {};

TEST_P(MissingAsset, EndsStartUpWithResultOneAndNamesTheFile) {
    ScratchGameDir dir;
    // The table is planted before the run, so that a failed start which rewrote or emptied it
    // would show below.
    dir.write("high_score.txt", "ACE#300\n");
    dir.remove(GetParam());
    expectOneLineNaming(runGameBinary(dir.root, kHeadlessEnv), GetParam());
    EXPECT_EQ(dir.read("high_score.txt"), "ACE#300\n") << "a failed start keeps the table";
}

INSTANTIATE_TEST_SUITE_P(EveryCatalogueFile, MissingAsset, ::testing::ValuesIn(catalogueFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and each must be unique: "Funny Pages.ttf" becomes
                             // "Funny_Pages_ttf". Two files that differ only in punctuation would
                             // clash.
                             std::string name;
                             for (char c : info.param) {
                                 // The cast matters because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(DamagedAsset, GarbageOrTruncatedFilesEndStartUpWithoutACrash) {
    struct Case {
        std::string file;
        std::string contents;
    };
    const std::string garbage = "this is not what the game expects\n";
    const Case cases[] = {
        {"background.png", garbage},
        {"object.png", firstBytes("object.png", 300)},
        {"ouch.wav", garbage},
        {"interface_sound2.wav", firstBytes("interface_sound2.wav", 30)},
        {"ambience.ogg", firstBytes("ambience.ogg", 200)},
        {"Funny Pages.ttf", garbage},
        {"background_song.mp3", ""},
        {"background_song.mp3", garbage},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case leaves just one file damaged, so the line can name no
        // other.
        ScratchGameDir dir;
        dir.write(c.file, c.contents);
        testing_support::ProcessResult result = runGameBinary(dir.root, kHeadlessEnv);
        // The checks sit in a shared helper and would report the same place for every case; the
        // trace tells which file failed.
        SCOPED_TRACE(c.file);
        expectOneLineNaming(result, c.file);
    }
}

// A picture the game can read, of any size; SDL_image knows it by its content, whatever its name.
void writePicture(const ScratchGameDir& dir, const std::string& file, int w, int h) {
    dir.remove(file);
    // Zero masks let SDL choose its own channel layout for the 24-bit depth.
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(SDL_SaveBMP(picture, dir.data(file).c_str()), 0);
    SDL_FreeSurface(picture);
}

TEST(DamagedAsset, APictureTooSmallForWhatIsCutOrDrawnFromItNamesTheSizeItNeeds) {
    // Most sizes fall one pixel short in one direction, to pin the exact limit. The needed size
    // can come from the clips: the hit pose of the character sheet ends at 380 + 53 = 433, and its
    // lower row at 70 + 60 = 130.
    const struct {
        const char* file;
        int w, h;
        const char* needs;
    } cases[] = {
        {"character.png", 1, 1, "433 x 130"},           {"character1.png", 432, 130, "433 x 130"},
        {"object.png", 710, 522, "710 x 523"},          {"coin.png", 127, 128, "128 x 128"},
        {"buttonSheet.png", 570, 159, "570 x 160"},     {"background.png", 639, 480, "640 x 480"},
        {"menu_background.png", 640, 100, "640 x 480"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchGameDir dir;
        writePicture(dir, c.file, c.w, c.h);
        testing_support::ProcessResult result = runGameBinary(dir.root, kHeadlessEnv);
        expectOneLineNaming(result, c.file);
        EXPECT_NE(result.standardError.find(c.needs), std::string::npos) << result.standardError;
    }
    // The opposite case: these two pictures have no least size, so even at 1 x 1 the game must
    // open and run until SIGTERM.
    ScratchGameDir dir;
    writePicture(dir, "title.png", 1, 1); // nothing is cut from the title
    writePicture(dir, "heart.png", 1, 1);
    EXPECT_EQ(runGameBinary(dir.root, kHeadlessEnv, kRunMs).exitCode, 0);
}

TEST(DamagedAsset, AnEmptyFileIsNamedAsEmpty) {
    // A picture, a sound, a font and a music file, so that the check for emptiness is tried on
    // each kind of asset.
    for (const char* file : {"character.png", "ouch.wav", "Funny Pages.ttf", "ambience.ogg"}) {
        SCOPED_TRACE(file);
        ScratchGameDir dir;
        dir.write(file, "");
        testing_support::ProcessResult result = runGameBinary(dir.root, kHeadlessEnv);
        expectOneLineNaming(result, file);
        EXPECT_NE(result.standardError.find("empty"), std::string::npos) << result.standardError;
    }
}

TEST(StartUp, AMissingIconStillOpensTheWindow) {
    ScratchGameDir dir;
    dir.remove("icon.bmp");
    testing_support::ProcessResult result = runGameBinary(dir.root, kHeadlessEnv, kRunMs);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "") << "normal play prints nothing";
}

TEST(StartUp, WithoutASoundDeviceTheGamePlaysSilently) {
    ScratchGameDir dir;
    // The video driver stays dummy, so the run needs no display. SDL knows no audio driver of the
    // other name, so opening the sound fails.
    testing_support::ProcessResult result = runGameBinary(
        dir.root, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=no-such-device"}, kRunMs);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
}

TEST(StartUp, SigtermEndsWithResultZeroAndTheTableWritten) {
    ScratchGameDir dir;
    // A table saved on another system, in CR LF: it comes back as the game writes it.
    dir.write("high_score.txt", "ACE#300\r\nBOB#200\r\n");
    testing_support::ProcessResult result = runGameBinary(dir.root, kHeadlessEnv, kRunMs);
    EXPECT_EQ(result.exitCode, 0);
    // Both halves are tested here: reading must drop the CR from each line, and the exit by
    // SIGTERM must still write the table.
    EXPECT_EQ(dir.read("high_score.txt"), "ACE#300\nBOB#200\n");
}

TEST(StartUp, AMissingTableStartsEmptyAndIsWrittenAtTheEnd) {
    ScratchGameDir dir;
    testing_support::ProcessResult result = runGameBinary(dir.root, kHeadlessEnv, kRunMs);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.read("high_score.txt"), "");
    // Empty contents alone would not prove that a file was written, so it is also opened directly.
    std::ifstream written(dir.data("high_score.txt"));
    EXPECT_TRUE(written.good()) << "the file exists after a normal exit";
}

// With no X display SDL would draw text art in the terminal, or nothing at all, for ever: unless
// the player named a video driver, the game says why it cannot open its window and ends. Without
// TERM (a service, a cron job) the text-art driver's terminal library would end the process first.
TEST(StartUp, WithoutADisplayTheGameEndsAtOnceSayingWhy) {
    const struct {
        std::string display; // empty: unset
        std::string term;    // empty: unset
        std::string reason;
    } cases[] = {
        {"", "xterm", "DISPLAY is not set"},
        {"", "", "DISPLAY is not set"},
        {":123456", "", "the X server at DISPLAY=:123456 cannot be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + (c.term.empty() ? ", TERM unset" : ", TERM=" + c.term));
        ScratchGameDir dir;
        // A bare name unsets the variable, while NAME=value sets it. SDL_VIDEODRIVER must be
        // unset, since a driver named by the player would lift the display check.
        std::vector<std::string> env = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy", "CACA_DRIVER"};
        env.push_back(c.display.empty() ? "DISPLAY" : "DISPLAY=" + c.display);
        env.push_back(c.term.empty() ? "TERM" : "TERM=" + c.term);
        testing_support::ProcessResult result = runGameBinary(dir.root, env);
        EXPECT_EQ(result.exitCode, 1);
        std::vector<std::string> lines = gameLines(result.standardError);
        // This ASSERT is in the test body itself, so a failure here also skips the remaining
        // cases.
        ASSERT_EQ(lines.size(), 1u) << result.standardError;
        EXPECT_EQ(lines[0], "nubelora: cannot open the window: no display (" + c.reason + ")");
    }
}

TEST(DisplayDrivers, OnlyThoseThatShowTheGameCountAsAWindow) {
    for (const char* shows : {"x11", "wayland", "fbcon", "KMSDRM", "directfb"}) {
        EXPECT_TRUE(drawsAWindow(shows)) << shows;
    }
    // The dummy driver counts as hidden although the headless runs open the game on it: they name
    // it themselves, which is allowed.
    for (const char* hidden : {"aalib", "caca", "dummy", "offscreen"}) {
        EXPECT_FALSE(drawsAWindow(hidden)) << hidden;
    }
    // SDL gives a null driver name while video is not initialised, so null must be accepted and
    // mean no window.
    EXPECT_FALSE(drawsAWindow(nullptr));
}
