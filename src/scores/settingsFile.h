// The player's settings, kept beside the high-score table: "muted=0" and "volume=5" lines, and
// the lines of the other settings the game keeps there (the players' keys).
#pragma once

#include <string>

#include "media/volume.h"
#include "system/dataFolder.h"

extern const char* const kSettingsName; // "settings.txt", in the data folder

constexpr std::size_t kMaxSettingsFileBytes = 4 * 1024;

// The settings the file keeps beside the sound's, read and written by their own module: begin
// starts a fresh draft, read takes one line of theirs (false for a line that is none), keep makes
// the draft the settings once the whole text has been read (false if it does not hold together),
// and text gives their lines as they are now.
struct MoreSettings {
    void (*begin)();
    bool (*read)(const std::string& key, const std::string& value);
    bool (*keep)();
    std::string (*text)();
};
// Set once at start-up; without it the file holds the sound's settings alone.
void keepMoreSettings(const MoreSettings& more);

// The level a settings text holds; false (with why) for a text that is not one, which the game
// then plays at the defaults. The other settings' lines go to their draft, kept only by
// loadSettings.
bool readSettings(const std::string& text, SoundLevel* level, std::string* why);
std::string settingsText(const SoundLevel& level);

// What this run knows of the file: one refused at start-up (a planted link, a device, a file that
// cannot be read) is never written, and a save that fails is said once.
struct SettingsFileState {
    bool refused = false;
    bool toldNotSaved = false;
};
extern SettingsFileState settingsFileState;

// Sets soundLevel from the file: a missing file gives the defaults; a damaged or unreadable one
// gives them too, with one line on standard error, and so does one reached through a link another
// user planted, or a device or FIFO in its place, which is then never written this run. Never a
// reason not to start.
void loadSettings(const char* path = dataFile(kSettingsName).c_str());
// Replaces the file with soundLevel, as the table is replaced: a new file renamed over the old,
// or the file rewritten in place through a journal. On failure the old file stays, and one line
// on standard error says why (once a run).
bool saveSettings(const char* path = dataFile(kSettingsName).c_str());
