/*
 * Opens or creates a file through the calls it is given, and keeps the descriptor only when fstat
 * shows a regular file. The check is made on the open descriptor and not on the path, so a name
 * that changes meanwhile cannot alter what was checked. Creation goes through the same open and
 * then adjusts group and bits.
 */
#include "platform/posix_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/target_path.h"

int open_regular_file(const char* path, int flags, mode_t mode, OpenFailure& failure) {
    return open_regular_file(system_calls(), path, flags, mode, failure);
}

int open_regular_file(const SystemCalls& calls, const char* path, int flags, mode_t mode,
                      OpenFailure& failure) {
    int fd = calls.open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        failure = errno == ENOENT ? OpenFailure::Missing : OpenFailure::Refused;
        return -1;
    }
    struct stat info;
    if (calls.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        calls.close(fd);
        failure = OpenFailure::NotRegular;
        return -1;
    }
    // Once the file is known to be regular, reads and writes may block again.
    int status = calls.fcntl_int(fd, F_GETFL, 0);
    // Only this one flag is taken out, so others the caller gave, such as O_APPEND, stay.
    if (status < 0 || calls.fcntl_int(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        calls.close(fd);
        failure = OpenFailure::Refused;
        return -1;
    }
    failure = OpenFailure::None;
    return fd;
}

int create_regular_file_like(const SystemCalls& calls, const char* path, const struct stat* like,
                             OpenFailure& failure) {
    // With a `like` the file starts private and fchmod widens it below: 0775 & 0666 gives 0664,
    // without the execute bits.
    mode_t mode = like != nullptr ? 0600 : 0666;
    int fd = open_regular_file(calls, path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode, failure);
    if (fd < 0 || like == nullptr) return fd;
    // Where the group or the bits may not be set, the file still works for us.
    (void)calls.fchown(fd, static_cast<uid_t>(-1), like->st_gid);
    (void)calls.fchmod(fd, like->st_mode & 0666);
    return fd;
}

void sync_directory_of(const SystemCalls& calls, const char* path) {
    char directory[kPathCapacity];
    if (!directory_of(path, directory)) return;
    int fd = calls.open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    (void)calls.fsync(fd);
    calls.close(fd);
}

bool same_file(const struct stat& a, const struct stat& b) {
    // An inode number is unique only within its device, so both must agree.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool names_file(const SystemCalls& calls, const char* path, const struct stat& opened) {
    struct stat named;
    return calls.lstat(path, &named) == 0 && same_file(opened, named);
}
