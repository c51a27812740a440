#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_lock_posix.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

LockTry lock_far_byte(const SystemCalls& calls, int fd, bool exclusive) {
    struct flock range = {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(kLockOffset);
    range.l_len = 1;
    for (;;) {
        if (calls.fcntl_lock(fd, F_OFD_SETLK, &range) == 0) return LockTry::Taken;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return LockTry::Busy;
        // EINVAL: a kernel older than open file description locks.
        if (errno != EINVAL) return LockTry::Failed;
        int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        if (calls.flock(fd, operation) == 0) return LockTry::Taken;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockTry::Busy : LockTry::Failed;
    }
}

namespace {

LockTry flock_exclusive(const SystemCalls& calls, int fd) {
    for (;;) {
        if (calls.flock(fd, LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
        if (errno == EWOULDBLOCK) return LockTry::Busy;
        if (errno != EINTR) return LockTry::Failed;
    }
}

// A lock file that we have just made gets the file's permission bits and
// group, whatever the umask, so that every user of a shared ranking can
// open it. Where that is not allowed the lock file still works for us.
void share_like(const SystemCalls& calls, int fd, const struct stat* file) {
    if (file == nullptr) return;
    (void)calls.fchown(fd, static_cast<uid_t>(-1), file->st_gid);
    (void)calls.fchmod(fd, file->st_mode & 0666);
}

// Opened for reading and writing where the user may (on NFS only a file open
// for writing takes an exclusive lock), else for either alone. -1 when the
// lock file can be neither made nor opened as a regular file. A link is
// never followed: the lock file is the file named, whatever may be planted
// under its name.
int open_lock_file(const SystemCalls& calls, const char* path, const struct stat* file,
                   bool& read_only) {
    char lock_path[kPathCapacity];
    if (!path_beside_target(calls, path, kLockSuffix, lock_path)) return -1;
    read_only = false;
    OpenFailure failure = OpenFailure::None;
    mode_t mode = file != nullptr ? 0600 : 0666;
    int fd =
        open_regular_file(calls, lock_path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode, failure);
    if (fd >= 0) {
        share_like(calls, fd, file);
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = open_regular_file(calls, lock_path, O_RDWR | O_NOFOLLOW, 0, failure);
    if (fd >= 0 || failure != OpenFailure::Refused || errno != EACCES) return fd;
    fd = open_regular_file(calls, lock_path, O_RDONLY | O_NOFOLLOW, 0, failure);
    read_only = fd >= 0;
    if (fd >= 0 || failure != OpenFailure::Refused || errno != EACCES) return fd;
    // Write access alone still allows the write lock.
    return open_regular_file(calls, lock_path, O_WRONLY | O_NOFOLLOW, 0, failure);
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file itself, its far byte locked, and still the file at its name: a
// save may have moved a new file there since it was opened.
LockTry take_file_itself(FileLock& lock, bool exclusive) {
    const SystemCalls& calls = *lock.calls;
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(calls, lock.path, exclusive ? O_RDWR : O_RDONLY, 0, failure);
    if (fd < 0) {
        // A file about to be created is not there to be locked.
        return lock.on_lock_file && failure == OpenFailure::Missing ? LockTry::Taken
                                                                    : LockTry::Failed;
    }
    LockTry attempt = lock_far_byte(calls, fd, exclusive);
    if (attempt == LockTry::Taken) {
        struct stat opened;
        struct stat named;
        if (calls.fstat(fd, &opened) != 0) {
            attempt = LockTry::Failed;
        } else if (calls.stat(lock.path, &named) != 0 || !same_file(opened, named)) {
            attempt = LockTry::Busy;
        }
    }
    if (attempt != LockTry::Taken) {
        calls.close(fd);
        return attempt;
    }
    lock.file_handle = fd;
    return LockTry::Taken;
}

LockTry take_lock_file(FileLock& lock) {
    const SystemCalls& calls = *lock.calls;
    int fd = static_cast<int>(lock.handle);
    if (!lock.lock_file_read_only) return lock_far_byte(calls, fd, true);
    // Read-only holders exclude each other with flock, and the others with
    // the read lock, which no write lock can share.
    LockTry attempt = flock_exclusive(calls, fd);
    if (attempt != LockTry::Taken) return attempt;
    attempt = lock_far_byte(calls, fd, false);
    if (attempt != LockTry::Taken) (void)calls.flock(fd, LOCK_UN);
    return attempt;
}

bool open_lock(const SystemCalls& calls, FileLock& lock, const char* path,
               const struct stat* file) {
    lock = closed_file_lock();
    lock.calls = &calls;
    std::size_t length = std::strlen(path);
    if (length >= sizeof lock.path) return false;
    std::memcpy(lock.path, path, length + 1);
    int fd = open_lock_file(calls, path, file, lock.lock_file_read_only);
    lock.handle = fd;
    lock.on_lock_file = fd >= 0;
    return lock.on_lock_file || file != nullptr;
}

}  // namespace

FileLock closed_file_lock() {
    FileLock lock;
    lock.handle = -1;
    lock.file_handle = -1;
    lock.held = false;
    lock.on_lock_file = false;
    lock.lock_file_taken = false;
    lock.lock_file_read_only = false;
    lock.calls = &system_calls();
    lock.path[0] = '\0';
    return lock;
}

bool file_lock_open(FileLock& lock, const char* path, OpenFailure& failure) {
    return file_lock_open(system_calls(), lock, path, failure);
}

bool file_lock_open(const SystemCalls& calls, FileLock& lock, const char* path,
                    OpenFailure& failure) {
    lock = closed_file_lock();
    // Checked before anything is created: a missing ranking gets no lock file.
    struct stat info;
    if (calls.stat(path, &info) != 0) {
        failure = errno == ENOENT || errno == ENOTDIR ? OpenFailure::Missing : OpenFailure::Refused;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        failure = OpenFailure::NotRegular;
        return false;
    }
    if (!open_lock(calls, lock, path, &info)) {
        failure = OpenFailure::Refused;
        return false;
    }
    failure = OpenFailure::None;
    return true;
}

bool file_lock_open_for_new(FileLock& lock, const char* path, OpenFailure& failure) {
    return file_lock_open_for_new(system_calls(), lock, path, failure);
}

bool file_lock_open_for_new(const SystemCalls& calls, FileLock& lock, const char* path,
                            OpenFailure& failure) {
    if (!open_lock(calls, lock, path, nullptr) || !lock.on_lock_file) {
        file_lock_close(lock);
        failure = OpenFailure::Refused;
        return false;
    }
    failure = OpenFailure::None;
    return true;
}

LockTry file_lock_try(FileLock& lock) {
    if (lock.held) return LockTry::Taken;
    if (lock.path[0] == '\0') return LockTry::Failed;
    if (lock.on_lock_file && !lock.lock_file_taken) {
        LockTry attempt = take_lock_file(lock);
        if (attempt != LockTry::Taken) return attempt;
        lock.lock_file_taken = true;
    }
    LockTry attempt = take_file_itself(lock, !lock.on_lock_file);
    lock.held = attempt == LockTry::Taken;
    return attempt;
}

bool file_lock_still_on_file(FileLock& lock) {
    if (lock.file_handle < 0) return true;
    struct stat opened;
    struct stat named;
    return lock.calls->fstat(static_cast<int>(lock.file_handle), &opened) == 0 &&
           lock.calls->stat(lock.path, &named) == 0 && same_file(opened, named);
}

void file_lock_release_file(FileLock& lock) {
    if (lock.file_handle >= 0) lock.calls->close(static_cast<int>(lock.file_handle));
    lock.file_handle = -1;
}

void file_lock_close(FileLock& lock) {
    // Closing the one descriptor of each open file description releases its
    // locks, flock and record locks alike.
    file_lock_release_file(lock);
    if (lock.handle >= 0) lock.calls->close(static_cast<int>(lock.handle));
    lock = closed_file_lock();
}
