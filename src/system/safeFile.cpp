// Bounded reading, safe replacement and locking of small files, on POSIX.
#include "system/safeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include "system/platform.h"

static constexpr std::size_t kChunkBytes = 64 * 1024;
static constexpr int kMaxLinkHops = 40;      // the kernel's own limit for one path
static constexpr int kLockAttempts = 8;      // the file replaced under the game this often in a row
static constexpr int kReopenAttempts = 8;    // the same, between looking at a file and opening it
static constexpr mode_t kNewFileMode = 0666; // before the umask, as any program creates files
static const char* const kNewFileInfix = ".new-"; // then six letters or digits, mkostemp's
static constexpr std::size_t kRandomLetters = 6;
static const char* const kJournalSuffix = ".rewrite";
static const char* const kOwnJournalInfix = "-"; // path.rewrite-XXXXXX, when path.rewrite is taken
static const char* const kBackupSuffix = ".bak";
// An open file description's lock goes with the descriptor, not the process; a browser's file
// system knows only the process's kind, which it grants at once.
#if defined(F_OFD_SETLK) && !defined(__EMSCRIPTEN__)
static constexpr int kTryLockCommand = F_OFD_SETLK;
#else
static constexpr int kTryLockCommand = F_SETLK;
#endif

static int fcntlLock(int fd, int command, struct flock* request) {
    return fcntl(fd, command, request);
}
int (*lockCall)(int fd, int command, struct flock* request) = fcntlLock;

static std::string errnoText() {
    return std::strerror(errno);
}

static bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static std::string notRegular(const struct stat& info) {
    return S_ISLNK(info.st_mode)   ? "it is a symbolic link"
           : S_ISDIR(info.st_mode) ? "it is a directory"
                                   : "it is not a regular file";
}

// A regular file only, looked at before it is opened: a FIFO or a device is never opened (an open
// alone can block, rewind a tape or hang up a line), a link is never followed, and the file opened
// is the one looked at. Opening never waits and never takes a terminal. A file another game
// renames over this one meanwhile is looked at again: it is the newer table.
static std::string openRegular(const std::string& path, int flags, int* fd, bool* missing = nullptr,
                               struct stat* opened = nullptr) {
    *fd = -1;
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        struct stat seen;
        if (lstat(path.c_str(), &seen) != 0) {
            if (missing != nullptr) {
                *missing = errno == ENOENT;
            }
            return errnoText();
        }
        if (!S_ISREG(seen.st_mode)) {
            return notRegular(seen);
        }
        int candidate = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (candidate < 0 && errno != ELOOP && errno != ENOENT) {
            return errnoText();
        }
        struct stat info;
        if (candidate >= 0 && fstat(candidate, &info) == 0 && sameFile(info, seen)) {
            if (opened != nullptr) {
                *opened = info;
            }
            *fd = candidate;
            return "";
        }
        if (candidate >= 0) {
            close(candidate);
        }
    }
    return "it kept being replaced while it was opened";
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
    contents.why = openRegular(path, O_RDONLY, &fd, &missing);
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

static std::string directoryName(const std::string& path) {
    std::string directory = directoryOf(path);
    return directory.empty() ? "." : directory;
}

static std::string linkTarget(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    return length <= 0 ? "" : std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The kernel's protected-symlinks rule, in every directory another user may write and not only
// in sticky ones: a link planted there by anyone else could lead the game to any file this
// player may write, and copy it or write over it.
static bool linkMayBeFollowed(const struct stat& link, const std::string& path) {
    uid_t player = geteuid();
    struct stat directory;
    if (link.st_uid == player) {
        return true;
    }
    if (stat(directoryName(path).c_str(), &directory) != 0) {
        return false;
    }
    return link.st_uid == directory.st_uid ||
           (directory.st_uid == player && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

std::string followOwnLinks(const std::string& path, std::string* why) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        if (!linkMayBeFollowed(info, current)) {
            *why = current + " is a link that user " + std::to_string(info.st_uid) +
                   " made where others may write; it is not followed";
            return "";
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
    if (lstat(path.c_str(), &info) != 0) {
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

// Another user's groups as the system's user database gives them.
static bool userInGroup(uid_t user, gid_t group) {
    const passwd* entry = getpwuid(user);
    if (entry == nullptr) {
        return false;
    }
    if (entry->pw_gid == group) {
        return true;
    }
#if defined(__EMSCRIPTEN__)
    return false; // a browser's page is its only user
#else
    std::string name = entry->pw_name;
    gid_t primary = entry->pw_gid;
    int count = 16;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
        groups.resize(std::max(static_cast<std::size_t>(count), groups.size() * 2));
        count = static_cast<int>(groups.size());
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
#endif
}

// Who may write the file: its owner (who may always give themselves the right), root, a member of
// its group when the group may write, anyone when everyone may.
static bool userMayWrite(uid_t user, const struct stat& file) {
    return user == 0 || user == file.st_uid || (file.st_mode & S_IWOTH) != 0 ||
           ((file.st_mode & S_IWGRP) != 0 && userInGroup(user, file.st_gid));
}

// A journal only those who may write the file may write in turn.
static bool writableOnlyByWriters(const struct stat& journal, const struct stat& file) {
    bool everyone = (file.st_mode & S_IWOTH) != 0;
    bool group = everyone || (journal.st_gid == file.st_gid && (file.st_mode & S_IWGRP) != 0);
    return ((journal.st_mode & S_IWOTH) == 0 || everyone) &&
           ((journal.st_mode & S_IWGRP) == 0 || group);
}

std::string journalOf(const std::string& path) {
    return path + kJournalSuffix;
}

static bool isRandomLetters(const std::string& text) {
    return text.size() == kRandomLetters && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// path.rewrite, or a journal of its own made while another file held that name.
static bool isJournalName(const std::string& name, const std::string& base) {
    std::string journal = base + kJournalSuffix;
    std::string own = journal + kOwnJournalInfix;
    return name == journal ||
           (name.compare(0, own.size(), own) == 0 && isRandomLetters(name.substr(own.size())));
}

static std::vector<std::string> journalsBeside(const std::string& path) {
    std::vector<std::string> journals;
    std::string directory = directoryOf(path);
    std::string base = path.substr(directory.size());
    DIR* entries = opendir(directoryName(path).c_str());
    if (entries == nullptr) {
        return journals;
    }
    while (const dirent* entry = readdir(entries)) {
        if (isJournalName(entry->d_name, base)) {
            journals.push_back(directory + entry->d_name);
        }
    }
    closedir(entries);
    std::sort(journals.begin(), journals.end());
    return journals;
}

// Why a journal is not to be trusted, or empty; its contents when it is.
static std::string trustJournal(const std::string& journal, const struct stat& file,
                                std::size_t limit, FileContents* contents, struct stat* info) {
    if (lstat(journal.c_str(), info) != 0) {
        return errnoText();
    }
    if (!S_ISREG(info->st_mode)) {
        return notRegular(*info);
    }
    if (!userMayWrite(info->st_uid, file) || !writableOnlyByWriters(*info, file)) {
        return "it was made by user " + std::to_string(info->st_uid) +
               ", who may not write the table";
    }
    if (static_cast<std::size_t>(info->st_size) > limit) {
        return "it is longer than " + std::to_string(limit) + " bytes";
    }
    *contents = readRegularFile(journal, limit);
    if (contents->status != FileContents::kRead || !contents->complete) {
        return contents->why.empty() ? "it cannot be read whole" : contents->why;
    }
    return "";
}

struct Journal {
    std::string name; // empty: none stands
    FileContents contents;
    std::vector<std::string> finished; // emptied by a save that could not remove them
};

// The trusted journal beside path, the newest if several stand (a file system without locks).
static Journal findJournal(const std::string& path, std::size_t limit,
                           std::vector<std::string>* distrusted) {
    Journal found{"", {FileContents::kMissing, "", false, ""}, {}};
    std::vector<std::string> journals = journalsBeside(path);
    struct stat file;
    if (journals.empty() || lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return found;
    }
    struct timespec newest {};
    for (const std::string& journal : journals) {
        FileContents contents{FileContents::kMissing, "", false, ""};
        struct stat info;
        std::string why = trustJournal(journal, file, limit, &contents, &info);
        if (!why.empty()) {
            distrusted->push_back(journal + " (" + why + ")");
            continue;
        }
        bool newer = info.st_mtim.tv_sec > newest.tv_sec || (info.st_mtim.tv_sec == newest.tv_sec &&
                                                             info.st_mtim.tv_nsec > newest.tv_nsec);
        // An empty journal was finished by a save that could not remove it.
        if (contents.bytes.empty()) {
            found.finished.push_back(journal);
        } else if (found.name.empty() || newer) {
            found.name = journal;
            found.contents = contents;
            newest = info.st_mtim;
        }
    }
    return found;
}

FileContents readSavedFile(const std::string& path, std::size_t limit,
                           std::vector<std::string>* distrusted) {
    Journal journal = findJournal(path, limit, distrusted);
    return journal.name.empty() ? readRegularFile(path, limit) : journal.contents;
}

// Any attribute but the labels a new file in the same directory is given anyway: an ACL (a
// player outside the group let in) or a user's own attribute would be lost by a rename.
static bool hasExtendedAttributes(const std::string& path) {
#if defined(__linux__)
    // Labels a new file gets from its directory as the old one did (SELinux and the like).
    static const char* const kLabelPrefix = "security.";
    ssize_t size = llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) {
        return false;
    }
    std::vector<char> names(static_cast<std::size_t>(size));
    size = llistxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        if (std::strncmp(&names[at], kLabelPrefix, std::strlen(kLabelPrefix)) != 0) {
            return true;
        }
    }
    return false;
#else
    (void)path;
    return false;
#endif
}

bool canReplaceKeepingOwnership(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return true;
    }
    if (info.st_nlink > 1 || hasExtendedAttributes(path)) {
        return false;
    }
    return geteuid() == 0 || (info.st_uid == geteuid() && inGroup(info.st_gid));
}

// In a directory whose group is shared (setgid), a new file gets that group, and the group may
// read and write it whatever the umask of the player who made it: else the first player to save
// would lock every other one out.
static std::string shareWithDirectoryGroup(int fd, const std::string& path) {
    struct stat directory;
    struct stat file;
    if (stat(directoryName(path).c_str(), &directory) != 0 || fstat(fd, &file) != 0 ||
        (directory.st_mode & S_ISGID) == 0 || file.st_gid != directory.st_gid) {
        return "";
    }
    return fchmod(fd, (file.st_mode & 07777) | S_IRGRP | S_IWGRP) == 0 ? "" : errnoText();
}

// The new file takes the old one's owner (only root can give it), group and permission bits, so
// a table shared by a group stays shared. A missing old file gives the player's own.
static std::string takeOwnership(int fd, const std::string& model) {
    struct stat info;
    if (lstat(model.c_str(), &info) != 0) {
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, kNewFileMode & ~mask) != 0) {
            return errnoText();
        }
        return shareWithDirectoryGroup(fd, model);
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
    if (lstat(model.c_str(), &info) != 0) {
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
    std::string why = openRegular(source, O_RDONLY, &from);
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
    int fd = open(directoryName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

using FileStep = std::function<std::string(int)>;

// A new file with a name of its own beside target, created exclusively, owned and filled, whole on
// disk: nothing planted under a guessable name is followed, and two games never write into the
// same new file. Its pattern is the game's own, so a save that never finished can be swept later.
static std::string makeNewFile(const std::string& target, const FileStep& own, const FileStep& fill,
                               std::string* made) {
    std::string pattern = target + kNewFileInfix + std::string(kRandomLetters, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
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
    if (!why.empty()) {
        unlink(name.data());
        return why;
    }
    *made = name.data();
    return "";
}

static std::string replaceThrough(const std::string& path, const FileStep& own,
                                  const FileStep& fill) {
    FileSizeSignalIgnored guard;
    std::string made;
    std::string why = makeNewFile(path, own, fill, &made);
    if (why.empty() && std::rename(made.c_str(), path.c_str()) != 0) {
        why = errnoText();
        unlink(made.c_str());
    }
    if (!why.empty()) {
        return why;
    }
    syncDirectoryOf(path);
    keepWrittenFiles();
    return "";
}

// Gives the new file its name only where nothing stands under it: whatever another player put
// there is neither replaced nor followed. 0, or -1 with errno (EEXIST: the name is taken).
static int renameWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
#endif
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) {
        return -1;
    }
    struct stat info;
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

// A new file made whole beside name, then given that name if it is free; with orOwnName, a name
// of its own (name-XXXXXX, the letters of the new file) when another file holds it. published
// says the name used.
static std::string publishNew(const std::string& name, const FileStep& own, const FileStep& fill,
                              bool orOwnName, std::string* published) {
    FileSizeSignalIgnored guard;
    std::string made;
    std::string why = makeNewFile(name, own, fill, &made);
    if (!why.empty()) {
        return why;
    }
    *published = name;
    int result = renameWithoutReplacing(made, name);
    if (result != 0 && errno == EEXIST && orOwnName) {
        *published = name + kOwnJournalInfix + made.substr(made.size() - kRandomLetters);
        result = renameWithoutReplacing(made, *published);
    }
    if (result != 0) {
        why = errno == EEXIST ? "another file holds its name" : errnoText();
        unlink(made.c_str());
        return why;
    }
    syncDirectoryOf(name);
    keepWrittenFiles();
    return "";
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
    std::string why = openRegular(path, O_WRONLY, fd);
    return why.empty() ? "" : "cannot open it for writing: " + why;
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
    std::string journal;
    why = publishNew(
        journalOf(path), [&](int made) { return takeNearOwnership(made, path); },
        [&](int made) { return writeAll(made, bytes.data(), bytes.size()); }, true, &journal);
    if (!why.empty()) {
        close(fd);
        return "cannot write the new table beside it first: " + why;
    }
    FileSizeSignalIgnored guard;
    why = writeAllAt(fd, bytes);
    close(fd);
    if (why.empty()) {
        unlink(journal.c_str());
        syncDirectoryOf(path);
    }
    // On failure the journal holds the table for the next save to finish: nothing is lost.
    return "";
}

std::string replaceFile(const std::string& path, const std::string& bytes, bool inPlace) {
    struct stat info;
    bool exists = lstat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        return notRegular(info);
    }
    if (inPlace && exists) {
        return rewriteInPlace(path, bytes);
    }
    return replaceThrough(
        path, [&](int fd) { return takeOwnership(fd, path); },
        [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

// A finished journal must not stand: it would be read in place of every later table. In a sticky
// directory another player's cannot be removed, but it can be emptied, and an empty journal is
// one nobody reads.
static std::string retireJournal(const std::string& journal) {
    if (unlink(journal.c_str()) == 0 || errno == ENOENT) {
        return "";
    }
    std::string why = errnoText();
    int fd;
    if (!openRegular(journal, O_WRONLY, &fd).empty()) {
        return why;
    }
    why = ftruncate(fd, 0) == 0 && fsync(fd) == 0 ? "" : errnoText();
    close(fd);
    return why;
}

std::string finishInterruptedRewrite(const std::string& path, std::size_t limit,
                                     std::vector<std::string>* distrusted) {
    Journal journal = findJournal(path, limit, distrusted);
    for (const std::string& finished : journal.finished) {
        unlink(finished.c_str()); // the sticky bit may keep another player's: it stays empty
    }
    if (journal.name.empty()) {
        return "";
    }
    int fd;
    std::string why = openForRewrite(path, &fd);
    if (!why.empty()) {
        return why;
    }
    FileSizeSignalIgnored guard;
    why = writeAllAt(fd, journal.contents.bytes);
    close(fd);
    if (!why.empty()) {
        return "cannot finish an interrupted save: " + why;
    }
    why = retireJournal(journal.name);
    syncDirectoryOf(path);
    return why.empty() ? "" : "cannot remove the finished " + journal.name + ": " + why;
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
    return publishNew(
        name, [&](int fd) { return takeNearOwnership(fd, path); },
        [&](int fd) { return copyInto(fd, path); }, false, keptAs);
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
    return isRandomLetters(name.substr(infix + tail - kRandomLetters));
}

void sweepLeftovers(const std::string& path) {
    std::string base = path.substr(directoryOf(path).size());
    DIR* entries = opendir(directoryName(path).c_str());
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

// An empty file reads as an empty table, as a missing one does: making it before the lock is
// held changes nothing another game could read.
static std::string createEmpty(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        return errno == EEXIST ? "" : "cannot create it: " + errnoText();
    }
    std::string why = shareWithDirectoryGroup(fd, path);
    close(fd);
    return why;
}

static bool noLocksHere(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

static bool heldByAnother(int error) {
    return error == EAGAIN || error == EACCES;
}

// The lock is on the table's own file, which the save replaces by a rename: a lock taken on a
// file that was renamed over meanwhile guards nothing, so the path is checked after locking.
LockState lockFileItself(const std::string& path, FileLock* lock, std::string* why) {
    lock->fd = -1;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd;
        bool missing = false;
        struct stat held;
        std::string refused = openRegular(path, O_WRONLY, &fd, &missing, &held);
        if (fd < 0 && missing) {
            *why = createEmpty(path);
            if (!why->empty()) {
                return LockState::kFailed;
            }
            continue;
        }
        if (fd < 0) {
            *why = "cannot open it for writing: " + refused;
            return LockState::kFailed;
        }
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        if (lockCall(fd, kTryLockCommand, &request) != 0) {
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
            *why = heldByAnother(error) ? "another game holds its lock" : std::strerror(error);
            return heldByAnother(error) ? LockState::kBusy : LockState::kFailed;
        }
        struct stat named;
        if (lstat(path.c_str(), &named) == 0 && sameFile(held, named)) {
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

std::string ownFolder(const std::string& path, bool create, std::string* why) {
    std::string folder = followOwnLinks(path, why);
    if (folder.empty()) {
        return "";
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 && errno == ENOENT && create) {
        // The player's umask, and a shared folder's group, as any new file of the game gets.
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            *why = "cannot make it: " + errnoText();
            return "";
        }
    }
    if (lstat(folder.c_str(), &info) != 0) {
        *why = errnoText();
        return "";
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = S_ISLNK(info.st_mode) ? "it is a symbolic link" : "it is not a folder";
        return "";
    }
    return folder;
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(entries);
    std::sort(names.begin(), names.end());
    return names;
}

// A file of the player's own that no one else may change: what another user put there, or may
// still change, never stands for it.
static bool ownAndUnshared(const struct stat& file, const std::string& path) {
    uid_t player = geteuid();
    if (!S_ISREG(file.st_mode) || (file.st_uid != player && file.st_uid != 0)) {
        return false;
    }
    if ((file.st_mode & S_IWOTH) != 0) {
        return false;
    }
    struct stat folder;
    bool sharedGroup = stat(directoryName(path).c_str(), &folder) == 0 &&
                       (folder.st_mode & S_ISGID) != 0 && folder.st_gid == file.st_gid;
    return (file.st_mode & S_IWGRP) == 0 || sharedGroup;
}

bool isOwnFile(const std::string& path, std::size_t limit) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && ownAndUnshared(info, path) &&
           static_cast<std::size_t>(info.st_size) <= limit;
}

FileContents readOwnFile(const std::string& path, std::size_t limit) {
    FileContents contents{FileContents::kRefused, "", false, ""};
    int fd;
    bool missing = false;
    struct stat opened;
    contents.why = openRegular(path, O_RDONLY, &fd, &missing, &opened);
    if (fd < 0) {
        contents.status = missing ? FileContents::kMissing : FileContents::kRefused;
        return contents;
    }
    if (!ownAndUnshared(opened, path) || static_cast<std::size_t>(opened.st_size) > limit) {
        close(fd);
        contents.why = "it is not the player's own, or larger than " + std::to_string(limit);
        return contents;
    }
    contents.status = FileContents::kRead;
    while (contents.bytes.size() <= limit &&
           readChunk(fd, limit + 1 - contents.bytes.size(), contents.bytes, contents.why)) {
    }
    close(fd);
    contents.complete = contents.why.empty() && contents.bytes.size() <= limit;
    if (!contents.complete) {
        contents.status = FileContents::kRefused;
        contents.why = contents.why.empty() ? "it grew while it was read" : contents.why;
    }
    return contents;
}

// The player's umask, but writable by the player alone whatever it allows (a file others may
// change is not trusted as the player's own), and a shared folder's group: nothing of whatever
// stood at the name.
static std::string ownNewFile(int fd, const std::string& path) {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, kNewFileMode & ~mask & ~(S_IWGRP | S_IWOTH)) != 0) {
        return errnoText();
    }
    return shareWithDirectoryGroup(fd, path);
}

std::string writeOwnFile(const std::string& path, const std::string& bytes) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return notRegular(info);
    }
    return replaceThrough(
        path, [&](int fd) { return ownNewFile(fd, path); },
        [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

std::string renameRegularFile(const std::string& from, const std::string& to) {
    struct stat info;
    if (lstat(from.c_str(), &info) != 0) {
        return errnoText();
    }
    if (!S_ISREG(info.st_mode)) {
        return notRegular(info);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return errnoText();
    }
    syncDirectoryOf(to);
    keepWrittenFiles();
    return "";
}

std::string removeRegularFile(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "" : errnoText();
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        return notRegular(info);
    }
    if (unlink(path.c_str()) != 0) {
        return errnoText();
    }
    keepWrittenFiles();
    return "";
}

long long secondsSinceChanged(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<long long>(std::time(nullptr) - info.st_mtime);
}
