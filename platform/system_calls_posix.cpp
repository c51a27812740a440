/*
 * Builds the POSIX table of system calls as a compile-time constant and hands out a reference to
 * it. Most entries point straight at the C library; the rest go through small functions that give
 * a call the exact type its slot needs. Callers share the one table, and nothing in it changes at
 * run time.
 */
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/system_calls.h"

namespace {

// Thin adapters where the library's signature is variadic or differs.
int call_open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int call_fcntl_int(int fd, int command, int argument) {
    return ::fcntl(fd, command, argument);
}
// The type of fcntl's third argument depends on the command, so the integer and the pointer forms
// need a slot each.
int call_fcntl_lock(int fd, int command, struct flock* range) {
    return ::fcntl(fd, command, range);
}
int call_fallocate(int fd, int mode, off_t offset, off_t length) {
#ifdef FALLOC_FL_KEEP_SIZE
    return ::fallocate(fd, mode, offset, length);
#else
    (void)fd, (void)mode, (void)offset, (void)length;
    // Fails the way a real call does, with -1 and errno, so a caller needs no separate case for a
    // system without fallocate.
    errno = ENOSYS;
    return -1;
#endif
}

// Filled by name, so that no call can land in another's place: the
// adapters, then the library's own calls.
constexpr SystemCalls kPosixCalls = [] {
    // A slot that is not assigned below stays null, and calling through it would crash.
    SystemCalls calls = {};
    calls.open = call_open;
    calls.fcntl_int = call_fcntl_int;
    calls.fcntl_lock = call_fcntl_lock;
    calls.fallocate = call_fallocate;
    calls.close = ::close;
    calls.stat = ::stat;
    calls.lstat = ::lstat;
    calls.fstat = ::fstat;
    calls.flock = ::flock;
    calls.write = ::write;
    calls.read = ::read;
    calls.pread = ::pread;
    calls.fsync = ::fsync;
    calls.ftruncate = ::ftruncate;
    calls.posix_fallocate = ::posix_fallocate;
    calls.fchown = ::fchown;
    calls.fchmod = ::fchmod;
    calls.rename = ::rename;
    calls.unlink = ::unlink;
    calls.opendir = ::opendir;
    calls.readdir = ::readdir;
    calls.closedir = ::closedir;
    calls.realpath = ::realpath;
    return calls;
}();

}  // namespace

const SystemCalls& system_calls() {
    return kPosixCalls;
}
