// The record lock that the POSIX lock, save and pending file share (POSIX
// only).
#pragma once

#include "platform/file_lock.h"
#include "platform/system_calls.h"

// Locks the byte at kLockOffset of the open file `fd`, exclusively (which
// needs `fd` open for writing) or shared, with an open file description lock,
// or with flock where the kernel has none. Never waits.
LockTry lock_far_byte(const SystemCalls& calls, int fd, bool exclusive);

// The same, waiting while another holder has it. False when the system
// refuses to lock.
bool wait_for_far_byte(const SystemCalls& calls, int fd, bool exclusive);
