// The Windows steps of the file lock (file_lock_system.h), the far byte's
// lock and what tells one file from another.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/file_lock.h"
#include "platform/file_lock_system.h"
#include "platform/file_lock_windows.h"
#include "platform/target_path.h"
#include "platform/utf8_windows.h"

namespace {

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t as_number(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// The byte at kLockOffset as LockFileEx and UnlockFileEx take it: the 64-bit offset split into two
// 32-bit halves. An offset of 0x100000005 would give Offset 5 and OffsetHigh 1. Locking and
// unlocking both build it here, because an unlock must name exactly the range that was locked.
OVERLAPPED far_byte() {
    OVERLAPPED range = {};
    range.Offset = static_cast<DWORD>(kLockOffset & 0xffffffff);
    range.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
    return range;
}

LockTry lock_far_byte_with(const SystemCalls& calls, HANDLE file, bool exclusive, bool wait) {
    OVERLAPPED range = far_byte();
    // Without LOCKFILE_FAIL_IMMEDIATELY the call blocks until the range is free; without
    // LOCKFILE_EXCLUSIVE_LOCK the lock is shared.
    DWORD flags =
        (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY) | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (calls.lock_file(file, flags, &range)) return LockTry::Taken;
    DWORD error = GetLastError();
    // Either code means that another holder has the byte, so trying later may succeed. Other
    // errors mean that the lock itself was refused.
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockTry::Busy
                                                                      : LockTry::Failed;
}

// A disk file, never a device or a pipe planted under the name.
HANDLE open_disk_file(const SystemCalls& calls, const wchar_t* path, DWORD access,
                      DWORD disposition) {
    HANDLE file = calls.create_file(path, access, kShareAll, disposition, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE && calls.get_file_type(file) != FILE_TYPE_DISK) {
        calls.close_handle(file);
        // Set after the close, which could change the last error. Callers read it: a device thus
        // counts as refused, never as missing.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// A missing folder on the way to the file counts the same as a missing file.
bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Reads and writes move the handle's file pointer, so the note functions call this first to work
// from byte 0 however often the handle is used.
bool to_start(const SystemCalls& calls, HANDLE file) {
    LARGE_INTEGER start = {};
    return calls.set_file_pointer(file, start, FILE_BEGIN) != 0;
}

// `wide` as UTF-8 in `out`, or empty when it does not fit.
template <std::size_t N>
void copy_narrowed(const wchar_t* wide, char (&out)[N]) {
    std::string text = narrow(wide);
    out[0] = '\0';
    // The size leaves out the terminator, so N - 1 bytes are the most that fit: with N at 16, a
    // text of 15 bytes is copied and one of 16 leaves `out` empty. Nothing is cut, which could
    // split a UTF-8 character.
    if (text.size() < N) std::memcpy(out, text.c_str(), text.size() + 1);
}

void program_base_name(char (&out)[kProgramNameCapacity]) {
    out[0] = '\0';
    wchar_t module[kPathCapacity];
    DWORD length = GetModuleFileNameW(nullptr, module, kPathCapacity);
    // A path that does not fit is cut and reported as the full capacity, so that length is a
    // failure too, and the name stays empty.
    if (length == 0 || length >= kPathCapacity) return;
    const wchar_t* base = module;
    // Ends with `base` just past the last separator, or at the start when there is none:
    // C:\games\Rank.EXE gives Rank.EXE, and then Rank once the ending is dropped.
    for (const wchar_t* at = module; *at != L'\0'; ++at) {
        if (*at == L'\\' || *at == L'/') base = at + 1;
    }
    std::wstring name(base);
    // The ending is matched in either case. A name that is nothing but .exe is kept, as it would
    // otherwise become empty.
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0)
        name.resize(name.size() - 4);
    copy_narrowed(name.c_str(), out);
}

}  // namespace

bool wide_path(const char* path, wchar_t (&out)[kPathCapacity]) {
    return utf8_to_wide(path, out, kPathCapacity);
}

LockTry lock_far_byte(const SystemCalls& calls, HANDLE file, bool exclusive) {
    return lock_far_byte_with(calls, file, exclusive, false);
}

bool wait_for_far_byte(const SystemCalls& calls, HANDLE file, bool exclusive) {
    return lock_far_byte_with(calls, file, exclusive, true) == LockTry::Taken;
}

void unlock_far_byte(const SystemCalls& calls, HANDLE file) {
    OVERLAPPED range = far_byte();
    (void)calls.unlock_file(file, &range);
}

// A file index is unique only within its volume, so the serial number must match too. The
// comparison holds while both files are open, since an index can be reused once a file is gone.
bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool names_file(const SystemCalls& calls, const wchar_t* path, DWORD flags,
                const BY_HANDLE_FILE_INFORMATION& opened) {
    // Access 0 asks for the file's description alone, so neither reading nor writing rights are
    // needed. OPEN_EXISTING keeps the check from creating the file.
    HANDLE named = calls.create_file(path, 0, kShareAll, OPEN_EXISTING, flags);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool same = calls.get_file_information(named, &info) && same_file(opened, info);
    calls.close_handle(named);
    return same;
}

bool look_at_named_file(const SystemCalls& calls, const char* path, NamedFile& file,
                        OpenFailure& failure) {
    wchar_t wide[kPathCapacity];
    file.attributes =
        wide_path(path, wide) ? calls.get_file_attributes(wide) : INVALID_FILE_ATTRIBUTES;
    if (file.attributes == INVALID_FILE_ATTRIBUTES) {
        failure = missing(GetLastError()) ? OpenFailure::Missing : OpenFailure::Refused;
        return false;
    }
    if ((file.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = OpenFailure::NotRegular;
        return false;
    }
    return true;
}

// For reading and writing where the user may, else for either alone;
// LockFileEx needs one of them. A directory at the name does not open.
std::intptr_t open_lock_file(const SystemCalls& calls, const char* path, const NamedFile* file,
                             bool& read_only) {
    (void)file;
    // Stays false even when only reading was granted: LockFileEx gives an exclusive lock on such a
    // handle as well, so lock_lock_file needs no second way.
    read_only = false;
    char lock_path[kPathCapacity];
    wchar_t wide[kPathCapacity];
    if (!path_beside_target(calls, path, kLockSuffix, lock_path) || !wide_path(lock_path, wide)) {
        return kNoHandle;
    }
    // Only this first try may create the file. The narrower ones follow a denied access alone and
    // take just what exists; any other error ends the attempt at once.
    HANDLE opened = open_disk_file(calls, wide, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        opened = open_disk_file(calls, wide, GENERIC_READ, OPEN_EXISTING);
        if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
            opened = open_disk_file(calls, wide, GENERIC_WRITE, OPEN_EXISTING);
        }
    }
    return opened == INVALID_HANDLE_VALUE ? kNoHandle : as_number(opened);
}

LockTry lock_lock_file(const SystemCalls& calls, std::intptr_t lock_file, bool read_only) {
    (void)read_only;
    return lock_far_byte(calls, as_handle(lock_file), true);
}

std::intptr_t open_file_itself(const SystemCalls& calls, const char* path, bool exclusive,
                               bool& missing_file) {
    // Set first, so that a path that cannot be converted reads as a failure and not as a missing
    // file.
    missing_file = false;
    wchar_t wide[kPathCapacity];
    if (!wide_path(path, wide)) return kNoHandle;
    DWORD access = exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    HANDLE file = open_disk_file(calls, wide, access, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        missing_file = missing(GetLastError());
        return kNoHandle;
    }
    return as_number(file);
}

LockTry lock_file_itself(const SystemCalls& calls, std::intptr_t file, bool exclusive) {
    return lock_far_byte(calls, as_handle(file), exclusive);
}

// Windows bars replacing a file that is open, but a native process under
// Wine does not.
LockTry check_still_named(const SystemCalls& calls, std::intptr_t file, const char* path) {
    wchar_t wide[kPathCapacity];
    BY_HANDLE_FILE_INFORMATION opened;
    // `opened` is filled before names_file compares against it. The flags leave out
    // FILE_FLAG_OPEN_REPARSE_POINT, so a link at the path is followed.
    bool same = wide_path(path, wide) && calls.get_file_information(as_handle(file), &opened) &&
                names_file(calls, wide, FILE_ATTRIBUTE_NORMAL, opened);
    return same ? LockTry::Taken : LockTry::Busy;
}

void close_lock_handle(const SystemCalls& calls, std::intptr_t handle, bool unlock) {
    // Unlocked while the handle is still valid. Windows would release the lock after a close too,
    // but not necessarily at once, and a waiting process could find it still held.
    if (unlock) unlock_far_byte(calls, as_handle(handle));
    calls.close_handle(as_handle(handle));
}

void write_lock_note(const SystemCalls& calls, std::intptr_t handle, const char* note,
                     std::size_t length) {
    HANDLE file = as_handle(handle);
    DWORD written = 0;
    if (!to_start(calls, file)) return;
    // The end is set where the write left the pointer, so a note of 20 bytes over one of 50 leaves
    // 20 and no old tail. A write that failed partway is cut as well; one that failed with nothing
    // written leaves the old note whole.
    if (calls.write_file(file, note, static_cast<DWORD>(length), &written) || written > 0)
        (void)calls.set_end_of_file(file);
}

std::size_t read_lock_note(const SystemCalls& calls, std::intptr_t handle, char* out,
                           std::size_t capacity) {
    HANDLE file = as_handle(handle);
    DWORD got = 0;
    if (!to_start(calls, file) || !calls.read_file(file, out, static_cast<DWORD>(capacity), &got))
        return 0;
    // May be less than `capacity`, and `out` gets no terminator. An empty file gives 0, just as a
    // failure does.
    return got;
}

ProcessFacts this_process_facts() {
    ProcessFacts facts;
    facts.process_id = static_cast<std::int64_t>(GetCurrentProcessId());
    wchar_t host[kHostNameCapacity];
    DWORD size = kHostNameCapacity;
    // Stays empty when the system gives no name, or when the name, which can grow in UTF-8, no
    // longer fits.
    facts.host[0] = '\0';
    if (GetComputerNameExW(ComputerNameDnsHostname, host, &size)) copy_narrowed(host, facts.host);
    program_base_name(facts.program);
    return facts;
}
