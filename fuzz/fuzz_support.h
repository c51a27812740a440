// What the fuzz targets share: a trace that stays in memory and a check that
// libFuzzer records as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/text_stream.h"

// A trace into a small buffer, emptied for every input, so that the trace
// code runs each time and nothing reaches standard output. Bytes past the
// buffer are dropped by the writer.
inline TextWriter& small_trace() {
    static unsigned char buffer[512];
    static TextWriter trace;
    text_writer_init(trace, buffer, sizeof buffer, nullptr);
    return trace;
}

inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}
