#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/file_lock_windows.h"
#include "platform/file_replace.h"
#include "platform/target_path.h"

namespace {

bool write_all(const SystemCalls& calls, HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!calls.write_file(file, data, chunk, &written) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Sets the end of file at the new length first, so that a full disk fails
// before the first old byte is overwritten.
bool reserve_space(const SystemCalls& calls, HANDLE file, std::size_t size) {
    LARGE_INTEGER old_size;
    if (!calls.get_file_size(file, &old_size)) return false;
    LARGE_INTEGER new_size;
    new_size.QuadPart = static_cast<LONGLONG>(size);
    if (new_size.QuadPart <= old_size.QuadPart) return true;
    return calls.set_file_pointer(file, new_size, FILE_BEGIN) && calls.set_end_of_file(file);
}

// Through `file`, open for reading and writing, which stays open.
bool rewrite_through(const SystemCalls& calls, HANDLE file, const unsigned char* data,
                     std::size_t size) {
    LARGE_INTEGER start = {};
    return reserve_space(calls, file, size) && calls.set_file_pointer(file, start, FILE_BEGIN) &&
           write_all(calls, file, data, size) && calls.set_end_of_file(file) &&
           calls.flush_file_buffers(file);
}

bool rewrite_in_place(const SystemCalls& calls, const wchar_t* path, const unsigned char* data,
                      std::size_t size) {
    HANDLE file = calls.create_file(path, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = rewrite_through(calls, file, data, size);
    return calls.close_handle(file) && ok;
}

// A temporary file is locked by its save for as long as it exists, and open
// sharing nothing but its deletion: one that opens and locks was left by a
// save that ended before its move, a killed one. It is deleted through the
// handle that proved it, never by a name that might have changed since.
bool delete_through(const SystemCalls& calls, HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return calls.set_file_information(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// True when nothing is left at the name.
bool remove_if_abandoned(const SystemCalls& calls, const wchar_t* candidate) {
    HANDLE file = calls.create_file(candidate, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    bool removed = calls.get_file_type(file) == FILE_TYPE_DISK &&
                   lock_far_byte(calls, file, true) == LockTry::Taken &&
                   delete_through(calls, file);
    calls.close_handle(file);
    return removed;
}

// The temporary files of this file's saves are named `base`, a dash and
// this save's own part; `base` alone is the one name of older versions.
bool temporary_of(const wchar_t* entry, const wchar_t* base_name) {
    std::size_t length = std::wcslen(base_name);
    return _wcsnicmp(entry, base_name, length) == 0 &&
           (entry[length] == L'\0' || entry[length] == L'-');
}

// Removes every abandoned temporary file of `base` that the folder lists,
// but not the note (see TemporaryNames). True when none of them is left.
bool sweep_folder(const SystemCalls& calls, const wchar_t* base, const wchar_t* note) {
    std::size_t prefix = directory_length(base);
    wchar_t pattern[kPathCapacity];
    if (std::swprintf(pattern, kPathCapacity, L"%ls*", base) < 0) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = calls.find_first_file(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    wchar_t candidate[kPathCapacity];
    std::wmemcpy(candidate, base, prefix);
    bool clean = true;
    do {
        if (!temporary_of(found.cFileName, base + prefix)) continue;
        if (_wcsicmp(found.cFileName, note + prefix) == 0) continue;
        std::size_t length = std::wcslen(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            prefix + length >= kPathCapacity) {
            clean = false;
            continue;
        }
        std::wmemcpy(candidate + prefix, found.cFileName, length + 1);
        if (!remove_if_abandoned(calls, candidate)) clean = false;
    } while (calls.find_next_file(search, &found));
    calls.find_close(search);
    return clean;
}

// The names beside `base`: the one temporary file that a save takes when
// no other save of the file is under way, as under the run's lock; and the
// note, there while a save may have had to take a name of its own, which
// only a listing of the folder finds. A save that takes such a name holds
// the note locked, shared, from before that file is made until it is gone.
struct TemporaryNames {
    wchar_t fixed[kPathCapacity];
    wchar_t note[kPathCapacity];
};

bool names_of(const wchar_t* base, TemporaryNames& names) {
    int fixed = std::swprintf(names.fixed, kPathCapacity, L"%ls-%hs", base, kFixedTemporary);
    int note = std::swprintf(names.note, kPathCapacity, L"%ls-%hs", base, kTemporaryNote);
    return fixed > 0 && note > 0;
}

// A leftover of a killed save is at the fixed name, at `base` alone (older
// versions), or, only while the note is there, at a name of its own: the
// folder is listed only then. The note goes once a listing found nothing
// left, with its lock taken all along: no save with a name of its own was
// under way, and none could start.
void remove_leftovers(const SystemCalls& calls, const wchar_t* base, const TemporaryNames& names) {
    (void)remove_if_abandoned(calls, names.fixed);
    (void)remove_if_abandoned(calls, base);
    HANDLE note = calls.create_file(names.note, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (note == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    }
    bool owned = note != INVALID_HANDLE_VALUE && calls.get_file_type(note) == FILE_TYPE_DISK &&
                 lock_far_byte(calls, note, true) == LockTry::Taken;
    if (sweep_folder(calls, base, names.note) && owned) (void)delete_through(calls, note);
    if (note != INVALID_HANDLE_VALUE) calls.close_handle(note);
}

// Opens the note, made if missing, and locks it shared, waiting while a
// listing holds it. A note being deleted refuses the open, or is no longer
// found by its name once locked: it is then tried again.
HANDLE hold_note(const SystemCalls& calls, const wchar_t* note) {
    constexpr unsigned kAttempts = 8;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        HANDLE file = calls.create_file(note, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_ACCESS_DENIED) return INVALID_HANDLE_VALUE;
            Sleep(1);
            continue;
        }
        bool held =
            calls.get_file_type(file) == FILE_TYPE_DISK && wait_for_far_byte(calls, file, false);
        if (held && calls.get_file_attributes(note) != INVALID_FILE_ATTRIBUTES) return file;
        calls.close_handle(file);
        if (!held) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// `base`, a dash, the process id and a number that moves with the clock;
// CREATE_NEW settles the rest.
bool temporary_name(const wchar_t* base, unsigned attempt, wchar_t (&out)[kPathCapacity]) {
    LARGE_INTEGER now = {};
    (void)QueryPerformanceCounter(&now);
    unsigned long long stamp = static_cast<unsigned long long>(now.QuadPart) + attempt;
    int length = std::swprintf(out, kPathCapacity, L"%ls-%lu-%llx", base,
                               static_cast<unsigned long>(GetCurrentProcessId()), stamp);
    return length > 0;
}

enum class Created { Ready, Taken, Failed };

// Creates the temporary file `name`, open for writing and sharing only its
// deletion (the move needs that), and locks it. CREATE_NEW never opens
// anything planted there. A removal of leftovers (a native process under
// Wine too) may take a new file in the instant before its lock: the name
// then shows it (Taken). `refused` tells that the directory does not let us
// create files, as opposed to any other failure.
Created create_named(const SystemCalls& calls, const wchar_t* name, HANDLE& file, bool& refused) {
    file = calls.create_file(name, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Created::Taken;
        refused = error == ERROR_ACCESS_DENIED;
        return Created::Failed;
    }
    LockTry locked = lock_far_byte(calls, file, true);
    if (locked == LockTry::Taken && calls.get_file_attributes(name) != INVALID_FILE_ATTRIBUTES) {
        return Created::Ready;
    }
    if (locked == LockTry::Failed) (void)delete_through(calls, file);
    calls.close_handle(file);
    file = INVALID_HANDLE_VALUE;
    return locked == LockTry::Failed ? Created::Failed : Created::Taken;
}

// This save's temporary file: the fixed name, or while another save holds
// that, a name of its own under the note, which `note` then holds.
HANDLE create_temporary(const SystemCalls& calls, const wchar_t* base, const TemporaryNames& names,
                        wchar_t (&name)[kPathCapacity], HANDLE& note, bool& refused) {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wmemcpy(name, names.fixed, kPathCapacity);
    Created created = create_named(calls, name, file, refused);
    if (created != Created::Taken) return file;
    note = hold_note(calls, names.note);
    if (note == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    constexpr unsigned kAttempts = 8;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        if (!temporary_name(base, attempt, name)) return INVALID_HANDLE_VALUE;
        created = create_named(calls, name, file, refused);
        if (created != Created::Taken) return file;
    }
    return INVALID_HANDLE_VALUE;
}

struct Save {
    const SystemCalls& calls;
    const wchar_t* path;
    const unsigned char* data;
    std::size_t size;
    FileLock* lock;  // null when no lock is held
};

// The longest pause between two tries of the move: about a second in all.
constexpr DWORD kLongestMovePause = 512;

// A reader outside the lock (the game showing its table, a tool's show, a
// library's open) holds the file open for a moment, and while it does no
// move can replace it: the save waits for it a little before it gives up.
bool move_over(const SystemCalls& calls, const wchar_t* from, const wchar_t* to) {
    for (DWORD pause = 1;; pause *= 2) {
        if (calls.move_file(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
            return true;
        DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            pause > kLongestMovePause)
            return false;
        Sleep(pause);
    }
}

// Writes, flushes and moves the temporary file over the file while its
// handle, and so its lock, is still open; it is deleted on any failure.
bool move_through_temporary(const Save& save, HANDLE file, const wchar_t* temporary) {
    bool ok =
        write_all(save.calls, file, save.data, save.size) && save.calls.flush_file_buffers(file);
    // Any handle on the file bars the move, ours too. A file replaced since
    // it was locked was saved by someone outside the lock (a native process
    // under Wine): moving over it would lose that save.
    if (ok && save.lock != nullptr) ok = file_lock_ready_to_move(*save.lock);
    ok = ok && move_over(save.calls, temporary, save.path);
    if (!ok) (void)delete_through(save.calls, file);
    save.calls.close_handle(file);
    return ok;
}

// Saves through a temporary file beside `wide_base`; false with `refused`
// when the directory takes no new file.
bool save_through_temporary(const Save& save, const wchar_t* wide_base, bool& refused) {
    TemporaryNames names;
    if (!names_of(wide_base, names)) return false;
    remove_leftovers(save.calls, wide_base, names);
    wchar_t temporary[kPathCapacity];
    HANDLE note = INVALID_HANDLE_VALUE;
    HANDLE file = create_temporary(save.calls, wide_base, names, temporary, note, refused);
    bool moved = file != INVALID_HANDLE_VALUE && move_through_temporary(save, file, temporary);
    // Let go only once the temporary file is gone, moved or deleted.
    if (note != INVALID_HANDLE_VALUE) save.calls.close_handle(note);
    return moved;
}

bool replace(const Save& save, const char* path) {
    const SystemCalls& calls = save.calls;
    // The file must be writable, as it would be for a plain rewrite. Another
    // process holding it without sharing makes this fail: the run then ends
    // with the file as it was, rather than waiting for it. A missing file is
    // not created here: it appears only with the move, whole.
    HANDLE original = calls.create_file(save.path, GENERIC_WRITE, kShareAll, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL);
    bool is_new = original == INVALID_HANDLE_VALUE && (GetLastError() == ERROR_FILE_NOT_FOUND);
    if (original == INVALID_HANDLE_VALUE && !is_new) return false;
    if (!is_new) calls.close_handle(original);

    // Held on the file itself alone, the lock is what the others wait for:
    // the file must stay, so it is rewritten through the lock's own handle.
    if (!is_new && save.lock != nullptr && file_lock_keeps_file(*save.lock)) {
        return rewrite_through(calls, reinterpret_cast<HANDLE>(save.lock->file_handle), save.data,
                               save.size);
    }

    char base[kPathCapacity];
    wchar_t wide_base[kPathCapacity];
    if (!path_beside_target(calls, path, kTemporarySuffix, base) || !wide_path(base, wide_base)) {
        return false;
    }
    bool refused = false;
    if (save_through_temporary(save, wide_base, refused)) return true;
    return refused && !is_new && rewrite_in_place(calls, save.path, save.data, save.size);
}

bool replace_with(const SystemCalls& calls, const char* path, const unsigned char* data,
                  std::size_t size, FileLock* lock) {
    wchar_t wide[kPathCapacity];
    if (!wide_path(path, wide)) return false;
    Save save = {calls, wide, data, size, lock};
    return replace(save, path);
}

// A side file is saved over its name itself: MoveFileEx replaces a link or
// a second name rather than writing through it, and the name's old file is
// never opened.
bool replace_side(const SystemCalls& calls, const char* path, const unsigned char* data,
                  std::size_t size) {
    wchar_t wide[kPathCapacity];
    char base[kPathCapacity];
    wchar_t wide_base[kPathCapacity];
    if (!wide_path(path, wide)) return false;
    DWORD attributes = calls.get_file_attributes(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if (!path_beside_target(calls, path, kTemporarySuffix, base) || !wide_path(base, wide_base))
        return false;
    Save save = {calls, wide, data, size, nullptr};
    bool refused = false;
    return save_through_temporary(save, wide_base, refused);
}

}  // namespace

bool replace_file_contents(const SystemCalls& calls, const char* path, const unsigned char* data,
                           std::size_t size) {
    return replace_with(calls, path, data, size, nullptr);
}

bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size) {
    return replace_with(system_calls(), path, data, size, nullptr);
}

bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size,
                           FileLock& lock) {
    return replace_with(*lock.calls, path, data, size, &lock);
}

bool replace_side_file(const SystemCalls& calls, const char* path, const unsigned char* data,
                       std::size_t size) {
    return replace_side(calls, path, data, size);
}

bool replace_side_file(const char* path, const unsigned char* data, std::size_t size) {
    return replace_side(system_calls(), path, data, size);
}
