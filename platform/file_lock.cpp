// The order of the lock, the same on every system: the lock file first, then
// the file itself, which counts only while its name still names it. The
// steps themselves are each system's (file_lock_system.h).
#include "platform/file_lock.h"

#include <cstring>

#include "platform/file_lock_system.h"

namespace {

bool lock_file_taken(LockState state) {
    return state == LockState::LockFileTaken || state == LockState::HeldWithLockFile;
}

// The file itself, its far byte locked, and still the file at its name: a
// save may have moved a new file there since it was opened. It is opened
// afresh at each try: on Windows a handle kept while waiting would bar the
// save of the holder that is waited for.
LockTry take_file_itself(FileLock& lock, bool alone) {
    const SystemCalls& calls = *lock.calls;
    bool missing = false;
    std::intptr_t file = open_file_itself(calls, lock.path, alone, missing);
    if (file == kNoHandle) {
        // A file about to be created is not there to be locked.
        return !alone && missing ? LockTry::Taken : LockTry::Failed;
    }
    LockTry attempt = lock_file_itself(calls, file, alone);
    if (attempt == LockTry::Taken) attempt = check_still_named(calls, file, lock.path);
    if (attempt != LockTry::Taken) {
        close_lock_handle(calls, file, false);
        return attempt;
    }
    lock.file_handle = file;
    return LockTry::Taken;
}

// Opens what the lock is taken on; `file` is null for a file about to be
// created, which only a lock file can guard.
bool open_lock(const SystemCalls& calls, FileLock& lock, const char* path, const NamedFile* file) {
    lock = closed_file_lock();
    lock.calls = &calls;
    std::size_t length = std::strlen(path);
    if (length >= sizeof lock.path) return false;
    std::memcpy(lock.path, path, length + 1);
    bool read_only = false;
    lock.handle = open_lock_file(calls, path, file, read_only);
    if (lock.handle != kNoHandle) {
        lock.state = read_only ? LockState::LockFileOpenReadOnly : LockState::LockFileOpen;
    } else if (file != nullptr) {
        lock.state = LockState::FileAlone;
    }
    return lock.state != LockState::Closed;
}

}  // namespace

FileLock closed_file_lock() {
    FileLock lock;
    lock.handle = kNoHandle;
    lock.file_handle = kNoHandle;
    lock.state = LockState::Closed;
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
    NamedFile file;
    if (!look_at_named_file(calls, path, file, failure)) return false;
    if (!open_lock(calls, lock, path, &file)) {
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
    if (!open_lock(calls, lock, path, nullptr)) {
        file_lock_close(lock);
        failure = OpenFailure::Refused;
        return false;
    }
    failure = OpenFailure::None;
    return true;
}

LockTry file_lock_try(FileLock& lock) {
    switch (lock.state) {
        case LockState::Closed:
            return LockTry::Failed;
        case LockState::HeldWithLockFile:
        case LockState::HeldFileAlone:
            return LockTry::Taken;
        case LockState::LockFileOpen:
        case LockState::LockFileOpenReadOnly: {
            bool read_only = lock.state == LockState::LockFileOpenReadOnly;
            LockTry attempt = lock_lock_file(*lock.calls, lock.handle, read_only);
            if (attempt != LockTry::Taken) return attempt;
            lock.state = LockState::LockFileTaken;
            break;
        }
        case LockState::FileAlone:
        case LockState::LockFileTaken:
            break;
    }
    bool alone = lock.state == LockState::FileAlone;
    LockTry attempt = take_file_itself(lock, alone);
    if (attempt == LockTry::Taken) {
        lock.state = alone ? LockState::HeldFileAlone : LockState::HeldWithLockFile;
    }
    return attempt;
}

bool file_lock_still_on_file(FileLock& lock) {
    if (lock.file_handle == kNoHandle) return true;
    return check_still_named(*lock.calls, lock.file_handle, lock.path) == LockTry::Taken;
}

void file_lock_release_file(FileLock& lock) {
    if (lock.file_handle != kNoHandle) close_lock_handle(*lock.calls, lock.file_handle, true);
    lock.file_handle = kNoHandle;
}

bool file_lock_ready_to_move(FileLock& lock) {
    bool still = file_lock_still_on_file(lock);
    if (kOpenFileBarsMove) file_lock_release_file(lock);
    return still;
}

bool file_lock_keeps_file(const FileLock& lock) {
    return kOpenFileBarsMove && lock.state == LockState::HeldFileAlone &&
           lock.file_handle != kNoHandle;
}

void file_lock_close(FileLock& lock) {
    file_lock_release_file(lock);
    if (lock.handle != kNoHandle) {
        close_lock_handle(*lock.calls, lock.handle, lock_file_taken(lock.state));
    }
    lock = closed_file_lock();
}

void file_lock_write_note(FileLock& lock, const char* note, std::size_t length) {
    if (lock.state != LockState::HeldWithLockFile || lock.handle == kNoHandle) return;
    write_lock_note(*lock.calls, lock.handle, note, length);
}

std::size_t file_lock_read_note(FileLock& lock, char* out, std::size_t capacity) {
    if (lock.handle == kNoHandle || capacity == 0) return 0;
    return read_lock_note(*lock.calls, lock.handle, out, capacity);
}
