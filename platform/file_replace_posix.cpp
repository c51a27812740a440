#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"

namespace {

constexpr char kTempSuffix[] = ".XXXXXX";

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The path the bytes finally go to: the link's target for a symbolic link.
bool resolve_target(const char* path, char (&target)[PATH_MAX]) {
    struct stat link_info;
    if (::lstat(path, &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
        return ::realpath(path, target) != nullptr;
    }
    if (std::strlen(path) >= sizeof target) return false;
    std::strcpy(target, path);
    return true;
}

// Only a directory that refuses new files sends us to the in-place path;
// any other failure to create the temporary file is an error.
bool creation_refused(int error) {
    return error == EACCES || error == EPERM;
}

bool rewrite_in_place(int fd, const unsigned char* data, std::size_t size) {
    return write_all(fd, data, size) && ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
           ::fsync(fd) == 0;
}

// Writes the temporary file and closes it; false (with `fd` closed) on any
// error.
bool fill_temporary(int fd, const struct stat& original, const unsigned char* data,
                    std::size_t size) {
    // Owner and permission bits matter less than the ranking: where they
    // cannot be set (another user's file, a file system without them) the
    // bytes still go in. A user who may not give the file away may still keep
    // its group, so that a shared ranking stays shared. The owner first: a
    // change of owner may clear mode bits.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
    }
    (void)::fchmod(fd, original.st_mode & 07777);
    bool ok = write_all(fd, data, size) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Makes the rename itself durable; the bytes are already safe, so a failure
// here changes nothing about the result.
void sync_directory_of(const char* target) {
    char directory[PATH_MAX];
    std::strcpy(directory, target);
    char* slash = std::strrchr(directory, '/');
    if (slash == nullptr) {
        std::strcpy(directory, ".");
    } else if (slash == directory) {
        slash[1] = '\0';
    } else {
        *slash = '\0';
    }
    int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool replace_through_temporary(int original, const char* target, const unsigned char* data,
                               std::size_t size, bool& refused) {
    struct stat info;
    if (::fstat(original, &info) != 0) return false;
    char temporary[PATH_MAX];
    if (std::strlen(target) + sizeof kTempSuffix > sizeof temporary) return false;
    std::strcpy(temporary, target);
    std::strcat(temporary, kTempSuffix);

    int fd = ::mkstemp(temporary);
    if (fd < 0) {
        refused = creation_refused(errno);
        return false;
    }
    if (!fill_temporary(fd, info, data, size) || ::rename(temporary, target) != 0) {
        ::unlink(temporary);
        return false;
    }
    sync_directory_of(target);
    return true;
}

}  // namespace

bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size) {
    int original = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (original < 0) return false;
    char target[PATH_MAX];
    bool refused = false;
    bool replaced = resolve_target(path, target) &&
                    replace_through_temporary(original, target, data, size, refused);
    if (replaced || !refused) {
        // Nothing was written through `original`: its close cannot matter.
        ::close(original);
        return replaced;
    }
    bool rewritten = rewrite_in_place(original, data, size);
    return ::close(original) == 0 && rewritten;
}
