// The parser trace: a text-mode writer over standard output.
//
// Failures to write it are ignored on purpose: the trace is a diagnostic and
// must never change what a run does or returns.
#pragma once

#include "platform/text_stream.h"

// Puts standard output in binary mode where the platform has a text mode (our
// writer makes the CR LF itself), keeps a closed pipe from killing the
// process, and points the trace at standard output. Call once, first.
void trace_start();

// The writer every trace byte goes through. Until trace_start or
// trace_capture, it is a memory writer of no capacity that drops everything.
TextWriter& trace_writer();

// Sends the trace to `buffer` instead (for tests); bytes past `capacity` are
// dropped.
void trace_capture(unsigned char* buffer, std::size_t capacity);

// Writes out what is buffered. Safe to call more than once.
void trace_finish();
