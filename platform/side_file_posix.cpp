/*
 * Looks at, reads, creates and removes a file by the name itself. Looking and reading both
 * classify with kind_of, the one from lstat on the name, the other from fstat on the open
 * descriptor; when that open fails, the name is looked at to say why. Creating and removing change
 * the directory, so on success each syncs it last.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_open.h"
#include "platform/side_file.h"

namespace {

SideFile kind_of(const struct stat& info) {
    // Asked first, because a link is not S_ISREG either and would come out as NotRegular.
    if (S_ISLNK(info.st_mode)) return SideFile::Link;
    if (!S_ISREG(info.st_mode)) return SideFile::NotRegular;
    return info.st_nlink > 1 ? SideFile::HardLinked : SideFile::Regular;
}

bool read_all(const SystemCalls& calls, int fd, std::size_t size,
              std::vector<unsigned char>& bytes) {
    // A file that grows meanwhile (an append) is read as it was at the look.
    bytes.resize(size);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = calls.read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // An end before `size` bytes means the file shrank since fstat; `got` then falls short and
        // the read fails instead of passing on a part.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return got == size;
}

}  // namespace

SideFile look_at_side_file(const SystemCalls& calls, const char* path) {
    struct stat info;
    if (calls.lstat(path, &info) != 0)
        return errno == ENOENT ? SideFile::Missing : SideFile::Failed;
    return kind_of(info);
}

SideFile look_at_side_file(const char* path) {
    return look_at_side_file(system_calls(), path);
}

SideFile read_side_file(const SystemCalls& calls, const char* path, std::uint64_t limit,
                        std::vector<unsigned char>& bytes) {
    bytes.clear();
    int fd = calls.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return SideFile::Missing;
        // O_NOFOLLOW says ELOOP for a link; anything else is told by its name.
        SideFile named = look_at_side_file(calls, path);
        // A regular file or a free name does not explain why the open failed, so it becomes
        // Failed; a link or a socket does explain it.
        return named == SideFile::Regular || named == SideFile::Missing ? SideFile::Failed : named;
    }
    struct stat info;
    SideFile kind = calls.fstat(fd, &info) == 0 ? kind_of(info) : SideFile::Failed;
    // Checked before read_all sizes its buffer. A file of exactly `limit` bytes is still read.
    if (kind == SideFile::Regular && static_cast<std::uint64_t>(info.st_size) > limit)
        kind = SideFile::TooLarge;
    if (kind == SideFile::Regular &&
        !read_all(calls, fd, static_cast<std::size_t>(info.st_size), bytes)) {
        kind = SideFile::Failed;
        bytes.clear();
    }
    calls.close(fd);
    return kind;
}

SideFile read_side_file(const char* path, std::uint64_t limit, std::vector<unsigned char>& bytes) {
    return read_side_file(system_calls(), path, limit, bytes);
}

bool remove_side_file(const SystemCalls& calls, const char* path) {
    // A name already gone counts as removed, with nothing to sync.
    if (calls.unlink(path) != 0) return errno == ENOENT;
    sync_directory_of(calls, path);
    return true;
}

bool remove_side_file(const char* path) {
    return remove_side_file(system_calls(), path);
}

SideFileCreation create_side_file(const SystemCalls& calls, const char* path, const char* like) {
    struct stat info;
    bool alike = calls.stat(like, &info) == 0 && S_ISREG(info.st_mode);
    OpenFailure failure = OpenFailure::None;
    int fd = create_regular_file_like(calls, path, alike ? &info : nullptr, failure);
    if (fd < 0) return errno == EEXIST ? SideFileCreation::Exists : SideFileCreation::Failed;
    bool synced = calls.fsync(fd) == 0;
    calls.close(fd);
    // Without this unlink, a later try would meet the leftover name and answer Exists.
    if (!synced) {
        (void)calls.unlink(path);
        return SideFileCreation::Failed;
    }
    sync_directory_of(calls, path);
    return SideFileCreation::Created;
}
