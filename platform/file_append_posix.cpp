#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_append.h"
#include "platform/file_lock_posix.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

constexpr std::size_t kLargestRecord = kLargestAppend + 1;
constexpr int kClaimRaces = 8;  // files moved away under one append, at most
// A link planted at the name would send the bytes into whatever it points
// to, and a terminal opened without O_NOCTTY could become ours.
constexpr int kNoLink = O_NOFOLLOW | O_NOCTTY;

bool read_last_byte(const SystemCalls& calls, int fd, off_t size, unsigned char& last) {
    ssize_t got = 0;
    do {
        got = calls.pread(fd, &last, 1, size - 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

// Opens the regular file at `path` with `flags` and waits for its lock, on
// the run's far byte, which a Windows program's locks under Wine meet; a
// claim, whose file may open only for reading, takes it shared, which keeps
// out the appends. `info` gets its state under the lock. -1 on failure, and
// for a file with another hard link: the bytes would land in a file of
// someone else's too.
int open_locked(const SystemCalls& calls, const char* path, int flags, bool exclusive,
                struct stat& info, bool& missing) {
    missing = false;
    for (int attempt = 0; attempt < kClaimRaces; ++attempt) {
        OpenFailure failure = OpenFailure::None;
        int fd = open_regular_file(calls, path, flags | kNoLink, 0666, failure);
        missing = failure == OpenFailure::Missing;
        if (fd < 0) return -1;
        if (!wait_for_far_byte(calls, fd, exclusive) || calls.fstat(fd, &info) != 0 ||
            info.st_nlink > 1) {
            calls.close(fd);
            return -1;
        }
        if (names_file(calls, path, info)) return fd;
        calls.close(fd);
    }
    return -1;
}

bool write_all(const SystemCalls& calls, int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t written = calls.write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A torn head left at the end would be read glued to the record before it.
void cut_back(const SystemCalls& calls, int fd, const char* path, off_t size, bool made) {
    int status = 0;
    do {
        status = calls.ftruncate(fd, size);
    } while (status != 0 && errno == EINTR);
    (void)calls.fsync(fd);
    // A file this call made leaves nothing behind; one that was there stays.
    if (made) (void)calls.unlink(path);
}

bool rename_to_new_name(const SystemCalls& calls, const char* from, const char* to) {
    // link then unlink would refuse an existing `to` atomically, but not every
    // file system has hard links; the caller's lock keeps others from `to`.
    struct stat info;
    if (calls.lstat(to, &info) == 0) return false;
    if (calls.rename(from, to) != 0) return false;
    sync_directory_of(calls, to);
    return true;
}

AppendOutcome append_to(const SystemCalls& calls, const char* path, const unsigned char* data,
                        std::size_t size, std::uint64_t limit, unsigned char separator,
                        bool create) {
    if (size == 0 || size >= kLargestRecord) return AppendOutcome::Failed;
    struct stat info;
    bool missing = false;
    int fd =
        open_locked(calls, path, O_RDWR | O_APPEND | (create ? O_CREAT : 0), true, info, missing);
    if (fd < 0) return missing ? AppendOutcome::Missing : AppendOutcome::Failed;
    off_t old_size = info.st_size;
    unsigned char last = separator;
    if (old_size > 0 && !read_last_byte(calls, fd, old_size, last)) {
        calls.close(fd);
        return AppendOutcome::Failed;
    }
    unsigned char record[kLargestRecord + 1];
    std::size_t length = 0;
    if (last != separator) record[length++] = separator;
    std::memcpy(record + length, data, size);
    length += size;
    if (static_cast<std::uint64_t>(old_size) + length > limit) {
        calls.close(fd);
        return AppendOutcome::TooLarge;
    }
    bool ok = write_all(calls, fd, record, length) && calls.fsync(fd) == 0;
    if (!ok) cut_back(calls, fd, path, old_size, create && old_size == 0);
    // Once synced, the record is in: a failing close changes nothing.
    calls.close(fd);
    if (ok && old_size == 0) sync_directory_of(calls, path);
    return ok ? AppendOutcome::Appended : AppendOutcome::Failed;
}

}  // namespace

AppendOutcome append_record(const char* path, const unsigned char* data, std::size_t size,
                            std::uint64_t limit, unsigned char separator) {
    return append_record(system_calls(), path, data, size, limit, separator);
}

AppendOutcome append_record(const SystemCalls& calls, const char* path, const unsigned char* data,
                            std::size_t size, std::uint64_t limit, unsigned char separator) {
    return append_to(calls, path, data, size, limit, separator, true);
}

AppendOutcome append_existing_record(const SystemCalls& calls, const char* path,
                                     const unsigned char* data, std::size_t size,
                                     std::uint64_t limit, unsigned char separator) {
    return append_to(calls, path, data, size, limit, separator, false);
}

bool claim_file(const char* from, const char* to) {
    return claim_file(system_calls(), from, to);
}

bool claim_file(const SystemCalls& calls, const char* from, const char* to) {
    struct stat info;
    bool missing = false;
    int fd = open_locked(calls, from, O_RDONLY, false, info, missing);
    if (fd < 0) return false;
    bool claimed = rename_to_new_name(calls, from, to);
    calls.close(fd);
    return claimed;
}
