// What the Windows lock and save share (Windows only).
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
