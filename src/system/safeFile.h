// The file system work behind the high-score and settings files, in one place so another platform
// can replace it: bounded reading of regular files, links followed only where the kernel's
// protected-symlinks rule would, replacement that keeps a shared file's owner, group, mode, names
// and extended attributes, journals trusted only from those who may write the file, backups that
// never overwrite one another, and a lock that never waits and that only a writer can take. Every
// failure comes back as a short reason; an empty reason means success.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FileContents {
    enum Status { kMissing, kRead, kRefused } status;
    std::string bytes; // at most the limit asked for
    bool complete;     // the bytes are the whole file
    std::string why;   // why it was refused, or why the reading stopped short
};

// Reads at most limit bytes of a regular file. A symbolic link, a FIFO, a device or a directory
// at path is refused without being opened, so nothing blocks and no device is touched.
FileContents readRegularFile(const std::string& path, std::size_t limit);

// The file a save of path replaces: path with its symbolic links followed, even to a missing
// target, but only links the kernel's protected-symlinks rule would follow anywhere others may
// write: one the player made, one the directory's owner made, or one in a directory nobody but the
// player may write. At any other link the result is empty and why names it.
std::string followOwnLinks(const std::string& path, std::string* why);

// Why the file may not be written by this player (no write permission, no write bit at all), or
// empty when it may (or does not exist).
std::string writeProtection(const std::string& path);

// Where a rewrite in place keeps the new contents until the file holds them: while it exists it,
// not the file, is what the file holds. When another file holds that name, a journal of its own
// (path.rewrite-XXXXXX) is made beside it instead.
std::string journalOf(const std::string& path);

// What the file holds now: while a rewrite in place is unfinished, its journal's contents, else
// the file's. A journal is trusted only when it is a regular file no larger than limit, made by
// someone who may write the file (its owner, root, a member of its group when the group may
// write it) and writable by nobody who may not; any other is left alone and listed in
// distrusted. An empty journal is one a later save finished and could not remove.
FileContents readSavedFile(const std::string& path, std::size_t limit,
                           std::vector<std::string>* distrusted);

// Whether the file can be replaced by a rename without taking anything away: a new file made by
// this player can carry its owner, group and mode exactly, and it has no second name (a hard
// link) nor extended attributes (an ACL) that the new file would not have.
bool canReplaceKeepingOwnership(const std::string& path);

// Replaces the contents of path with bytes; path keeps its owner, group and mode (a missing path
// is created with the player's umask, and with the group's read and write in a directory whose
// group is shared). With inPlace false a new file made beside it is renamed over it; with inPlace
// true the bytes go first to a journal and then into the file itself. Either way a failure leaves
// what path holds as it was (or, once the journal stands, as the journal says), and no reader that
// honours the journal ever sees half of it. Anything but a regular file at path is refused.
std::string replaceFile(const std::string& path, const std::string& bytes, bool inPlace);

// Copies into the file itself what an interrupted rewrite left in a trusted journal, then removes
// the journal (or, when the directory's sticky bit keeps another player's journal, empties it).
// Nothing to do without one; journals not trusted are listed in distrusted and left alone.
std::string finishInterruptedRewrite(const std::string& path, std::size_t limit,
                                     std::vector<std::string>* distrusted);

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

// Files of the player's own in a folder beside the table (the recordings of its rows), which no
// one else's file may stand in for.

// The folder at path, its symbolic links followed where followOwnLinks would follow them, made
// (with the player's umask) if missing; empty, and why says, when it is anything but a folder.
std::string ownFolder(const std::string& path, bool create, std::string* why);
// The names in a folder, "." and ".." left out; none when it cannot be listed.
std::vector<std::string> folderNames(const std::string& folder);
// Whether a regular file of this player's own (or root's) stands at path, no larger than limit,
// that nobody else may write: not the group, but where the folder's group is shared (setgid) and
// the file has it, nor everyone. A link, a FIFO, a device is never one, and is never opened.
bool isOwnFile(const std::string& path, std::size_t limit);
// Reads such a file whole; anything else at path is refused without being read.
FileContents readOwnFile(const std::string& path, std::size_t limit);
// A new file of the player's own with bytes (its umask's mode, but no write for anyone else
// unless the folder's group is shared), made whole beside path and renamed over whatever
// regular file, link, FIFO or device stands there (nothing there is opened or followed; a
// directory is refused).
std::string writeOwnFile(const std::string& path, const std::string& bytes);
// Gives a regular file at from the name to (whatever but a directory stood there is replaced,
// never followed); anything else at from stays.
std::string renameRegularFile(const std::string& from, const std::string& to);
// Removes the regular file at path, or a link standing there (never what it leads to); a FIFO,
// a device or a folder stays.
std::string removeRegularFile(const std::string& path);
// Seconds since a file at path was last changed, without following a link; -1 if none is there.
long long secondsSinceChanged(const std::string& path);

struct FileLock {
    int fd; // -1 when not held
};
enum class LockState {
    kHeld,        // this game alone may change the file now
    kBusy,        // another game holds it: try again later
    kUnsupported, // the file system keeps no locks: the file is open but not locked
    kFailed       // the file cannot be opened or locked (why says)
};
struct flock;
// fcntl with a lock request, unless a test stands in for it.
extern int (*lockCall)(int fd, int command, struct flock* request);
// Takes a write lock of the open file description on the file itself (created empty if missing),
// never waiting. It needs the file open for writing: every player who may write it can take it,
// whatever the umask of the one who made it, and one who may only read it cannot stop them.
LockState lockFileItself(const std::string& path, FileLock* lock, std::string* why);
void unlockFile(FileLock* lock);
