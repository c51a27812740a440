// The parser trace's sink: a text-mode writer over standard output.
//
// Failures to write it are ignored on purpose: the trace is a diagnostic and
// must never change what a run does or returns.
#pragma once

#include "platform/text_stream.h"

// The trace's buffer: the only one between the scanner and standard output.
constexpr std::size_t kTraceBufferSize = 64 * 1024;

// Puts standard output in binary mode where the platform has a text mode (the
// writer makes the CR LF itself), keeps a closed pipe from killing the
// process, gives a closed standard output /dev/null, and points `trace` at
// standard output through `buffer`. Call once, before anything is opened.
void trace_to_stdout(TextWriter& trace, unsigned char* buffer, std::size_t capacity);

// Writes out what is buffered; a failed write is dropped. Safe to call more
// than once.
void trace_finish(TextWriter& trace);
