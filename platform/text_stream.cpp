#include "platform/text_stream.h"

#include <cstring>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/utf8_windows.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix_open.h"
#endif

namespace {

void reader_reset(TextReader& reader) {
    reader.file = nullptr;
    reader.base = reader.chunk;
    reader.next = reader.chunk;
    reader.end = reader.chunk;
    reader.base_offset = 0;
    reader.pushed_back = kEndOfStream;
    reader.at_end = false;
    reader.failed = false;
    reader.open_failure = OpenFailure::None;
}

// Fetches the next chunk of the file. False at end of file or on an error.
bool refill(TextReader& reader) {
    if (reader.file == nullptr || reader.at_end) return false;
    std::size_t got = std::fread(reader.chunk, 1, sizeof reader.chunk, reader.file);
    if (got == 0) {
        reader.failed = std::ferror(reader.file) != 0;
        reader.at_end = true;
        return false;
    }
    reader.base_offset += static_cast<std::uint64_t>(reader.end - reader.base);
    reader.base = reader.chunk;
    reader.next = reader.chunk;
    reader.end = reader.chunk + got;
    return true;
}

#ifdef _WIN32
// A pipe or a device would never end, or never start: only a file on a disk
// is read.
std::FILE* open_regular(const char* path, OpenFailure& failure) {
    std::FILE* file = open_for_reading(path);
    if (file == nullptr) {
        failure = errno == ENOENT ? OpenFailure::Missing : OpenFailure::Refused;
        return nullptr;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        std::fclose(file);
        failure = OpenFailure::NotRegular;
        return nullptr;
    }
    return file;
}
#else
// A FIFO would hang the open and a device may never end: only a regular file
// is read.
std::FILE* open_regular(const char* path, OpenFailure& failure) {
    int fd = open_regular_file(path, O_RDONLY, 0, failure);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        failure = OpenFailure::Refused;
    }
    return file;
}
#endif

}  // namespace

std::FILE* open_for_reading(const char* path) {
#ifdef _WIN32
    std::wstring wide = widen(path);
    if (wide.empty()) {
        errno = ENOENT;  // no UTF-8: no file has that name
        return nullptr;
    }
    return _wfopen(wide.c_str(), L"rb");
#else
    // A second look at a file (its size, the bytes around a refusal) must not
    // hang on a FIFO either.
    OpenFailure failure = OpenFailure::None;
    return open_regular(path, failure);
#endif
}

bool text_reader_open(TextReader& reader, const char* path) {
    reader_reset(reader);
    reader.file = open_regular(path, reader.open_failure);
    if (reader.file == nullptr) return false;
    // Our own chunk is the buffer; a second one inside stdio would only copy.
    std::setvbuf(reader.file, nullptr, _IONBF, 0);
    return true;
}

void text_reader_over_memory(TextReader& reader, const void* data, std::size_t size) {
    reader_reset(reader);
    reader.base = static_cast<const unsigned char*>(data);
    reader.next = reader.base;
    reader.end = reader.base + size;
}

void text_reader_close(TextReader& reader) {
    if (reader.file != nullptr) std::fclose(reader.file);
    reader.file = nullptr;
}

int text_get_slow(TextReader& reader) {
    if (reader.pushed_back != kEndOfStream) {
        int c = reader.pushed_back;
        reader.pushed_back = kEndOfStream;
        return c;
    }
    for (;;) {
        if (reader.at_end) return kEndOfStream;
        if (reader.next == reader.end && !refill(reader)) {
            reader.at_end = true;
            return kEndOfStream;
        }
        unsigned char c = *reader.next++;
        if (c == kEndOfFileMark) {
            // Nothing after the mark is ever delivered, nor read from the file.
            // Staying on it keeps text_position at the mark.
            --reader.next;
            reader.at_end = true;
            return kEndOfStream;
        }
        if (c != kCarriageReturn) return c;
    }
}

void text_writer_init(TextWriter& writer, unsigned char* data, std::size_t capacity,
                      std::FILE* file) {
    writer.file = file;
    writer.data = data;
    writer.capacity = capacity;
    writer.length = 0;
    writer.failed = false;
    writer.discard = false;
}

void text_writer_init_discard(TextWriter& writer, unsigned char* data, std::size_t capacity) {
    text_writer_init(writer, data, capacity, nullptr);
    writer.discard = true;
}

bool text_writer_flush(TextWriter& writer) {
    if (writer.discard) writer.length = 0;
    if (writer.file != nullptr && writer.length > 0) {
        if (std::fwrite(writer.data, 1, writer.length, writer.file) != writer.length) {
            writer.failed = true;
        }
        writer.length = 0;
    }
    return !writer.failed;
}

bool text_writer_reserve(TextWriter& writer, std::size_t count) {
    if (writer.capacity - writer.length >= count) return true;
    if (writer.file != nullptr || writer.discard) text_writer_flush(writer);
    if (writer.capacity - writer.length >= count) return true;
    writer.failed = true;
    return false;
}

void text_put_string(TextWriter& writer, const char* text) {
    const char* rest = text;
    std::size_t size = std::strlen(rest);
    // Runs without an LF go in one piece; each LF goes through text_put.
    for (;;) {
        const auto* line_feed = static_cast<const char*>(std::memchr(rest, kLineFeed, size));
        std::size_t run = line_feed != nullptr ? static_cast<std::size_t>(line_feed - rest) : size;
        if (run > 0) text_put_plain(writer, rest, run);
        if (line_feed == nullptr) return;
        text_put(writer, kLineFeed);
        rest = line_feed + 1;
        size -= run + 1;
    }
}
