// The command line in the GNU style: what the player asked for before the window opens.
#pragma once

#include <cstdio>
#include <string>

// What a run was asked to do; each option sets one field, the last of --fullscreen and
// --windowed wins.
struct Options {
    bool fullscreen;        // open on the whole screen instead of in a window
    bool noSound;           // play without opening a sound device
    bool muted;             // start with the sound off, whatever the settings file says
    bool help;              // print the usage and leave
    bool version;           // print the version and leave
    bool wrong;             // an option not known, or an argument: the usage line, result 2
    std::string worldTable; // --world-table: where the scores entered are sent; empty for nowhere
};

// The process result of a command line the game does not understand.
constexpr int kUsageResult = 2;

extern Options options; // the options of this run; all false when the game was given none

// Reads the command line; an unknown option is named on standard error by the reader itself.
Options parseOptions(int argc, char** argv);
// The whole --help text.
void printHelp(std::FILE* out);
// "nubelora VERSION", from the version the build was made as.
void printVersion(std::FILE* out);
// The one line an unknown option gets, after the reader's own.
void printUsage(std::FILE* out);
