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

// Appends `size` bytes that hold no LF. With room for all of them they go in
// one copy; otherwise byte by byte, so that a flush or a drop falls exactly
// where text_put would put it.
inline void put_plain(TextWriter& writer, const char* bytes, std::size_t size) {
    if (writer.capacity - writer.length >= size) {
        std::memcpy(writer.data + writer.length, bytes, size);
        writer.length += size;
        return;
    }
    for (std::size_t i = 0; i < size; ++i)
        text_put(writer, static_cast<unsigned char>(bytes[i]));
}

// Room for the sign and the 20 digits of any long long, and more.
constexpr std::size_t kIntTextMax = 24;

// Writes the two digits of `pair` (0 to 99) just before `end`; returns where
// they begin.
char* put_pair_before(char* end, unsigned pair) {
    static const char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(end - 2, kDigitPairs + 2 * pair, 2);
    return end - 2;
}

// The number of decimal digits of `value`, 1 to 10: a ladder of comparisons
// costs less than a division per digit.
int decimal_digits(std::uint32_t value) {
    if (value < 100000) {
        if (value < 100) return value < 10 ? 1 : 2;
        return value < 1000 ? 3 : value < 10000 ? 4 : 5;
    }
    if (value < 10000000) return value < 1000000 ? 6 : 7;
    return value < 100000000 ? 8 : value < 1000000000 ? 9 : 10;
}

// Writes `value` just before `end` and returns where it begins. All ten
// digits go in, leading zeros too, two at a time from the first. `scaled`
// holds value / 10^8 in fixed point with 57 fraction bits: its integer part
// is the first pair, and each multiplication of the fraction by 100 brings up
// the next, where a loop of divisions would wait on each one. Rounding
// 2^57 / 10^8 up adds less than 2^30 to `scaled` for any 32-bit value, less
// than a step of 1 / 10^8 (over 2^30): every pair comes out exact.
char* put_uint32_before(char* end, std::uint32_t value) {
    constexpr int kFractionBits = 57;
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
    std::uint64_t scaled = value * ((std::uint64_t{1} << kFractionBits) / 100000000 + 1);
    put_pair_before(end - 8, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end - 6, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end - 4, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end - 2, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end, static_cast<unsigned>(scaled >> kFractionBits));
    return end - decimal_digits(value);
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
    return std::fopen(path, "rb");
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
        if (run > 0) put_plain(writer, rest, run);
        if (line_feed == nullptr) return;
        text_put(writer, kLineFeed);
        rest = line_feed + 1;
        size -= run + 1;
    }
}

void text_put_int(TextWriter& writer, long long value) {
    // Filled backwards from `end`: the sign and at most 20 digits. The bytes
    // after it are there for the fixed-size copy below.
    char text[2 * kIntTextMax] = {};
    char* const end = text + kIntTextMax;
    char* first = end;
    // Work in unsigned so that the most negative value needs no special case.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Two digits per 64-bit division until the rest fits in 32 bits.
    for (; magnitude > UINT32_MAX; magnitude /= 100)
        first = put_pair_before(first, static_cast<unsigned>(magnitude % 100));
    first = put_uint32_before(first, static_cast<std::uint32_t>(magnitude));
    if (value < 0) *--first = '-';
    auto size = static_cast<std::size_t>(end - first);
    // With room, kIntTextMax bytes from `first` in one fixed-size copy: a few
    // moves instead of a call. The bytes past the number land where the next
    // writes go.
    if (writer.capacity - writer.length < kIntTextMax) {
        put_plain(writer, first, size);
        return;
    }
    std::memcpy(writer.data + writer.length, first, kIntTextMax);
    writer.length += size;
}
