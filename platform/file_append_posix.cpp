#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_append.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

constexpr std::size_t kLargestRecord = 4096;
constexpr int kClaimRaces = 8;  // files moved away under one append, at most

// A rename or removal is durable only once its directory is synced.
void sync_directory_of(const char* path) {
    char directory[kPathCapacity];
    if (std::strlen(path) >= sizeof directory) return;
    std::strcpy(directory, path);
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

bool ends_in(int fd, off_t size, unsigned char separator) {
    if (size == 0) return true;
    unsigned char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == separator;
}

bool lock_file(int fd) {
    int status = 0;
    do {
        status = ::flock(fd, LOCK_EX);
    } while (status != 0 && errno == EINTR);
    return status == 0;
}

// True when `fd` is the file at `path`.
bool still_at(int fd, const char* path) {
    struct stat open_file;
    struct stat named;
    return ::fstat(fd, &open_file) == 0 && ::stat(path, &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Opens the file at `path` for appending and takes its lock; -1 on failure.
int open_locked(const char* path) {
    for (int attempt = 0; attempt < kClaimRaces; ++attempt) {
        OpenFailure failure = OpenFailure::None;
        int fd = open_regular_file(path, O_RDWR | O_APPEND | O_CREAT, 0666, failure);
        if (fd < 0) return -1;
        if (!lock_file(fd)) {
            ::close(fd);
            return -1;
        }
        if (still_at(fd, path)) return fd;
        ::close(fd);
    }
    return -1;
}

}  // namespace

AppendOutcome append_record(const char* path, const unsigned char* data, std::size_t size,
                            std::uint64_t limit, unsigned char separator) {
    if (size == 0 || size >= kLargestRecord) return AppendOutcome::Failed;
    int fd = open_locked(path);
    if (fd < 0) return AppendOutcome::Failed;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return AppendOutcome::Failed;
    }
    unsigned char record[kLargestRecord + 1];
    std::size_t length = 0;
    if (!ends_in(fd, info.st_size, separator)) record[length++] = separator;
    std::memcpy(record + length, data, size);
    length += size;
    if (static_cast<std::uint64_t>(info.st_size) + length > limit) {
        ::close(fd);
        return AppendOutcome::TooLarge;
    }
    ssize_t written = 0;
    do {
        written = ::write(fd, record, length);
    } while (written < 0 && errno == EINTR);
    bool ok = written == static_cast<ssize_t>(length) && ::fsync(fd) == 0;
    // A file this call made and could not write leaves nothing behind.
    if (!ok && info.st_size == 0 && ::fstat(fd, &info) == 0 && info.st_size == 0) ::unlink(path);
    bool closed = ::close(fd) == 0;
    if (ok && closed && info.st_size == 0) sync_directory_of(path);
    return ok && closed ? AppendOutcome::Appended : AppendOutcome::Failed;
}

bool claim_file(const char* from, const char* to) {
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(from, O_RDONLY, 0, failure);
    if (fd < 0) return false;
    bool claimed = lock_file(fd) && rename_to_new_name(from, to);
    ::close(fd);
    return claimed;
}

bool rename_to_new_name(const char* from, const char* to) {
    // link then unlink would refuse an existing `to` atomically, but not every
    // file system has hard links; the caller's lock keeps others from `to`.
    struct stat info;
    if (::lstat(to, &info) == 0) return false;
    if (::rename(from, to) != 0) return false;
    sync_directory_of(to);
    return true;
}

bool remove_file(const char* path) {
    if (::unlink(path) != 0 && errno != ENOENT) return false;
    sync_directory_of(path);
    return true;
}
