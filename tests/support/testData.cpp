// Small data the tests make for themselves.
#include "testData.h"

namespace testing_support {

namespace {
constexpr Uint32 kRate = 22050, kChannels = 2, kBytesPerSample = 2;
// The 36 are "WAVE" (4), the fmt chunk with its head (8 + 16) and the head of the data chunk (8).
constexpr Uint32 kHeaderTail = 36; // RIFF size counts the header after its own first 8 bytes
constexpr Uint32 kFormatSize = 16, kPcm = 1;
} // namespace

std::vector<Uint8> silentWave(Uint32 seconds) {
    // One second takes 22050 * 2 * 2 = 88200 bytes; past 48695 seconds the 32-bit size would wrap.
    const Uint32 dataSize = seconds * kRate * kChannels * kBytesPerSample;
    std::vector<Uint8> wave;
    auto text = [&wave](const char* four) { wave.insert(wave.end(), four, four + 4); };
    // Lowest byte first, as RIFF wants: 22050 is 0x5622 and goes out as 22 56 00 00.
    auto number = [&wave](Uint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wave.push_back(static_cast<Uint8>(value >> (8 * i)));
        }
    };
    text("RIFF");
    number(kHeaderTail + dataSize, 4);
    text("WAVE");
    text("fmt ");
    number(kFormatSize, 4);
    number(kPcm, 2);
    number(kChannels, 2);
    number(kRate, 4);
    number(kRate * kChannels * kBytesPerSample, 4);
    number(kChannels * kBytesPerSample, 2);
    number(8 * kBytesPerSample, 2);
    text("data");
    number(dataSize, 4);
    // Signed 16-bit samples are silent at zero.
    wave.resize(wave.size() + dataSize, 0);
    return wave;
}

HighScoreTable tableOf(const Rows& rows) {
    HighScoreTable table;
    for (const auto& row : rows) {
        // Rows keep the order given, unsorted; rowsOf leaves the two pointers out, so tableOf and
        // rowsOf round-trip names and scores.
        table.push_back(HighScoreEntry{row.first, row.second, nullptr, nullptr});
    }
    return table;
}

Rows rowsOf(const HighScoreTable& table) {
    Rows rows;
    for (const HighScoreEntry& entry : table) {
        rows.emplace_back(entry.name, entry.score);
    }
    return rows;
}

} // namespace testing_support
