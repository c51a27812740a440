#include <windows.h>

#include "platform/file_lock.h"
#include "platform/target_path.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// LockFileEx locks are mandatory: the locked byte lies far past the end of
// any ranking, so that locking the file itself never bars reading it.
constexpr DWORD kLockOffsetHigh = 0x40000000;

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// LockFileEx needs read or write access; either will do.
HANDLE open_for_lock(const char* path, DWORD disposition) {
    HANDLE file = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        file = CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

OVERLAPPED lock_range() {
    OVERLAPPED range = {};
    range.OffsetHigh = kLockOffsetHigh;
    return range;
}

}  // namespace

bool file_lock_open(FileLock& lock, const char* path, OpenFailure& failure) {
    lock = {-1, false, false};
    // Checked before anything is created: a missing ranking gets no lock file.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        failure = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                      ? OpenFailure::Missing
                      : OpenFailure::Refused;
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = OpenFailure::NotRegular;
        return false;
    }
    char lock_path[kPathCapacity];
    HANDLE file = INVALID_HANDLE_VALUE;
    if (path_beside_target(path, kLockSuffix, lock_path))
        file = open_for_lock(lock_path, OPEN_ALWAYS);
    lock.on_lock_file = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) file = open_for_lock(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        failure = OpenFailure::Refused;
        return false;
    }
    lock.handle = reinterpret_cast<std::intptr_t>(file);
    failure = OpenFailure::None;
    return true;
}

bool file_lock_open_for_new(FileLock& lock, const char* path, OpenFailure& failure) {
    lock = {-1, false, false};
    char lock_path[kPathCapacity];
    HANDLE file = INVALID_HANDLE_VALUE;
    if (path_beside_target(path, kLockSuffix, lock_path))
        file = open_for_lock(lock_path, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        failure = OpenFailure::Refused;
        return false;
    }
    lock = {reinterpret_cast<std::intptr_t>(file), false, true};
    failure = OpenFailure::None;
    return true;
}

LockTry file_lock_try(FileLock& lock) {
    if (lock.handle == -1) return LockTry::Failed;
    OVERLAPPED range = lock_range();
    if (LockFileEx(as_handle(lock.handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   1, 0, &range)) {
        lock.held = true;
        return LockTry::Taken;
    }
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockTry::Busy
                                                                      : LockTry::Failed;
}

void file_lock_close(FileLock& lock) {
    if (lock.handle != -1) {
        if (lock.held) {
            OVERLAPPED range = lock_range();
            (void)UnlockFileEx(as_handle(lock.handle), 0, 1, 0, &range);
        }
        CloseHandle(as_handle(lock.handle));
    }
    lock = {-1, false, false};
}
