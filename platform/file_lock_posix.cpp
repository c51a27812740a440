// The POSIX steps of the file lock (file_lock_system.h) and the far byte's
// record lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_lock_posix.h"
#include "platform/file_lock_system.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

LockTry lock_far_byte_with(const SystemCalls& calls, int fd, bool exclusive, bool wait) {
    struct flock range = {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(kLockOffset);
    range.l_len = 1;
    for (;;) {
        if (calls.fcntl_lock(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0) {
            return LockTry::Taken;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return LockTry::Busy;
        // EINVAL: a kernel older than open file description locks.
        if (errno != EINVAL) return LockTry::Failed;
        int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
        if (calls.flock(fd, operation) == 0) return LockTry::Taken;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockTry::Busy : LockTry::Failed;
    }
}

LockTry flock_exclusive(const SystemCalls& calls, int fd) {
    for (;;) {
        if (calls.flock(fd, LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
        if (errno == EWOULDBLOCK) return LockTry::Busy;
        if (errno != EINTR) return LockTry::Failed;
    }
}

int as_fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// The base name of what /proc/self/exe links to; empty where there is no
// /proc (the note then names only the role).
void program_base_name(char (&out)[kProgramNameCapacity]) {
    out[0] = '\0';
    char target[kPathCapacity];
    ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0) return;
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    const char* base = slash != nullptr ? slash + 1 : target;
    std::size_t size = std::strlen(base);
    if (size >= sizeof out) return;
    std::memcpy(out, base, size + 1);
}

}  // namespace

LockTry lock_far_byte(const SystemCalls& calls, int fd, bool exclusive) {
    return lock_far_byte_with(calls, fd, exclusive, false);
}

bool wait_for_far_byte(const SystemCalls& calls, int fd, bool exclusive) {
    return lock_far_byte_with(calls, fd, exclusive, true) == LockTry::Taken;
}

bool look_at_named_file(const SystemCalls& calls, const char* path, NamedFile& file,
                        OpenFailure& failure) {
    if (calls.stat(path, &file.info) != 0) {
        failure = errno == ENOENT || errno == ENOTDIR ? OpenFailure::Missing : OpenFailure::Refused;
        return false;
    }
    if (!S_ISREG(file.info.st_mode)) {
        failure = OpenFailure::NotRegular;
        return false;
    }
    return true;
}

// Opened for reading and writing where the user may (on NFS only a file open
// for writing takes an exclusive lock), else for either alone. A link is
// never followed: the lock file is the file named, whatever may be planted
// under its name.
std::intptr_t open_lock_file(const SystemCalls& calls, const char* path, const NamedFile* file,
                             bool& read_only) {
    char lock_path[kPathCapacity];
    if (!path_beside_target(calls, path, kLockSuffix, lock_path)) return kNoHandle;
    read_only = false;
    const struct stat* info = file != nullptr ? &file->info : nullptr;
    OpenFailure failure = OpenFailure::None;
    int fd = create_regular_file_like(calls, lock_path, info, failure);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return kNoHandle;
    fd = open_regular_file(calls, lock_path, O_RDWR | O_NOFOLLOW, 0, failure);
    if (fd >= 0 || failure != OpenFailure::Refused || errno != EACCES) return fd;
    fd = open_regular_file(calls, lock_path, O_RDONLY | O_NOFOLLOW, 0, failure);
    read_only = fd >= 0;
    if (fd >= 0 || failure != OpenFailure::Refused || errno != EACCES) return fd;
    // Write access alone still allows the write lock.
    return open_regular_file(calls, lock_path, O_WRONLY | O_NOFOLLOW, 0, failure);
}

LockTry lock_lock_file(const SystemCalls& calls, std::intptr_t lock_file, bool read_only) {
    int fd = as_fd(lock_file);
    if (!read_only) return lock_far_byte(calls, fd, true);
    // Read-only holders exclude each other with flock, and the others with
    // the read lock, which no write lock can share.
    LockTry attempt = flock_exclusive(calls, fd);
    if (attempt != LockTry::Taken) return attempt;
    attempt = lock_far_byte(calls, fd, false);
    if (attempt != LockTry::Taken) (void)calls.flock(fd, LOCK_UN);
    return attempt;
}

std::intptr_t open_file_itself(const SystemCalls& calls, const char* path, bool exclusive,
                               bool& missing) {
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(calls, path, exclusive ? O_RDWR : O_RDONLY, 0, failure);
    missing = failure == OpenFailure::Missing;
    return fd;
}

LockTry lock_file_itself(const SystemCalls& calls, std::intptr_t file, bool exclusive) {
    return lock_far_byte(calls, as_fd(file), exclusive);
}

LockTry check_still_named(const SystemCalls& calls, std::intptr_t file, const char* path) {
    struct stat opened;
    struct stat named;
    if (calls.fstat(as_fd(file), &opened) != 0) return LockTry::Failed;
    return calls.stat(path, &named) == 0 && same_file(opened, named) ? LockTry::Taken
                                                                     : LockTry::Busy;
}

// Closing the one descriptor of each open file description releases its
// locks, flock and record locks alike.
void close_lock_handle(const SystemCalls& calls, std::intptr_t handle, bool unlock) {
    (void)unlock;
    calls.close(as_fd(handle));
}

void write_lock_note(const SystemCalls& calls, std::intptr_t handle, const char* note,
                     std::size_t length) {
    int fd = as_fd(handle);
    ssize_t written = calls.write(fd, note, length);
    if (written >= 0) (void)calls.ftruncate(fd, static_cast<off_t>(written));
}

std::size_t read_lock_note(const SystemCalls& calls, std::intptr_t handle, char* out,
                           std::size_t capacity) {
    ssize_t got = calls.pread(as_fd(handle), out, capacity, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

ProcessFacts this_process_facts() {
    ProcessFacts facts;
    facts.process_id = static_cast<std::int64_t>(getpid());
    if (gethostname(facts.host, sizeof facts.host) != 0) facts.host[0] = '\0';
    facts.host[sizeof facts.host - 1] = '\0';
    program_base_name(facts.program);
    return facts;
}
