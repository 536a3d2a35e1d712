// Feeds arbitrary bytes to the recording's reader: it must never crash, hang or read past the
// end; a recording it accepts keeps to the format's limits, and written again it reads back as
// the same game.
#include <cstdint>
#include <cstdlib>

#include "play/recording.h"

static void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

static bool sameGame(const Recording& a, const Recording& b) {
    const RecordingHeader &x = a.header, &y = b.header;
    return x.version == y.version && x.gameVersion == y.gameVersion && x.players == y.players &&
           x.seed == y.seed && x.startTicks == y.startTicks && x.coinFrame == y.coinFrame &&
           x.coinXVel == y.coinXVel && x.coinYVel == y.coinYVel && a.passes == b.passes;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadResult read = readRecording(data, size);
    if (!read.ok()) {
        require(!read.message.empty() && read.recording.passes.empty());
        return 0;
    }
    const Recording& game = read.recording;
    require(size <= kMostRecordingBytes);
    require(!game.passes.empty() && game.passes.size() <= kMostRecordedPasses);
    require(game.header.players == 1 || game.header.players == 2);
    std::uint64_t span = 0;
    std::uint32_t last = game.header.startTicks;
    for (const PassInput& pass : game.passes) {
        span += pass.ticks - last; // never back: the reader refuses that
        last = pass.ticks;
        require((pass.inputs & ~kAllInputBits) == 0);
        require(game.header.players == 2 || heldBits(pass.inputs, 1, kHeldKeysShift) == 0);
    }
    require(span <= kMostRecordedMs);
    const std::vector<std::uint8_t> again = writeRecording(game);
    ReadResult reread = readRecording(again.data(), again.size());
    require(reread.ok() && sameGame(reread.recording, game));
    // The writer codes runs at least as tightly as any file the reader accepts.
    require(again.size() <= size);
    return 0;
}
