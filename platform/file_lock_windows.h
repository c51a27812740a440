// What the Windows lock, save, pending file and side files share (Windows
// only).
#pragma once

#include <windows.h>

#include "platform/file_lock.h"
#include "platform/system_calls.h"
#include "platform/target_path.h"

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// `path` as the wide functions take it; false when it is no UTF-8 or too long.
bool wide_path(const char* path, wchar_t (&out)[kPathCapacity]);

// Locks the byte at kLockOffset of `file`, exclusively or shared, without
// waiting. LockFileEx locks are mandatory: that byte lies far past the end
// of any ranking, so that no read or write of the bytes is ever barred.
LockTry lock_far_byte(const SystemCalls& calls, HANDLE file, bool exclusive);

// The same, waiting while another holder has it. False when the system
// refuses to lock.
bool wait_for_far_byte(const SystemCalls& calls, HANDLE file, bool exclusive);

// Lets go of the byte that lock_far_byte locked; closing `file` would too.
void unlock_far_byte(const SystemCalls& calls, HANDLE file);

// True when `a` and `b` describe one file.
bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// True when `path`, opened with `flags` (FILE_FLAG_OPEN_REPARSE_POINT: the
// name itself, no link followed), is the file described by `opened`.
bool names_file(const SystemCalls& calls, const wchar_t* path, DWORD flags,
                const BY_HANDLE_FILE_INFORMATION& opened);
