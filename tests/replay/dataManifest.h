// The manifest of data/ kept beside the replay's digests: the SHA-256 of every built file the
// screens were recorded from, so the replay can say the pictures differ before any pass does.
#pragma once

#include <string>
#include <vector>

namespace replay {

// The SHA-256 of some bytes, as 64 lowercase hexadecimal digits.
std::string sha256Hex(const std::string& bytes);

// Whether a file of data/ is the music or ambience that lame and oggenc encode: their bytes differ
// between encoder versions and processors, so a distribution's build judges them by ear, as
// tools/dataManifest.py's --sounds-by-ear does.
bool encodedSound(const std::string& name);

// One line for each file the manifest names whose bytes in dataDir differ or are missing, in the
// manifest's order; empty when every file matches. A manifest that cannot be read gives one line.
// Without withEncodedSounds the music and the ambience are left out.
std::vector<std::string> dataDifferences(const std::string& dataDir, const std::string& manifest,
                                         bool withEncodedSounds = true);

} // namespace replay
