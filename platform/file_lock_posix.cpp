#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

// Opens an existing regular file for reading, or for writing when it does not
// let us read it; flock works on either. -1 when neither opens, or on
// anything but a regular file. A link is never followed: the lock file is
// the file named, whatever may be planted under its name.
int open_regular(const char* path, int extra_flags, mode_t mode) {
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(path, O_RDONLY | O_NOFOLLOW | extra_flags, mode, failure);
    if (fd < 0 && failure == OpenFailure::Refused && errno == EACCES)
        fd = open_regular_file(path, O_WRONLY | O_NOFOLLOW, 0, failure);
    return fd;
}

int open_lock_file(const char* path) {
    char lock_path[kPathCapacity];
    if (!path_beside_target(path, kLockSuffix, lock_path)) return -1;
    return open_regular(lock_path, O_CREAT, 0666);
}

// The file itself, through a link if it is one.
int open_file_itself(const char* path) {
    char target[kPathCapacity];
    if (!target_of(path, target)) return -1;
    return open_regular(target, 0, 0);
}

}  // namespace

bool file_lock_open(FileLock& lock, const char* path, OpenFailure& failure) {
    lock = {-1, false, false};
    // Checked before anything is created: a missing ranking gets no lock file.
    struct stat info;
    if (::stat(path, &info) != 0) {
        failure = errno == ENOENT || errno == ENOTDIR ? OpenFailure::Missing : OpenFailure::Refused;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        failure = OpenFailure::NotRegular;
        return false;
    }
    int fd = open_lock_file(path);
    lock.on_lock_file = fd >= 0;
    if (fd < 0) fd = open_file_itself(path);
    if (fd < 0) {
        failure = OpenFailure::Refused;
        return false;
    }
    lock.handle = fd;
    failure = OpenFailure::None;
    return true;
}

bool file_lock_open_for_new(FileLock& lock, const char* path, OpenFailure& failure) {
    lock = {-1, false, false};
    int fd = open_lock_file(path);
    if (fd < 0) {
        failure = OpenFailure::Refused;
        return false;
    }
    lock = {fd, false, true};
    failure = OpenFailure::None;
    return true;
}

LockTry file_lock_try(FileLock& lock) {
    if (lock.handle < 0) return LockTry::Failed;
    for (;;) {
        if (::flock(static_cast<int>(lock.handle), LOCK_EX | LOCK_NB) == 0) {
            lock.held = true;
            return LockTry::Taken;
        }
        if (errno == EWOULDBLOCK) return LockTry::Busy;
        if (errno != EINTR) return LockTry::Failed;
    }
}

void file_lock_close(FileLock& lock) {
    if (lock.handle >= 0) {
        // Closing the descriptor releases the lock too; unlocking first makes
        // the release not depend on other descriptors of the same file.
        if (lock.held) (void)::flock(static_cast<int>(lock.handle), LOCK_UN);
        ::close(static_cast<int>(lock.handle));
    }
    lock = {-1, false, false};
}
