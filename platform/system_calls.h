// The system calls of the save and the lock, as one table of function
// pointers per system. The code calls through a table that it is given, so
// that a test can pass one whose calls fail when it chooses; everyone else
// passes system_calls(), the real ones.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

#ifdef _WIN32

struct SystemCalls {
    HANDLE(*create_file)
    (const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD attributes);
    BOOL (*close_handle)(HANDLE file);
    DWORD (*get_file_type)(HANDLE file);
    DWORD (*get_file_attributes)(const wchar_t* path);
    BOOL (*get_file_information)(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
    BOOL (*get_file_size)(HANDLE file, LARGE_INTEGER* size);
    BOOL (*set_file_pointer)(HANDLE file, LARGE_INTEGER distance, DWORD method);
    BOOL (*set_end_of_file)(HANDLE file);
    BOOL (*write_file)(HANDLE file, const void* data, DWORD size, DWORD* written);
    BOOL (*read_file)(HANDLE file, void* data, DWORD size, DWORD* got);
    BOOL (*flush_file_buffers)(HANDLE file);
    BOOL(*set_file_information)
    (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size);
    BOOL (*move_file)(const wchar_t* from, const wchar_t* to, DWORD flags);
    BOOL (*lock_file)(HANDLE file, DWORD flags, OVERLAPPED* range);
    BOOL (*unlock_file)(HANDLE file, OVERLAPPED* range);
    HANDLE (*find_first_file)(const wchar_t* pattern, WIN32_FIND_DATAW* found);
    BOOL (*find_next_file)(HANDLE search, WIN32_FIND_DATAW* found);
    BOOL (*find_close)(HANDLE search);
    BOOL (*delete_file)(const wchar_t* path);
};

#else

struct SystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    int (*stat)(const char* path, struct stat* info);
    int (*lstat)(const char* path, struct stat* info);
    int (*fstat)(int fd, struct stat* info);
    int (*fcntl_int)(int fd, int command, int argument);          // F_GETFL, F_SETFL
    int (*fcntl_lock)(int fd, int command, struct flock* range);  // F_OFD_SETLK
    int (*flock)(int fd, int operation);
    ssize_t (*write)(int fd, const void* data, size_t size);
    ssize_t (*read)(int fd, void* data, size_t size);
    ssize_t (*pread)(int fd, void* data, size_t size, off_t offset);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t size);
    int (*fallocate)(int fd, int mode, off_t offset, off_t length);
    int (*posix_fallocate)(int fd, off_t offset, off_t length);  // returns the error
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    DIR* (*opendir)(const char* path);
    struct dirent* (*readdir)(DIR* directory);
    int (*closedir)(DIR* directory);
    char* (*realpath)(const char* path, char* resolved);
};

#endif

// The real calls of this system.
const SystemCalls& system_calls();
