// What the fuzz targets share: a trace that stays in memory and a check that
// libFuzzer records as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/trace_output.h"

// Points the trace at a small buffer, emptied for every input, so that the
// trace code runs each time and nothing reaches standard output. Bytes past
// the buffer are dropped by the writer.
inline void capture_trace() {
    static unsigned char buffer[512];
    trace_capture(buffer, sizeof buffer);
}

inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}
