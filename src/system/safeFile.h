// The file system work behind the high-score file, in one place so another platform can replace
// it: bounded reading of regular files, replacement through a renamed temporary file, an advisory
// lock. Every failure comes back as a short reason; an empty reason means success.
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

// Replaces path in one rename by a new file holding bytes, made beside it with a unique name. It
// takes the permission bits and group of model (the old file) when that exists. On failure the
// new file is removed and path is as it was.
std::string replaceFile(const std::string& path, const std::string& bytes,
                        const std::string& model);
// The same with a byte-for-byte copy of the regular file source.
std::string replaceWithCopy(const std::string& path, const std::string& source);

struct FileLock {
    int fd; // -1 when not held
};
// Takes an exclusive advisory lock on path (created if needed), waiting a little for another
// game to finish its save.
std::string lockFile(const std::string& path, FileLock* lock);
void unlockFile(FileLock* lock);
