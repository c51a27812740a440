// Byte streams with the program's own text mode, the same on every platform.
//
// Files are opened in binary and the text-mode rules are applied here:
// reading drops every CR (0x0D) and ends at the first 0x1A; writing turns
// every LF (0x0A) into CR LF. Both sides stream through a fixed buffer, so
// memory use does not depend on the size of a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__) && !defined(RANKING_PORTABLE_SCAN)
#define RANKING_TEXT_SSE2 1
#include <emmintrin.h>
#endif

constexpr int kEndOfStream = -1;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr std::size_t kReadChunkSize = 64 * 1024;

// Why a file did not open, for a caller that must tell a user.
enum class OpenFailure {
    None,
    Missing,     // no such file (or no such directory on its path)
    NotRegular,  // a directory, or anything else that is no plain file
    Refused,     // there, but it cannot be read (permissions, sharing, ...)
};

struct TextReader {
    std::FILE* file;            // null when reading bytes in memory
    const unsigned char* base;  // the current chunk's first byte
    const unsigned char* next;  // next undelivered byte of the current chunk
    const unsigned char* end;   // one past the current chunk
    std::uint64_t base_offset;  // offset in the stored file of `base`
    int pushed_back;            // a byte given back by text_unget, or kEndOfStream
    bool at_end;                // end of file or the 0x1A mark was met
    bool failed;                // a read error happened; the stream also counts as ended
    OpenFailure open_failure;   // why the last open failed
    unsigned char chunk[kReadChunkSize];
};

// Opens `path` (UTF-8 on Windows too) for reading bytes as they are stored,
// as std::fopen(path, "rb") does, but never blocking: on POSIX only a
// regular file opens. Null, with errno set, when it cannot.
std::FILE* open_for_reading(const char* path);

// Opens `path` for reading, without ever blocking. False when it cannot be
// opened or is no regular file (a directory, a FIFO, a device, a socket; a
// symbolic link counts as what it points to); `reader` is then ready for
// nothing but another open, and its open_failure says why.
bool text_reader_open(TextReader& reader, const char* path);

// Makes a stream over `size` bytes at `data`, which must outlive the reader.
void text_reader_over_memory(TextReader& reader, const void* data, std::size_t size);

// Closes the file, if any. Safe to call on a memory stream.
void text_reader_close(TextReader& reader);

// True for the two bytes text mode does not deliver as they are. Both lie
// below every printable byte, so most bytes pass on the first comparison.
inline bool is_text_mode_special(unsigned char c) {
    return c <= kEndOfFileMark && (c == kCarriageReturn || c == kEndOfFileMark);
}

// Slow path of text_get: refills the chunk or handles CR and 0x1A.
int text_get_slow(TextReader& reader);

// Delivers the next byte (0 to 255), or kEndOfStream once the stream has ended
// (end of file, the 0x1A mark or a read error; text_reader_failed tells which).
inline int text_get(TextReader& reader) {
    if (reader.next != reader.end && reader.pushed_back == kEndOfStream) {
        unsigned char c = *reader.next;
        if (!is_text_mode_special(c)) {
            ++reader.next;
            return c;
        }
    }
    return text_get_slow(reader);
}

// Gives back `c`, the byte text_get delivered last, so that the next text_get
// delivers it again. One byte at most; kEndOfStream is ignored.
inline void text_unget(TextReader& reader, int c) {
    if (c != kEndOfStream) reader.pushed_back = c;
}

// The 0-based offset, in the file as stored (CR bytes counted), of the byte
// that the next text_get delivers; once the stream has ended, of the end of
// the file or of its 0x1A mark.
inline std::uint64_t text_position(const TextReader& reader) {
    std::uint64_t offset =
        reader.base_offset + static_cast<std::uint64_t>(reader.next - reader.base);
    return reader.pushed_back != kEndOfStream ? offset - 1 : offset;
}

// True once a read error has happened on this stream.
inline bool text_reader_failed(const TextReader& reader) {
    return reader.failed;
}

// Output in text mode into a caller's buffer. With a file, a full buffer is
// written out and reused; a discarding writer empties a full buffer without
// writing it; a memory-only writer drops the bytes past its capacity and
// counts as failed.
struct TextWriter {
    std::FILE* file;  // null for a buffer in memory only
    unsigned char* data;
    std::size_t capacity;
    std::size_t length;
    bool failed;   // a byte was dropped or a write to the file failed
    bool discard;  // a full buffer is emptied, its bytes thrown away
};

// Starts a writer over `capacity` bytes at `data`; `file` may be null.
void text_writer_init(TextWriter& writer, unsigned char* data, std::size_t capacity,
                      std::FILE* file);

// Starts a writer that throws its bytes away, using `capacity` bytes at `data`
// as scratch: it costs what a writer to a file costs, without the writes.
void text_writer_init_discard(TextWriter& writer, unsigned char* data, std::size_t capacity);

// Writes the buffered bytes to the file (or throws them away) and empties the
// buffer. Memory-only writers keep their bytes. False if the writer has
// failed at any time.
bool text_writer_flush(TextWriter& writer);

// Slow path: makes room for `count` more bytes. False when it cannot.
bool text_writer_reserve(TextWriter& writer, std::size_t count);

// Appends one byte; an LF goes out as CR LF.
inline void text_put(TextWriter& writer, unsigned char c) {
    std::size_t need = c == kLineFeed ? 2 : 1;
    if (writer.capacity - writer.length < need && !text_writer_reserve(writer, need)) return;
    if (c == kLineFeed) writer.data[writer.length++] = kCarriageReturn;
    writer.data[writer.length++] = c;
}

// Appends `size` bytes that hold no LF. With room for all of them they go in
// one copy; otherwise byte by byte, so that a flush or a drop falls exactly
// where text_put would put it.
inline void text_put_plain(TextWriter& writer, const char* bytes, std::size_t size) {
    if (writer.capacity - writer.length >= size) {
        std::memcpy(writer.data + writer.length, bytes, size);
        writer.length += size;
        return;
    }
    for (std::size_t i = 0; i < size; ++i)
        text_put(writer, static_cast<unsigned char>(bytes[i]));
}

// Appends the bytes of a NUL-terminated string, in text mode.
void text_put_string(TextWriter& writer, const char* text);

#ifdef RANKING_TEXT_SSE2
// Bit i set when byte i of the 16 at `bytes` is a NUL or an LF.
inline unsigned nul_or_lf_marks(const char* bytes) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i stops =
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_setzero_si128()),
                     _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(kLineFeed))));
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

// The length of the NUL-terminated string in a field of `size` bytes, or
// `size` when the string holds an LF; the NUL must lie within the field.
// With SSE2, 16 bytes at a time are tested for both in one pass, where
// strlen and then memchr take two; the last block may overlap the one before,
// whose bytes are then known to hold neither. A field of 16 to 48 bytes, as
// a ranking's are, takes at most three blocks and no loop: the marks of the
// first 32 bytes go into one 32-bit word, which a 32-bit processor holds in
// one register, where overlapping blocks mark the same bytes alike; the
// last block's are looked at only when that word has none.
inline std::size_t field_length_without_lf(const char* field, std::size_t size) {
#ifdef RANKING_TEXT_SSE2
    constexpr std::size_t kBlock = 16;
    if (size >= kBlock && size <= 3 * kBlock) {
        std::size_t second = size > 2 * kBlock ? kBlock : size - kBlock;
        std::uint32_t marks = nul_or_lf_marks(field) | nul_or_lf_marks(field + second) << second;
        std::size_t first = 0;
        if (marks != 0) {
            first = static_cast<std::size_t>(__builtin_ctz(marks));
        } else {
            // The bit past the block stops the count at the field's end.
            unsigned last = nul_or_lf_marks(field + size - kBlock) | 1u << kBlock;
            first = size - kBlock + static_cast<std::size_t>(__builtin_ctz(last));
        }
        return first < size && field[first] == '\0' ? first : size;
    }
    if (size >= kBlock) {
        for (std::size_t at = 0;; at = std::min(at + kBlock, size - kBlock)) {
            unsigned mask = nul_or_lf_marks(field + at);
            if (mask != 0) {
                std::size_t first = at + static_cast<std::size_t>(__builtin_ctz(mask));
                return field[first] == '\0' ? first : size;
            }
            if (at == size - kBlock) break;
        }
    }
#endif
    std::size_t length = std::strlen(field);
    return std::memchr(field, kLineFeed, length) != nullptr ? size : length;
}

// Copies the NUL-terminated string held in a field of `size` bytes to `at`,
// where `size` bytes may be written, in one copy of the field's width (the
// bytes past the NUL are of no account), and returns the string's end; null
// when the string holds an LF, which text mode turns into CR LF. The NUL
// must lie within the field.
inline unsigned char* put_field_at(unsigned char* at, const char* field, std::size_t size) {
    std::size_t length = field_length_without_lf(field, size);
    if (length == size) return nullptr;
    std::memcpy(at, field, size);
    return at + length;
}

// Appends the NUL-terminated string held in a field of `size` bytes, in text
// mode, as text_put_string does. The NUL must lie within the field and every
// byte of the field must be readable: a short string then goes in one copy
// of the field's whole width, which costs less than a copy that stops at the
// NUL (the bytes past it land where the next writes go).
// Inline, so that the copy of a field of known size is a few moves.
inline void text_put_field(TextWriter& writer, const char* field, std::size_t size) {
    if (writer.capacity - writer.length < size) {
        text_put_string(writer, field);
        return;
    }
    unsigned char* end = put_field_at(writer.data + writer.length, field, size);
    if (end == nullptr) {
        text_put_string(writer, field);
        return;
    }
    writer.length = static_cast<std::size_t>(end - writer.data);
}
