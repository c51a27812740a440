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
int call_fcntl_lock(int fd, int command, struct flock* range) {
    return ::fcntl(fd, command, range);
}
int call_fallocate(int fd, int mode, off_t offset, off_t length) {
#ifdef FALLOC_FL_KEEP_SIZE
    return ::fallocate(fd, mode, offset, length);
#else
    (void)fd, (void)mode, (void)offset, (void)length;
    errno = ENOSYS;
    return -1;
#endif
}

constexpr SystemCalls kPosixCalls = {
    call_open,         ::close,    ::stat,   ::lstat,  ::fstat,  call_fcntl_int, call_fcntl_lock,
    ::flock,           ::write,    ::read,   ::pread,  ::fsync,  ::ftruncate,    call_fallocate,
    ::posix_fallocate, ::fchown,   ::fchmod, ::rename, ::unlink, ::opendir,      ::readdir,
    ::closedir,        ::realpath,
};

}  // namespace

const SystemCalls& system_calls() {
    return kPosixCalls;
}
