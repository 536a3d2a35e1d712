// The file system work behind the high-score file, in one place so another platform can replace
// it: bounded reading of regular files, replacement that keeps a shared file's owner, group and
// mode, backups that never overwrite one another, and a lock that never waits. Every failure
// comes back as a short reason; an empty reason means success.
#pragma once

#include <cstddef>
#include <string>

struct FileContents {
    enum Status { kMissing, kRead, kRefused } status;
    std::string bytes; // at most the limit asked for
    bool complete;     // the bytes are the whole file
    std::string why;   // why it was refused, or why the reading stopped short
};

// Reads at most limit bytes of a regular file, without ever blocking on a FIFO or a device: those
// and directories are refused.
FileContents readRegularFile(const std::string& path, std::size_t limit);

// The file a save replaces: the path with every symbolic link followed, even to a missing target.
std::string followLinks(const std::string& path);

// Why the file may not be written by this player (no write permission, no write bit at all), or
// empty when it may (or does not exist).
std::string writeProtection(const std::string& path);

// Where a rewrite in place keeps the new contents until the file holds them: while it exists it,
// not the file, is what the file holds.
std::string journalOf(const std::string& path);

// Whether a new file made by this player can carry the old file's owner, group and mode exactly,
// so that replacing it by a rename takes nobody's access away.
bool canReplaceKeepingOwnership(const std::string& path);

// Replaces the contents of path with bytes; path keeps its owner, group and mode (a missing path
// is created with the player's umask). With inPlace false a new file made beside it is renamed
// over it; with inPlace true the bytes go first to the journal and then into the file itself.
// Either way a failure leaves what path holds as it was (or, once the journal stands, as the
// journal says), and no reader that honours the journal ever sees half of it.
std::string replaceFile(const std::string& path, const std::string& bytes, bool inPlace);

// Copies into the file itself what an interrupted rewrite left in the journal, then removes the
// journal. Nothing to do without one.
std::string finishInterruptedRewrite(const std::string& path);

// Keeps the file as it stands now under the first free name of path.bak, path.bak.2 ...
// path.bak.N (the oldest of them goes when all are taken), never overwriting another file. With
// mayLink the backup is the same file under a second name (nothing is copied, however large);
// else a copy that keeps the holes of a sparse file. keptAs says the name used.
std::string keepAside(const std::string& path, bool mayLink, std::string* keptAs);
constexpr int kMostBackups = 10;
// Removes a backup keepAside made, when the save it was made for failed.
void removeBackup(const std::string& name);

// Removes new files of a save that never finished (the game was killed while saving): the
// game's own pattern beside path, untouched for longer than any save takes.
void sweepLeftovers(const std::string& path);
constexpr long kLeftoverAgeSeconds = 10 * 60;

struct FileLock {
    int fd; // -1 when not held
};
enum class LockState {
    kHeld,        // this game alone may change the file now
    kBusy,        // another game holds it: try again later
    kUnsupported, // the file system keeps no locks: the file is open but not locked
    kFailed       // the file cannot be opened or locked (why says)
};
extern int (*lockCall)(int fd, int operation); // flock, unless a test stands in for it
// Takes an exclusive advisory lock on the file itself (created empty if missing), never waiting:
// every player who may read and write it can take it, whatever the umask of the one who made it.
LockState lockFileItself(const std::string& path, FileLock* lock, std::string* why);
void unlockFile(FileLock* lock);
