#include "platform/trace_output.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

void trace_to_stdout(TextWriter& trace, unsigned char* buffer, std::size_t capacity) {
#ifdef _WIN32
    // Started without redirection, a GUI program has no standard output at
    // all; the trace is then simply lost.
    if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
#else
    // A reader that goes away must not end the run: the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    // Started with standard output closed, the next file opened would take
    // its number, and the trace would be written into it.
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0 && null != STDOUT_FILENO) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
#endif
    // Our buffer is the only one; stdio would copy every chunk once more.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    text_writer_init(trace, buffer, capacity, stdout);
}

void trace_finish(TextWriter& trace) {
    // A failed write is dropped: the trace never changes the run's result.
    text_writer_flush(trace);
}
