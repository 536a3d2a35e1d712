// The sound settings file: read leniently at start-up, replaced whole at every change.
#include "scores/settingsFile.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "scores/highScoreFile.h"
#include "system/platform.h"
#include "system/safeFile.h"

// Turns the sound level, with whatever lines MoreSettings adds, into "key=value" text and back,
// and moves that text to and from disk. loadSettings parses into drafts first, then takes the
// sound level and the other settings over together. saveSettings writes the current soundLevel
// through replaceSettings. The two share settingsFileState: a file refused at load blocks every
// save until the next load. keepMoreSettings has to run before loadSettings, or a line of the
// other settings makes the whole text fail.
const char* const kSettingsName = "settings.txt";

static const char* const kMutedKey = "muted";
static const char* const kVolumeKey = "volume";

// A whole number in [low, high] written plainly, digits only.
static bool readNumber(const std::string& text, int low, int high, int* value) {
    // Three digits at most keep std::stoi far from overflow, and with digits only it has nothing
    // to throw on. Leading zeros pass, so "05" reads as 5, while "+5", " 5" and an empty text do
    // not.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    int number = std::stoi(text);
    if (number < low || number > high) {
        return false;
    }
    *value = number;
    return true;
}

static MoreSettings more = {nullptr, nullptr, nullptr, nullptr};

void keepMoreSettings(const MoreSettings& settings) {
    more = settings;
}

static bool readLine(const std::string& line, SoundLevel* level) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    int number = 0;
    if (key == kMutedKey && readNumber(value, 0, 1, &number)) {
        level->muted = number == 1;
        return true;
    }
    if (key == kVolumeKey && readNumber(value, kQuietestStep, kLoudestStep, &number)) {
        level->step = number;
        return true;
    }
    // A line of the sound's own with a value out of range ends up here too: "muted=2" is a setting
    // only if the other module takes it.
    return more.read != nullptr && more.read(key, value);
}

bool readSettings(const std::string& text, SoundLevel* level, std::string* why) {
    // Values gather in a local draft, so *level is untouched when a later line fails. Sound keys
    // that do not appear keep their defaults, an empty text is valid, and of two lines with the
    // same sound key the last wins.
    SoundLevel read = kDefaultSoundLevel;
    if (more.begin != nullptr) {
        more.begin();
    }
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at the text's size: for "muted=1" find gives npos,
        // end becomes 7, start 8, and the loop stops.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines count as well, so the number given in why is the line's place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (!readLine(line, &read)) {
            *why = "line " + std::to_string(number) + " is not a setting";
            return false;
        }
    }
    *level = read;
    return true;
}

std::string settingsText(const SoundLevel& level) {
    return std::string(kMutedKey) + "=" + (level.muted ? "1" : "0") + "\n" + kVolumeKey + "=" +
           std::to_string(level.step) + "\n" + (more.text != nullptr ? more.text() : "");
}

SettingsFileState settingsFileState;

static void say(const char* path, const std::string& what) {
    std::fprintf(stderr, "nubelora: %s\n", printable(std::string(path) + ": " + what).c_str());
}

// The file itself, or the journal of a rewrite in place that stopped half-way, with its links
// followed only where they may be.
static FileContents savedSettings(const char* path) {
    std::string why;
    std::string file = followOwnLinks(path, &why);
    if (file.empty()) {
        return FileContents{FileContents::kRefused, "", false, why};
    }
    std::vector<std::string> distrusted;
    FileContents contents = readSavedFile(file, kMaxSettingsFileBytes, &distrusted);
    for (const std::string& journal : distrusted) {
        say(path, journal + " is not the game's own unfinished save; it is left alone");
    }
    return contents;
}

void loadSettings(const char* path) {
    soundLevel = kDefaultSoundLevel;
    settingsFileState = SettingsFileState{};
    FileContents file = savedSettings(path);
    if (file.status == FileContents::kMissing) {
        return;
    }
    if (file.status == FileContents::kRefused) {
        settingsFileState.refused = true;
        say(path, "cannot be read (" + file.why +
                      "); the sound plays at its defaults, and the file is left as it is");
        return;
    }
    std::string why = file.complete ? "" : "it is too long";
    SoundLevel read = kDefaultSoundLevel;
    if (why.empty() && readSettings(file.bytes, &read, &why)) {
        // keep runs last, once every line has parsed, and soundLevel is taken only if it agrees.
        // On the failures from here on refused stays false, so the next save may replace a damaged
        // file.
        if (more.keep == nullptr || more.keep()) {
            soundLevel = read;
            return;
        }
        why = "two players share a key, or a player has a key no player may take; the keys stay "
              "at their defaults too";
    }
    say(path, why + "; the sound plays at its defaults");
}

// As the table is saved: links followed only where they may be, an unfinished rewrite finished
// first, and a file shared in a group's directory rewritten in place when a new file could not
// keep its owner, group, mode, other names and attributes.
static std::string replaceSettings(const char* path) {
    std::string why;
    std::string file = followOwnLinks(path, &why);
    if (file.empty()) {
        return why;
    }
    std::vector<std::string> distrusted;
    // Each step gives an empty string on success and runs only while why is empty, so the first
    // failure skips the rest and its reason reaches saveSettings.
    why = finishInterruptedRewrite(file, kMaxSettingsFileBytes, &distrusted);
    if (why.empty()) {
        why = writeProtection(file);
    }
    if (why.empty()) {
        why = replaceFile(file, settingsText(soundLevel), !canReplaceKeepingOwnership(file));
    }
    return why;
}

bool saveSettings(const char* path) {
    // loadSettings has already said why the file was refused, so this returns without another
    // line.
    if (settingsFileState.refused) {
        return false;
    }
    std::string why = replaceSettings(path);
    if (why.empty()) {
        keepWrittenFiles();
        return true;
    }
    if (!settingsFileState.toldNotSaved) {
        say(path, "the sound settings could not be saved (" + why + ")");
        settingsFileState.toldNotSaved = true;
    }
    return false;
}
