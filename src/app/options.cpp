// The command line: --help, --version, --fullscreen, --windowed, --nosound, --mute and
// --world-table URL.
#include "app/options.h"

#include <getopt.h>
#include <vector>

#include "scores/highScoreFile.h"
#include "system/worldAddress.h"

// The build names the version it was made as (the project's version); the browser build has no
// command line to print it on.
#ifndef NUBELORA_VERSION
#ifdef __EMSCRIPTEN__
#define NUBELORA_VERSION "(browser build)"
#else
#error "the build must define NUBELORA_VERSION as the project's version"
#endif
#endif

Options options = {};

static const char* const kUsage =
    "Usage: nubelora [--fullscreen | --windowed] [--nosound] [--mute] [--world-table URL] "
    "[--help] [--version]\n";

enum OptionCode {
    kHelp = 'h',
    kVersion = 'V',
    kFullscreen = 1000,
    kWindowed,
    kNoSound,
    kMute,
    kWorldTable
};

static const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"windowed", no_argument, nullptr, kWindowed},
    {"nosound", no_argument, nullptr, kNoSound},
    {"mute", no_argument, nullptr, kMute},
    {"world-table", required_argument, nullptr, kWorldTable},
    {nullptr, 0, nullptr, 0},
};

// Only an address the game may send to is taken: nothing else ever leaves the machine.
static void takeWorldTable(const char* address, Options& parsed) {
    std::string problem = worldAddressProblem(address);
    if (!problem.empty()) {
        std::fprintf(stderr, "nubelora: --world-table: %s\n",
                     printable("'" + std::string(address) + "' " + problem).c_str());
        parsed.wrong = true;
        return;
    }
    parsed.worldTable = address;
}

static void takeOption(int code, Options& parsed) {
    switch (code) {
    case kHelp:
        parsed.help = true;
        break;
    case kVersion:
        parsed.version = true;
        break;
    case kFullscreen:
        parsed.fullscreen = true;
        break;
    case kWindowed:
        parsed.fullscreen = false;
        break;
    case kNoSound:
        parsed.noSound = true;
        break;
    case kMute:
        parsed.muted = true;
        break;
    case kWorldTable:
        takeWorldTable(optarg, parsed);
        break;
    default: // '?': getopt_long has named the option on standard error
        parsed.wrong = true;
        break;
    }
}

Options parseOptions(int argc, char** argv) {
    // The reader names the program as argv[0] does; the installed launcher runs the game by its
    // full path inside the installation, which the player never typed.
    std::vector<char*> arguments(argv, argv + argc);
    static char programName[] = "nubelora";
    if (!arguments.empty()) {
        arguments[0] = programName;
    }
    arguments.push_back(nullptr);
    Options parsed = {};
    optind = 1; // a fresh reading every time, as the tests read several command lines
    int code;
    while ((code = getopt_long(argc, arguments.data(), "hV", kLongOptions, nullptr)) != -1) {
        takeOption(code, parsed);
    }
    // The game takes no file or other argument.
    if (optind < argc) {
        std::fprintf(stderr, "nubelora: unexpected argument '%s'\n", arguments[optind]);
        parsed.wrong = true;
    }
    return parsed;
}

void printUsage(std::FILE* out) {
    std::fputs(kUsage, out);
}

void printHelp(std::FILE* out) {
    printUsage(out);
    std::fputs("Fly over an endless sky, dodge what comes at you and catch the coins.\n"
               "\n"
               "  --fullscreen  start on the whole screen (F11 switches in the game)\n"
               "  --windowed    start in a window (the default)\n"
               "  --nosound     play without a sound device, silent\n"
               "  --mute        start with the sound off (M turns it on)\n"
               "  --world-table URL\n"
               "                send the scores entered to the world table at URL (http or\n"
               "                https); without it nothing leaves this machine\n"
               "  -h, --help    show this help and leave\n"
               "  -V, --version show the version and leave\n"
               "\n"
               "In the game, F1 shows every key.\n",
               out);
}

void printVersion(std::FILE* out) {
    std::fprintf(out, "nubelora %s\n", NUBELORA_VERSION);
}
