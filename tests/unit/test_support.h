// Helpers shared by the unit tests: streams over strings and a captured trace.
#pragma once

#include <memory>
#include <string>

#include "platform/text_stream.h"
#include "platform/trace_output.h"

#ifdef __linux__
// Opens, but its first read fails with EIO: a read error that is no end of file.
constexpr const char* kUnreadableFile = "/proc/self/mem";
#endif

// A string of every byte of a literal, NULs included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// A text stream over a copy of `bytes`.
class StringStream {
   public:
    explicit StringStream(std::string bytes)
        : bytes_(std::move(bytes)), reader_(std::make_unique<TextReader>()) {
        text_reader_over_memory(*reader_, bytes_.data(), bytes_.size());
    }
    TextReader& reader() { return *reader_; }

    // Every byte the stream has not delivered yet.
    std::string rest() {
        std::string out;
        for (int c = text_get(*reader_); c != kEndOfStream; c = text_get(*reader_)) {
            out.push_back(static_cast<char>(c));
        }
        return out;
    }

   private:
    std::string bytes_;
    std::unique_ptr<TextReader> reader_;
};

// Sends the trace into memory for as long as it lives.
class TraceCapture {
   public:
    explicit TraceCapture(std::size_t capacity = 1 << 20) : buffer_(capacity, '\0') {
        trace_capture(reinterpret_cast<unsigned char*>(&buffer_[0]), buffer_.size());
    }
    ~TraceCapture() { trace_capture(nullptr, 0); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string text() const { return std::string(buffer_.data(), trace_writer().length); }

   private:
    std::string buffer_;
};
