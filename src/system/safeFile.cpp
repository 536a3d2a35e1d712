// Bounded reading, safe replacement and locking of small files, on POSIX.
#include "system/safeFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "system/platform.h"

static constexpr std::size_t kChunkBytes = 64 * 1024;
static constexpr int kMaxLinkHops = 40; // the kernel's own limit for one path
static constexpr long kLockPollMs = 5;
static constexpr long kLockWaitMs = 5000;
static constexpr long kNanosecondsPerMs = 1000 * 1000;
static constexpr mode_t kNewFileMode = 0666; // before the umask, as any program creates files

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

// The new file takes the old one's group and permission bits (and, for root, its owner), so a
// table shared by a group stays shared.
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

static std::string copyInto(int to, const std::string& source) {
    int from;
    std::string why = openRegular(source, &from);
    if (from < 0) {
        return "cannot read " + source + ": " + why;
    }
    std::string chunk;
    while (why.empty() && readChunk(from, kChunkBytes, chunk, why)) {
        why = writeAll(to, chunk.data(), chunk.size());
        chunk.clear();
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

// The rename is already done, so a failure here can no longer keep the old file; it only means
// the new name may not survive a power cut.
static void syncDirectoryOf(const std::string& path) {
    std::string directory = directoryOf(path);
    int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The new file gets a name of its own beside the old one, created exclusively: nothing planted
// under a guessable name is followed, and two games never write into the same new file.
static std::string replaceThrough(const std::string& path, const std::string& model,
                                  const std::function<std::string(int)>& fill) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileSizeSignalIgnored guard;
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return "cannot create a new file beside it: " + errnoText();
    }
    std::string why = takeOwnership(fd, model);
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

std::string replaceFile(const std::string& path, const std::string& bytes,
                        const std::string& model) {
    return replaceThrough(path, model,
                          [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

std::string replaceWithCopy(const std::string& path, const std::string& source) {
    return replaceThrough(path, source, [&](int fd) { return copyInto(fd, source); });
}

// The lock's wait is in real time, whatever clock the game's frames run on.
static void waitBeforeRetrying(long ms) {
    struct timespec pause {
        0, ms* kNanosecondsPerMs
    };
    nanosleep(&pause, nullptr);
}

std::string lockFile(const std::string& path, FileLock* lock) {
    // A planted link is not followed, and a FIFO put in its place cannot block the game.
    lock->fd = openWithoutBlocking(path, O_RDONLY | O_CREAT | O_NOFOLLOW);
    if (lock->fd < 0) {
        return "cannot open the lock " + path + ": " + errnoText();
    }
    int error = EWOULDBLOCK;
    for (long waited = 0; waited < kLockWaitMs; waited += kLockPollMs) {
        if (flock(lock->fd, LOCK_EX | LOCK_NB) == 0) {
            return "";
        }
        error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            break;
        }
        waitBeforeRetrying(kLockPollMs);
    }
    std::string why = error == EWOULDBLOCK ? "another game kept it locked" : std::strerror(error);
    unlockFile(lock);
    return why;
}

void unlockFile(FileLock* lock) {
    if (lock->fd >= 0) {
        close(lock->fd); // closing releases the lock
        lock->fd = -1;
    }
}
