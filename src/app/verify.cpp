// nubelora-verify: plays one recorded game, read on standard input, through the game's own play
// code and says in one JSON line what it scored, or why it was refused. It loads the pictures
// first, then shuts itself in (no new files, no new processes) before it reads a byte of the
// recording, so a hostile recording meets a process that can touch nothing.
#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "play/playback.h"
#include "system/dataFolder.h"
#include "system/window.h"

static constexpr int kRefused = 2; // the recording was read and refused
static constexpr int kFailed = 1;  // the verifier itself could not work: no verdict

static const char* const kUsage =
    "Usage: nubelora-verify [--data DIR] < RECORDING\n"
    "Plays a recorded game of this version and prints one JSON line: its players, scores,\n"
    "length and passes, or why it was refused (exit status 2). DIR is the game's data folder\n"
    "(default: data).\n";

// A JSON string: quotes, backslashes and every control or non-ASCII byte escaped.
static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

static int sayFailure(const char* error, const std::string& message, int status) {
    std::printf("{\"ok\":false,\"error\":%s,\"message\":%s}\n", quoted(error).c_str(),
                quoted(message).c_str());
    std::fflush(stdout);
    return status;
}

static int sayResult(const PlaybackResult& result, const std::string& gameVersion) {
    if (!result.ok) {
        return sayFailure(recordingErrorName(result.error), result.message, kRefused);
    }
    std::string scores;
    for (int i = 0; i < result.players; ++i) {
        scores += (i > 0 ? "," : "") + std::to_string(result.scores[i]);
    }
    std::printf("{\"ok\":true,\"version\":%d,\"gameVersion\":%s,\"players\":%d,\"scores\":[%s],"
                "\"durationMs\":%u,\"passes\":%u}\n",
                kRecordingVersion, quoted(gameVersion).c_str(), result.players, scores.c_str(),
                result.durationMs, result.passes);
    std::fflush(stdout);
    return 0;
}

// The pictures, in the screen's format of SDL's dummy driver: no window, no sound.
static bool loadWhatPlayNeeds(std::string* why) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        *why = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, SDL_SWSURFACE);
    if (screen == nullptr) {
        *why = std::string("cannot set a video mode: ") + SDL_GetError();
        return false;
    }
    if (!loadPlayPictures()) {
        *why = std::string("cannot load the pictures: ") + SDL_GetError();
        return false;
    }
    return true;
}

// From here on the process opens no file and starts no process, and gains no rights: the
// recording it reads next can reach nothing beyond standard input and output.
static bool shutTheDoor() {
    const rlimit none{0, 0};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && setrlimit(RLIMIT_NOFILE, &none) == 0 &&
           setrlimit(RLIMIT_NPROC, &none) == 0 && setrlimit(RLIMIT_CORE, &none) == 0;
}

// Standard input to its end, but never more than one byte past the most a recording may be.
static bool readRecordingBytes(std::vector<std::uint8_t>& bytes) {
    const std::size_t most = kMostRecordingBytes + 1;
    bytes.resize(most);
    std::size_t have = 0;
    while (have < most) {
        ssize_t got = read(STDIN_FILENO, bytes.data() + have, most - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return true;
}

int main(int argc, char** argv) {
    std::string data = "data";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return kFailed;
        }
    }
    dataFolder = data.c_str();
    std::string why;
    if (!loadWhatPlayNeeds(&why)) {
        return sayFailure("verifier-failed", why, kFailed);
    }
    if (!shutTheDoor()) {
        return sayFailure("verifier-failed",
                          std::string("cannot shut itself in: ") + std::strerror(errno), kFailed);
    }
    std::vector<std::uint8_t> bytes;
    if (!readRecordingBytes(bytes)) {
        return sayFailure("verifier-failed",
                          std::string("cannot read standard input: ") + std::strerror(errno),
                          kFailed);
    }
    ReadResult read = readRecording(bytes.data(), bytes.size());
    if (!read.ok()) {
        PlaybackResult refused;
        refused.error = read.error;
        refused.message = read.message;
        return sayResult(refused, "");
    }
    return sayResult(playRecording(read.recording), read.recording.header.gameVersion);
}
