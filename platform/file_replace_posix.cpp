#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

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

// Only a directory that refuses new files sends us to the in-place path;
// any other failure to create the temporary file is an error.
bool creation_refused(int error) {
    return error == EACCES || error == EPERM;
}

// Makes sure the disk holds room for `size` bytes before the first old byte
// is overwritten, leaving the file as it was when it does not.
bool reserve_space(int fd, std::size_t size) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return false;
    off_t old_size = info.st_size;
    off_t new_size = static_cast<off_t>(size);
    if (new_size <= old_size) return true;
#ifdef FALLOC_FL_KEEP_SIZE
    // Keeping the size, a failed reservation cannot leave zeros at the end.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, old_size, new_size - old_size) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
#endif
    int error = ::posix_fallocate(fd, old_size, new_size - old_size);
    if (error == 0) return true;
    (void)::ftruncate(fd, old_size);
    return false;
}

bool rewrite_in_place(int fd, const unsigned char* data, std::size_t size) {
    return reserve_space(fd, size) && write_all(fd, data, size) &&
           ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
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
    char directory[kPathCapacity];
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

// The one temporary file, under the caller's lock. A leftover of a killed
// run is removed first; O_EXCL and O_NOFOLLOW keep anything planted under the
// name from redirecting the write.
int create_temporary(const char* temporary, bool& refused) {
    if (::unlink(temporary) != 0 && errno != ENOENT) {
        refused = creation_refused(errno);
        if (refused) return -1;
    }
    int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) refused = creation_refused(errno);
    return fd;
}

bool replace_through_temporary(int original, const char* path, const unsigned char* data,
                               std::size_t size, bool& refused) {
    struct stat info;
    if (::fstat(original, &info) != 0) return false;
    char target[kPathCapacity];
    char temporary[kPathCapacity];
    if (!target_of(path, target) || !path_beside_target(path, kTemporarySuffix, temporary)) {
        return false;
    }
    int fd = create_temporary(temporary, refused);
    if (fd < 0) return false;
    if (!fill_temporary(fd, info, data, size) || ::rename(temporary, target) != 0) {
        ::unlink(temporary);
        return false;
    }
    sync_directory_of(target);
    return true;
}

}  // namespace

bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size) {
    // Never blocking on a FIFO, and only over a regular file.
    OpenFailure failure = OpenFailure::None;
    int original = open_regular_file(path, O_WRONLY | O_CREAT, 0666, failure);
    if (original < 0) return false;
    bool refused = false;
    bool replaced = replace_through_temporary(original, path, data, size, refused);
    if (replaced || !refused) {
        // Nothing was written through `original`: its close cannot matter.
        ::close(original);
        return replaced;
    }
    bool rewritten = rewrite_in_place(original, data, size);
    return ::close(original) == 0 && rewritten;
}
