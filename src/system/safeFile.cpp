// Bounded reading, safe replacement and locking of small files, on POSIX.
#include "system/safeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "system/platform.h"

static constexpr std::size_t kChunkBytes = 64 * 1024;
static constexpr int kMaxLinkHops = 40;      // the kernel's own limit for one path
static constexpr int kLockAttempts = 8;      // the file replaced under the game this often in a row
static constexpr mode_t kNewFileMode = 0666; // before the umask, as any program creates files
static const char* const kNewFileInfix = ".new-"; // then six letters or digits, mkostemp's
static constexpr std::size_t kRandomLetters = 6;
static const char* const kJournalSuffix = ".rewrite";
static const char* const kBackupSuffix = ".bak";

int (*lockCall)(int fd, int operation) = flock;

static std::string errnoText() {
    return std::strerror(errno);
}

// Opening never waits for a FIFO's writer or a device, and never takes a terminal.
static int openWithoutBlocking(const std::string& path, int flags) {
    return open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kNewFileMode);
}

// A regular file only: a FIFO, a device or a directory could block, never end, or is no table.
static std::string openRegular(const std::string& path, int* fd, bool* missing = nullptr) {
    *fd = openWithoutBlocking(path, O_RDONLY);
    if (*fd < 0) {
        if (missing != nullptr) {
            *missing = errno == ENOENT;
        }
        return errnoText();
    }
    struct stat info;
    if (fstat(*fd, &info) != 0) {
        info.st_mode = 0;
    }
    if (!S_ISREG(info.st_mode)) {
        std::string why = S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
        close(*fd);
        *fd = -1;
        return why;
    }
    return "";
}

// Appends what one read returns; false at the end of the file or on an error (why then says).
static bool readChunk(int fd, std::size_t most, std::string& bytes, std::string& why) {
    char buffer[kChunkBytes];
    ssize_t got;
    do {
        got = read(fd, buffer, most < sizeof buffer ? most : sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        why = "read error: " + errnoText();
        return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    return got > 0;
}

FileContents readRegularFile(const std::string& path, std::size_t limit) {
    FileContents contents{FileContents::kRead, "", false, ""};
    int fd;
    bool missing = false;
    contents.why = openRegular(path, &fd, &missing);
    if (fd < 0) {
        contents.status = missing ? FileContents::kMissing : FileContents::kRefused;
        return contents;
    }
    // One byte past the limit tells a file of exactly the limit from a longer one.
    while (contents.bytes.size() <= limit &&
           readChunk(fd, limit + 1 - contents.bytes.size(), contents.bytes, contents.why)) {
    }
    close(fd);
    contents.complete = contents.why.empty() && contents.bytes.size() <= limit;
    if (contents.bytes.size() > limit) {
        contents.bytes.resize(limit);
        contents.why = "it is longer than " + std::to_string(limit) + " bytes";
    }
    return contents;
}

static std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

static std::string linkTarget(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    return length <= 0 ? "" : std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::string target = linkTarget(current);
        if (target.empty()) {
            return current;
        }
        current = target[0] == '/' ? target : directoryOf(current) + target;
    }
    return current;
}

std::string writeProtection(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return "";
    }
    // Root may write anything; a table without a single write bit was still meant to stay.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return "the file is read-only";
    }
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return errnoText();
    }
    return "";
}

static bool inGroup(gid_t group) {
    if (getegid() == group) {
        return true;
    }
    int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    count = getgroups(count, groups.data());
    return count > 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.end();
}

bool canReplaceKeepingOwnership(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || geteuid() == 0) {
        return true;
    }
    return info.st_uid == geteuid() && inGroup(info.st_gid);
}

// The new file takes the old one's owner (only root can give it), group and permission bits, so
// a table shared by a group stays shared. A missing old file gives the player's own.
static std::string takeOwnership(int fd, const std::string& model) {
    struct stat info;
    if (stat(model.c_str(), &info) != 0) {
        mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, kNewFileMode & ~mask) == 0 ? "" : errnoText();
    }
    uid_t owner = geteuid() == 0 ? info.st_uid : static_cast<uid_t>(-1);
    if (fchown(fd, owner, info.st_gid) != 0) {
        return "cannot keep the file's group: " + errnoText();
    }
    return fchmod(fd, info.st_mode & 07777) == 0 ? "" : errnoText();
}

// A copy of a file whose group cannot be given: what its group might do, only everyone may, so
// the player's own group gains nothing by it.
static std::string takeNearOwnership(int fd, const std::string& model) {
    if (takeOwnership(fd, model).empty()) {
        return "";
    }
    struct stat info;
    if (stat(model.c_str(), &info) != 0) {
        return errnoText();
    }
    mode_t others = info.st_mode & 07;
    return fchmod(fd, (info.st_mode & 0707) | (others << 3)) == 0 ? "" : errnoText();
}

static std::string writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return errnoText();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return "";
}

// The data between offset and end copied to the same place of the new file.
static std::string copyRange(int from, int to, off_t offset, off_t end) {
    char buffer[kChunkBytes];
    while (offset < end) {
        std::size_t most = static_cast<std::size_t>(std::min<off_t>(end - offset, kChunkBytes));
        ssize_t got = pread(from, buffer, most, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? "read error: " + errnoText() : "";
        }
        if (lseek(to, offset, SEEK_SET) < 0) {
            return errnoText();
        }
        std::string why = writeAll(to, buffer, static_cast<std::size_t>(got));
        if (!why.empty()) {
            return why;
        }
        offset += got;
    }
    return "";
}

// Where the next run of data at or after offset begins and ends. A file system (or a platform)
// that cannot tell holes from data has all of it as data.
static void nextDataRun(int fd, off_t offset, off_t size, off_t* data, off_t* hole) {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    *data = lseek(fd, offset, SEEK_DATA);
    if (*data < 0) {
        *data = errno == ENXIO ? size : offset; // ENXIO: nothing but a hole to the end
    }
    *hole = *data < size ? lseek(fd, *data, SEEK_HOLE) : size;
    *hole = *hole < *data ? size : *hole;
#else
    (void)fd;
    *data = offset;
    *hole = size;
#endif
}

// Only the file's data is copied: a hole (a sparse gigabyte of nothing) stays a hole.
static std::string copyInto(int to, const std::string& source) {
    int from;
    std::string why = openRegular(source, &from);
    if (from < 0) {
        return "cannot read " + source + ": " + why;
    }
    struct stat info;
    off_t size = fstat(from, &info) == 0 ? info.st_size : 0;
    for (off_t offset = 0; why.empty() && offset < size;) {
        off_t data;
        off_t hole;
        nextDataRun(from, offset, size, &data, &hole);
        why = copyRange(from, to, data, hole);
        offset = hole;
    }
    if (why.empty() && ftruncate(to, size) != 0) {
        why = errnoText();
    }
    close(from);
    return why;
}

// A write past the player's file-size limit would kill the game with SIGXFSZ mid-save; ignored,
// it fails the write instead and the save can clean up.
struct FileSizeSignalIgnored {
    struct sigaction previous;
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous, nullptr); }
};

// A failure here can no longer undo a rename; it only means the new name may not survive a power
// cut.
static void syncDirectoryOf(const std::string& path) {
    std::string directory = directoryOf(path);
    int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The new file gets a name of its own beside the old one, created exclusively: nothing planted
// under a guessable name is followed, and two games never write into the same new file. Its
// pattern is the game's own, so a save that never finished can be swept later.
static std::string replaceThrough(const std::string& path,
                                  const std::function<std::string(int)>& own,
                                  const std::function<std::string(int)>& fill) {
    std::string pattern = path + kNewFileInfix + std::string(kRandomLetters, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileSizeSignalIgnored guard;
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return "cannot create a new file beside it: " + errnoText();
    }
    std::string why = own(fd);
    why = why.empty() ? fill(fd) : why;
    if (why.empty() && fsync(fd) != 0) {
        why = errnoText();
    }
    if (close(fd) != 0 && why.empty()) {
        why = errnoText();
    }
    if (why.empty() && std::rename(name.data(), path.c_str()) != 0) {
        why = errnoText();
    }
    if (!why.empty()) {
        unlink(name.data());
        return why;
    }
    syncDirectoryOf(path);
    keepWrittenFiles();
    return "";
}

std::string journalOf(const std::string& path) {
    return path + kJournalSuffix;
}

static std::string writeAllAt(int fd, const std::string& bytes) {
    if (lseek(fd, 0, SEEK_SET) < 0) {
        return errnoText();
    }
    std::string why = writeAll(fd, bytes.data(), bytes.size());
    if (why.empty() && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        why = errnoText();
    }
    if (why.empty() && fsync(fd) != 0) {
        why = errnoText();
    }
    return why;
}

// The file itself, for writing, never a planted link, FIFO or device.
static std::string openForRewrite(const std::string& path, int* fd) {
    *fd = openWithoutBlocking(path, O_WRONLY | O_NOFOLLOW);
    if (*fd < 0) {
        return "cannot open it for writing: " + errnoText();
    }
    struct stat info;
    if (fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(*fd);
        *fd = -1;
        return "it is not a regular file";
    }
    return "";
}

// The journal stands, whole and on disk, before the first byte of the file changes; it goes only
// once the file holds the same. A game killed in between leaves the journal, which the next save
// finishes and every reading takes instead of the file.
static std::string rewriteInPlace(const std::string& path, const std::string& bytes) {
    int fd;
    std::string why = openForRewrite(path, &fd);
    if (!why.empty()) {
        return why;
    }
    why = replaceThrough(
        journalOf(path), [&](int journal) { return takeNearOwnership(journal, path); },
        [&](int journal) { return writeAll(journal, bytes.data(), bytes.size()); });
    if (!why.empty()) {
        close(fd);
        return "cannot write the new table beside it first: " + why;
    }
    FileSizeSignalIgnored guard;
    why = writeAllAt(fd, bytes);
    close(fd);
    if (why.empty()) {
        unlink(journalOf(path).c_str());
        syncDirectoryOf(path);
    }
    // On failure the journal holds the table for the next save to finish: nothing is lost.
    return "";
}

std::string replaceFile(const std::string& path, const std::string& bytes, bool inPlace) {
    struct stat info;
    if (inPlace && stat(path.c_str(), &info) == 0) {
        return rewriteInPlace(path, bytes);
    }
    return replaceThrough(
        path, [&](int fd) { return takeOwnership(fd, path); },
        [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

std::string finishInterruptedRewrite(const std::string& path) {
    const std::string journal = journalOf(path);
    FileContents kept = readRegularFile(journal, kChunkBytes * 2);
    if (kept.status == FileContents::kMissing) {
        return "";
    }
    if (kept.status == FileContents::kRefused || !kept.complete) {
        return "an interrupted save left " + journal + ", which cannot be read: " + kept.why;
    }
    int fd;
    std::string why = openForRewrite(path, &fd);
    if (!why.empty()) {
        return why;
    }
    FileSizeSignalIgnored guard;
    why = writeAllAt(fd, kept.bytes);
    close(fd);
    if (!why.empty()) {
        return "cannot finish an interrupted save: " + why;
    }
    unlink(journal.c_str());
    syncDirectoryOf(path);
    return "";
}

static std::string backupName(const std::string& path, int number) {
    return path + kBackupSuffix + (number == 1 ? "" : "." + std::to_string(number));
}

// The first backup name nothing stands under; when all are taken, the oldest backup goes.
static std::string freeBackupName(const std::string& path) {
    std::string oldest;
    time_t oldestTime = 0;
    for (int number = 1; number <= kMostBackups; ++number) {
        std::string name = backupName(path, number);
        struct stat info;
        if (lstat(name.c_str(), &info) != 0) {
            return errno == ENOENT ? name : "";
        }
        // Only a backup is removed: a link or anything else under such a name stays.
        if (S_ISREG(info.st_mode) && (oldest.empty() || info.st_mtime < oldestTime)) {
            oldest = name;
            oldestTime = info.st_mtime;
        }
    }
    return !oldest.empty() && unlink(oldest.c_str()) == 0 ? oldest : "";
}

std::string keepAside(const std::string& path, bool mayLink, std::string* keptAs) {
    std::string name = freeBackupName(path);
    if (name.empty()) {
        return "no free name for a backup beside it";
    }
    *keptAs = name;
    // A second name for the same file: the rename that follows leaves the old file to it alone.
    if (mayLink && link(path.c_str(), name.c_str()) == 0) {
        syncDirectoryOf(path);
        return "";
    }
    return replaceThrough(
        name, [&](int fd) { return takeNearOwnership(fd, path); },
        [&](int fd) { return copyInto(fd, path); });
}

void removeBackup(const std::string& name) {
    unlink(name.c_str());
}

// The new files of the table, of its journal and of its backups: path, perhaps a suffix of
// its own, then the game's infix and six letters or digits.
static bool isLeftoverName(const std::string& name, const std::string& base) {
    std::size_t tail = std::string(kNewFileInfix).size() + kRandomLetters;
    if (name.size() < base.size() + tail || name.compare(0, base.size(), base) != 0) {
        return false;
    }
    std::size_t infix = name.size() - tail;
    if (name.compare(infix, tail - kRandomLetters, kNewFileInfix) != 0 ||
        (infix > base.size() && name[base.size()] != '.')) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(infix + tail - kRandomLetters),
                       name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9');
                       });
}

void sweepLeftovers(const std::string& path) {
    std::string directory = directoryOf(path);
    std::string base = path.substr(directory.size());
    DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
    if (entries == nullptr) {
        return;
    }
    time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        struct stat info;
        if (!isLeftoverName(name, base) ||
            fstatat(dirfd(entries), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(info.st_mode) && now - info.st_mtime > kLeftoverAgeSeconds) {
            unlinkat(dirfd(entries), name.c_str(), 0);
        }
    }
    closedir(entries);
}

static bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An empty file reads as an empty table, as a missing one does: making it before the lock is
// held changes nothing another game could read.
static std::string createEmpty(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && errno != EEXIST) {
        return "cannot create it: " + errnoText();
    }
    if (fd >= 0) {
        close(fd);
    }
    return "";
}

static bool noLocksHere(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// The lock is on the table's own file, which the save replaces by a rename: a lock taken on a
// file that was renamed over meanwhile guards nothing, so the path is checked after locking.
LockState lockFileItself(const std::string& path, FileLock* lock, std::string* why) {
    lock->fd = -1;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd = openWithoutBlocking(path, O_RDONLY | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) {
            *why = createEmpty(path);
            if (!why->empty()) {
                return LockState::kFailed;
            }
            continue;
        }
        struct stat held;
        if (fd < 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            *why = fd < 0 ? "cannot open it: " + errnoText() : "it is not a regular file";
            if (fd >= 0) {
                close(fd);
            }
            return LockState::kFailed;
        }
        if (lockCall(fd, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            if (noLocksHere(error)) {
                lock->fd = fd;
                *why = std::strerror(error);
                return LockState::kUnsupported;
            }
            close(fd);
            if (error == EINTR) {
                continue;
            }
            *why = error == EWOULDBLOCK ? "another game holds its lock" : std::strerror(error);
            return error == EWOULDBLOCK ? LockState::kBusy : LockState::kFailed;
        }
        struct stat named;
        if (stat(path.c_str(), &named) == 0 && sameFile(held, named)) {
            lock->fd = fd;
            return LockState::kHeld;
        }
        close(fd);
    }
    *why = "another game kept replacing it";
    return LockState::kBusy;
}

void unlockFile(FileLock* lock) {
    if (lock->fd >= 0) {
        close(lock->fd); // closing releases the lock
        lock->fd = -1;
    }
}
