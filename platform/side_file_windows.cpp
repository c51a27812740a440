#include <windows.h>

#include <cwchar>

#include "platform/file_lock_windows.h"
#include "platform/side_file.h"

namespace {

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never what it names.
constexpr DWORD kNoFollow = FILE_FLAG_OPEN_REPARSE_POINT;

// Only a reparse point that names another file (a symbolic link, a
// junction) is a link; others, such as a cloud service's placeholder of a
// file that is really there, are the file itself.
bool names_another_file(const SystemCalls& calls, const wchar_t* path) {
    WIN32_FIND_DATAW found;
    HANDLE search = calls.find_first_file(path, &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    calls.find_close(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
           IsReparseTagNameSurrogate(found.dwReserved0);
}

SideFile kind_of_attributes(const SystemCalls& calls, const wchar_t* path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && names_another_file(calls, path))
        return SideFile::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SideFile::NotRegular;
    return SideFile::Regular;
}

SideFile kind_of_open(const SystemCalls& calls, const wchar_t* path, HANDLE file) {
    if (calls.get_file_type(file) != FILE_TYPE_DISK) return SideFile::NotRegular;
    BY_HANDLE_FILE_INFORMATION information;
    if (!calls.get_file_information(file, &information)) return SideFile::Failed;
    SideFile kind = kind_of_attributes(calls, path, information.dwFileAttributes);
    if (kind == SideFile::Regular && information.nNumberOfLinks > 1) return SideFile::HardLinked;
    return kind;
}

// A placeholder is opened through its reparse point, so that the service
// can give its bytes; anything else by the name itself.
DWORD open_flags(const SystemCalls& calls, const wchar_t* path) {
    DWORD attributes = calls.get_file_attributes(path);
    bool placeholder = attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                       !names_another_file(calls, path);
    return placeholder ? 0 : kNoFollow;
}

bool missing_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool read_all(const SystemCalls& calls, HANDLE file, std::size_t size,
              std::vector<unsigned char>& bytes) {
    bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        std::size_t left = size - got;
        DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!calls.read_file(file, bytes.data() + got, chunk, &n)) return false;
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return got == size;
}

}  // namespace

SideFile look_at_side_file(const SystemCalls& calls, const char* path) {
    wchar_t wide[kPathCapacity];
    if (!wide_path(path, wide)) return SideFile::Failed;
    DWORD attributes = calls.get_file_attributes(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return missing_error(GetLastError()) ? SideFile::Missing : SideFile::Failed;
    SideFile kind = kind_of_attributes(calls, wide, attributes);
    if (kind != SideFile::Regular) return kind;
    HANDLE file = calls.create_file(wide, 0, kShareAll, OPEN_EXISTING, open_flags(calls, wide));
    if (file == INVALID_HANDLE_VALUE) return SideFile::Failed;
    kind = kind_of_open(calls, wide, file);
    calls.close_handle(file);
    return kind;
}

SideFile look_at_side_file(const char* path) {
    return look_at_side_file(system_calls(), path);
}

SideFile read_side_file(const SystemCalls& calls, const char* path, std::uint64_t limit,
                        std::vector<unsigned char>& bytes) {
    bytes.clear();
    wchar_t wide[kPathCapacity];
    if (!wide_path(path, wide)) return SideFile::Failed;
    HANDLE file =
        calls.create_file(wide, GENERIC_READ, kShareAll, OPEN_EXISTING, open_flags(calls, wide));
    if (file == INVALID_HANDLE_VALUE) {
        if (missing_error(GetLastError())) return SideFile::Missing;
        SideFile named = look_at_side_file(calls, path);
        return named == SideFile::Regular || named == SideFile::Missing ? SideFile::Failed : named;
    }
    SideFile kind = kind_of_open(calls, wide, file);
    LARGE_INTEGER size = {};
    if (kind == SideFile::Regular && !calls.get_file_size(file, &size)) kind = SideFile::Failed;
    if (kind == SideFile::Regular && static_cast<std::uint64_t>(size.QuadPart) > limit)
        kind = SideFile::TooLarge;
    if (kind == SideFile::Regular &&
        !read_all(calls, file, static_cast<std::size_t>(size.QuadPart), bytes)) {
        kind = SideFile::Failed;
        bytes.clear();
    }
    calls.close_handle(file);
    return kind;
}

SideFile read_side_file(const char* path, std::uint64_t limit, std::vector<unsigned char>& bytes) {
    return read_side_file(system_calls(), path, limit, bytes);
}

namespace {

// Deleted through a handle on the name itself: a link goes, not its target.
bool delete_name(const SystemCalls& calls, const wchar_t* wide) {
    HANDLE file = calls.create_file(wide, DELETE, kShareAll, OPEN_EXISTING, kNoFollow);
    if (file == INVALID_HANDLE_VALUE) return missing_error(GetLastError());
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool removed = calls.set_file_information(file, FileDispositionInfo, &disposition,
                                              sizeof disposition) != 0;
    calls.close_handle(file);
    return removed;
}

}  // namespace

// A delete alone is not durable: after a power cut the name may come back,
// and with it a journal that a later step went on from (FAT keeps no order
// at all). A move with write-through is on disk when it returns, so the
// name goes that way first; what a cut leaves at the moved name is read by
// nobody, and the next removal of the same name takes it.
bool remove_side_file(const SystemCalls& calls, const char* path) {
    wchar_t wide[kPathCapacity];
    if (!wide_path(path, wide)) return false;
    HANDLE file = calls.create_file(wide, DELETE, kShareAll, OPEN_EXISTING, kNoFollow);
    if (file == INVALID_HANDLE_VALUE) return missing_error(GetLastError());
    calls.close_handle(file);
    constexpr wchar_t kRemoved[] = L".removed";
    wchar_t moved[kPathCapacity + sizeof kRemoved / sizeof kRemoved[0]];
    std::wcscpy(moved, wide);
    std::wcscat(moved, kRemoved);
    if (calls.move_file(wide, moved, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return delete_name(calls, moved);
    return delete_name(calls, wide);
}

bool remove_side_file(const char* path) {
    return remove_side_file(system_calls(), path);
}

// Windows gives a new file the directory's permissions, as the lock file gets.
SideFileCreation create_side_file(const SystemCalls& calls, const char* path, const char* like) {
    (void)like;
    wchar_t wide[kPathCapacity];
    if (!wide_path(path, wide)) return SideFileCreation::Failed;
    HANDLE file = calls.create_file(wide, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | kNoFollow);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                   ? SideFileCreation::Exists
                   : SideFileCreation::Failed;
    }
    bool flushed = calls.flush_file_buffers(file) != 0;
    calls.close_handle(file);
    if (!flushed) {
        (void)remove_side_file(calls, path);
        return SideFileCreation::Failed;
    }
    return SideFileCreation::Created;
}
