// The sound settings file: read leniently at start-up, replaced whole at every change.
#include "scores/settingsFile.h"

#include <cstdio>
#include <sstream>

#include "system/platform.h"
#include "system/safeFile.h"

const char* const kSettingsFile = "data/settings.txt";

static const char* const kMutedKey = "muted";
static const char* const kVolumeKey = "volume";

// A whole number in [low, high] written plainly, digits only.
static bool readNumber(const std::string& text, int low, int high, int* value) {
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
    return more.read != nullptr && more.read(key, value);
}

bool readSettings(const std::string& text, SoundLevel* level, std::string* why) {
    SoundLevel read = kDefaultSoundLevel;
    if (more.begin != nullptr) {
        more.begin();
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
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

void loadSettings(const char* path) {
    soundLevel = kDefaultSoundLevel;
    FileContents file = readRegularFile(path, kMaxSettingsFileBytes);
    if (file.status == FileContents::kMissing) {
        return;
    }
    std::string why = file.status == FileContents::kRefused ? file.why : "";
    if (why.empty() && !file.complete) {
        why = "it is too long";
    }
    SoundLevel read = kDefaultSoundLevel;
    if (why.empty() && readSettings(file.bytes, &read, &why)) {
        if (more.keep == nullptr || more.keep()) {
            soundLevel = read;
            return;
        }
        why = "two players share a key, or a player has a key no player may take; the keys stay "
              "at their defaults too";
    }
    std::fprintf(stderr, "nubelora: %s: %s; the sound plays at its defaults\n", path, why.c_str());
}

bool saveSettings(const char* path) {
    static bool complained = false;
    // A link is followed, as for the table: the file it names is the one replaced.
    std::string file = followLinks(path);
    std::string why = writeProtection(file);
    if (why.empty()) {
        // As for the table: a file shared in a group's directory is rewritten in place when a
        // new file could not keep its owner, group and mode.
        why = replaceFile(file, settingsText(soundLevel), !canReplaceKeepingOwnership(file));
    }
    if (why.empty()) {
        keepWrittenFiles();
        return true;
    }
    if (!complained) {
        std::fprintf(stderr, "nubelora: %s: the sound settings could not be saved (%s)\n", path,
                     why.c_str());
        complained = true;
    }
    return false;
}
