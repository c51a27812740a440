#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_append.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

constexpr std::size_t kLargestRecord = 4096;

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

}  // namespace

AppendOutcome append_record(const char* path, const unsigned char* data, std::size_t size,
                            std::uint64_t limit, unsigned char separator) {
    if (size == 0 || size >= kLargestRecord) return AppendOutcome::Failed;
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(path, O_RDWR | O_APPEND | O_CREAT, 0666, failure);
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
