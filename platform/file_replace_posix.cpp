#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_lock_posix.h"
#include "platform/file_replace.h"
#include "platform/posix_open.h"
#include "platform/target_path.h"

namespace {

bool write_all(const SystemCalls& calls, int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = calls.write(fd, data, size);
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
bool reserve_space(const SystemCalls& calls, int fd, std::size_t size) {
    struct stat info;
    if (calls.fstat(fd, &info) != 0) return false;
    off_t old_size = info.st_size;
    off_t new_size = static_cast<off_t>(size);
    if (new_size <= old_size) return true;
#ifdef FALLOC_FL_KEEP_SIZE
    // Keeping the size, a failed reservation cannot leave zeros at the end.
    if (calls.fallocate(fd, FALLOC_FL_KEEP_SIZE, old_size, new_size - old_size) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
#endif
    int error = calls.posix_fallocate(fd, old_size, new_size - old_size);
    if (error == 0) return true;
    (void)calls.ftruncate(fd, old_size);
    return false;
}

bool rewrite_in_place(const SystemCalls& calls, int fd, const unsigned char* data,
                      std::size_t size) {
    return reserve_space(calls, fd, size) && write_all(calls, fd, data, size) &&
           calls.ftruncate(fd, static_cast<off_t>(size)) == 0 && calls.fsync(fd) == 0;
}

// Writes and syncs the temporary file. Owner and permission bits matter less
// than the ranking: where they cannot be set (another user's file, a file
// system without them) the bytes still go in. A user who may not give the
// file away may still keep its group, so that a shared ranking stays shared.
// The owner first: a change of owner may clear mode bits.
bool fill_temporary(const SystemCalls& calls, int fd, const struct stat* original,
                    const unsigned char* data, std::size_t size) {
    if (original != nullptr) {
        if (calls.fchown(fd, original->st_uid, original->st_gid) != 0) {
            (void)calls.fchown(fd, static_cast<uid_t>(-1), original->st_gid);
        }
        (void)calls.fchmod(fd, original->st_mode & 07777);
    }
    return write_all(calls, fd, data, size) && calls.fsync(fd) == 0;
}

// True when `name` still names the file open as `fd`.
bool still_named(const SystemCalls& calls, int fd, const char* name) {
    struct stat opened;
    return calls.fstat(fd, &opened) == 0 && names_file(calls, name, opened);
}

// A temporary file is locked by its save for as long as it exists, so one
// whose lock can be taken was left by a save that ended before its move: a
// killed one. Another user's private leftover cannot be proved so, and stays.
// True when nothing is left at the name.
bool remove_if_abandoned(const SystemCalls& calls, const char* candidate) {
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(calls, candidate, O_RDWR | O_NOFOLLOW, 0, failure);
    if (fd < 0) return failure == OpenFailure::Missing;
    bool removed = lock_far_byte(calls, fd, true) == LockTry::Taken &&
                   still_named(calls, fd, candidate) && calls.unlink(candidate) == 0;
    calls.close(fd);
    return removed;
}

// The temporary files of this file's saves are named `base`, a dash and
// this save's own part; `base` alone is the one name of older versions.
bool temporary_of(const char* entry, const char* base_name) {
    std::size_t length = std::strlen(base_name);
    return std::strncmp(entry, base_name, length) == 0 &&
           (entry[length] == '\0' || entry[length] == '-');
}

// Removes every abandoned temporary file of `base` that the folder lists,
// but not the note (see TemporaryNames). True when none of them is left.
bool sweep_folder(const SystemCalls& calls, const char* base, const char* note) {
    char directory[kPathCapacity];
    if (!directory_of(base, directory)) return false;
    std::size_t prefix = directory_length(base);
    DIR* listing = calls.opendir(directory);
    if (listing == nullptr) return false;
    char candidate[kPathCapacity];
    std::memcpy(candidate, base, prefix);
    bool clean = true;
    for (struct dirent* entry = calls.readdir(listing); entry != nullptr;
         entry = calls.readdir(listing)) {
        if (!temporary_of(entry->d_name, base + prefix)) continue;
        if (std::strcmp(entry->d_name, note + prefix) == 0) continue;
        std::size_t length = std::strlen(entry->d_name);
        if (prefix + length >= sizeof candidate) {
            clean = false;
            continue;
        }
        std::memcpy(candidate + prefix, entry->d_name, length + 1);
        if (!remove_if_abandoned(calls, candidate)) clean = false;
    }
    calls.closedir(listing);
    return clean;
}

// The names beside `base`: the one temporary file that a save takes when
// no other save of the file is under way, as under the run's lock; and the
// note, there while a save may have had to take a name of its own, which
// only a listing of the folder finds. A save that takes such a name holds
// the note locked, shared, from before that file is made until it is gone.
struct TemporaryNames {
    char fixed[kPathCapacity];
    char note[kPathCapacity];
};

bool names_of(const char* base, TemporaryNames& names) {
    int fixed = std::snprintf(names.fixed, sizeof names.fixed, "%s-%s", base, kFixedTemporary);
    int note = std::snprintf(names.note, sizeof names.note, "%s-%s", base, kTemporaryNote);
    return fixed > 0 && static_cast<std::size_t>(fixed) < sizeof names.fixed && note > 0 &&
           static_cast<std::size_t>(note) < sizeof names.note;
}

// A leftover of a killed save is at the fixed name, at `base` alone (older
// versions), or, only while the note is there, at a name of its own: the
// folder is listed only then. The note goes once a listing found nothing
// left, with its lock taken all along: no save with a name of its own was
// under way, and none could start.
void remove_leftovers(const SystemCalls& calls, const char* base, const TemporaryNames& names) {
    (void)remove_if_abandoned(calls, names.fixed);
    (void)remove_if_abandoned(calls, base);
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(calls, names.note, O_RDWR | O_NOFOLLOW, 0, failure);
    if (fd < 0 && failure == OpenFailure::Missing) return;
    bool owned = fd >= 0 && lock_far_byte(calls, fd, true) == LockTry::Taken &&
                 still_named(calls, fd, names.note);
    if (sweep_folder(calls, base, names.note) && owned) (void)calls.unlink(names.note);
    if (fd >= 0) calls.close(fd);
}

// Opens the note, made if missing, and locks it shared, waiting while a
// listing holds it. -1 on failure: no name of its own may then be taken.
int hold_note(const SystemCalls& calls, const char* note, const struct stat* like) {
    constexpr unsigned kAttempts = 8;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        OpenFailure failure = OpenFailure::None;
        int fd = create_regular_file_like(calls, note, like, failure);
        if (fd < 0 && errno == EEXIST) {
            fd = open_regular_file(calls, note, O_RDWR | O_NOFOLLOW, 0, failure);
            if (fd < 0 && errno == EACCES)
                fd = open_regular_file(calls, note, O_RDONLY | O_NOFOLLOW, 0, failure);
        }
        if (fd < 0) {
            if (failure == OpenFailure::Missing) continue;
            return -1;
        }
        if (!wait_for_far_byte(calls, fd, false)) {
            calls.close(fd);
            return -1;
        }
        if (still_named(calls, fd, note)) return fd;
        calls.close(fd);
    }
    return -1;
}

// `base`, a dash, the process id and a number that moves with the clock:
// unique among the saves of one machine, and O_EXCL settles the rest.
bool temporary_name(const char* base, unsigned attempt, char (&out)[kPathCapacity]) {
    struct timespec now = {};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long stamp = static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
                               static_cast<unsigned long long>(now.tv_nsec) + attempt;
    int length =
        std::snprintf(out, sizeof out, "%s-%ld-%llx", base, static_cast<long>(::getpid()), stamp);
    return length > 0 && static_cast<std::size_t>(length) < sizeof out;
}

enum class Created { Ready, Taken, Failed };

// Creates the temporary file `name` and locks it. O_EXCL and O_NOFOLLOW
// keep anything planted there from redirecting the write. A removal of
// leftovers may take a new file in the instant before its lock: the lock
// or the name then shows it (Taken).
Created create_named(const SystemCalls& calls, const char* name, mode_t mode, int& fd,
                     bool& refused) {
    fd = calls.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST) return Created::Taken;
        refused = creation_refused(errno);
        return Created::Failed;
    }
    LockTry locked = lock_far_byte(calls, fd, true);
    if (locked == LockTry::Taken && still_named(calls, fd, name)) return Created::Ready;
    calls.close(fd);
    fd = -1;
    if (locked != LockTry::Failed) return Created::Taken;
    (void)calls.unlink(name);
    return Created::Failed;
}

// This save's temporary file: the fixed name, or while another save holds
// that, a name of its own under the note, which `note_fd` then holds.
int create_temporary(const SystemCalls& calls, const char* base, const TemporaryNames& names,
                     const struct stat* like, char (&name)[kPathCapacity], int& note_fd,
                     bool& refused) {
    // A new file gets the umask's bits; an old one's are copied over.
    mode_t mode = like != nullptr ? 0600 : 0666;
    int fd = -1;
    std::memcpy(name, names.fixed, sizeof names.fixed);
    Created created = create_named(calls, name, mode, fd, refused);
    if (created != Created::Taken) return fd;
    note_fd = hold_note(calls, names.note, like);
    if (note_fd < 0) return -1;
    constexpr unsigned kAttempts = 8;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        if (!temporary_name(base, attempt, name)) return -1;
        created = create_named(calls, name, mode, fd, refused);
        if (created != Created::Taken) return fd;
    }
    return -1;
}

// True unless the file was replaced since `lock` (if any) locked it: then it
// was saved by someone outside the lock, and a save over it would lose that.
// Checked last thing before the file changes.
bool still_locked_file(FileLock* lock) {
    return lock == nullptr || file_lock_still_on_file(*lock);
}

bool ready_to_move(FileLock* lock) {
    return lock == nullptr || file_lock_ready_to_move(*lock);
}

// Where a save puts its bytes: the name moved over, the base of its
// temporary files' names, and the file whose owner and mode the new one
// keeps (null: a new file, with the umask's bits).
struct SaveTarget {
    char target[kPathCapacity];
    char base[kPathCapacity];
    const struct stat* keep;
};

bool move_temporary(const SystemCalls& calls, const SaveTarget& save, int fd, const char* temporary,
                    const unsigned char* data, std::size_t size, FileLock* lock) {
    // Moved while still open, so that its lock guards it up to the move.
    // Its bytes are synced by then: closing it afterwards can change nothing.
    if (!fill_temporary(calls, fd, save.keep, data, size) || !ready_to_move(lock) ||
        calls.rename(temporary, save.target) != 0) {
        (void)calls.unlink(temporary);
        calls.close(fd);
        return false;
    }
    calls.close(fd);
    sync_directory_of(calls, save.target);
    return true;
}

bool replace_through_temporary(const SystemCalls& calls, const SaveTarget& save,
                               const unsigned char* data, std::size_t size, FileLock* lock,
                               bool& refused) {
    TemporaryNames names;
    if (!names_of(save.base, names)) return false;
    remove_leftovers(calls, save.base, names);
    char temporary[kPathCapacity];
    int note_fd = -1;
    int fd = create_temporary(calls, save.base, names, save.keep, temporary, note_fd, refused);
    bool moved = fd >= 0 && move_temporary(calls, save, fd, temporary, data, size, lock);
    // Let go only once the temporary file is gone, moved or removed.
    if (note_fd >= 0) calls.close(note_fd);
    return moved;
}

bool replace(const SystemCalls& calls, const char* path, const unsigned char* data,
             std::size_t size, FileLock* lock) {
    // Never blocking on a FIFO, and only over a regular file. A missing file
    // is not created here: it appears only with the move, whole.
    OpenFailure failure = OpenFailure::None;
    int original = open_regular_file(calls, path, O_WRONLY, 0, failure);
    if (original < 0 && failure != OpenFailure::Missing) return false;
    struct stat info;
    SaveTarget save = {{}, {}, nullptr};
    bool ready = (original < 0 || calls.fstat(original, &info) == 0) &&
                 target_of(calls, path, save.target) &&
                 path_beside_target(calls, path, kTemporarySuffix, save.base);
    if (original >= 0) save.keep = &info;
    bool refused = false;
    bool replaced = ready && replace_through_temporary(calls, save, data, size, lock, refused);
    if (original < 0) return replaced;
    if (replaced || !refused) {
        // Nothing was written through `original`: its close cannot matter.
        calls.close(original);
        return replaced;
    }
    bool rewritten = still_locked_file(lock) && rewrite_in_place(calls, original, data, size);
    return calls.close(original) == 0 && rewritten;
}

// A side file is saved over its name itself: whatever is planted there (a
// link, a FIFO, a second name of another file) is replaced, never written
// through, and lends the new file neither its owner nor its mode.
bool replace_side(const SystemCalls& calls, const char* path, const unsigned char* data,
                  std::size_t size) {
    struct stat info;
    bool there = calls.lstat(path, &info) == 0;
    if (!there && errno != ENOENT) return false;
    if (there && S_ISDIR(info.st_mode)) return false;
    bool plain = there && S_ISREG(info.st_mode) && info.st_nlink == 1;
    SaveTarget save = {{}, {}, plain ? &info : nullptr};
    std::size_t length = std::strlen(path);
    std::size_t suffix = std::strlen(kTemporarySuffix);
    if (length + suffix >= kPathCapacity) return false;
    std::memcpy(save.target, path, length + 1);
    std::memcpy(save.base, path, length);
    std::memcpy(save.base + length, kTemporarySuffix, suffix + 1);
    bool refused = false;
    if (replace_through_temporary(calls, save, data, size, nullptr, refused)) return true;
    if (!refused || !plain) return false;
    // A directory that takes no new file: only the file as it was may be
    // rewritten, opened by its name without following a link.
    OpenFailure failure = OpenFailure::None;
    int fd = open_regular_file(calls, path, O_WRONLY | O_NOFOLLOW, 0, failure);
    if (fd < 0) return false;
    struct stat opened;
    bool same = calls.fstat(fd, &opened) == 0 && same_file(opened, info) && opened.st_nlink == 1;
    bool rewritten = same && rewrite_in_place(calls, fd, data, size);
    return calls.close(fd) == 0 && rewritten;
}

}  // namespace

bool replace_file_contents(const SystemCalls& calls, const char* path, const unsigned char* data,
                           std::size_t size) {
    return replace(calls, path, data, size, nullptr);
}

bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size) {
    return replace(system_calls(), path, data, size, nullptr);
}

// The move keeps any lock on the old file in force until it is over: a
// holder waiting for the file itself then finds a new file at the name and
// tries again (see file_lock_try).
bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size,
                           FileLock& lock) {
    return replace(*lock.calls, path, data, size, &lock);
}

bool replace_side_file(const SystemCalls& calls, const char* path, const unsigned char* data,
                       std::size_t size) {
    return replace_side(calls, path, data, size);
}

bool replace_side_file(const char* path, const unsigned char* data, std::size_t size) {
    return replace_side(system_calls(), path, data, size);
}
