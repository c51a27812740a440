// What a report of a refused file needs beside refusal_message: a second look
// at the file, and the words for a file that did not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/directories.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"
#include "textfiles/refusal_text.h"

// For refusal_facts when the loader's stream end is not known: it is then
// found by reading the file once more as text.
constexpr std::uint64_t kStreamEndUnknown = UINT64_MAX;

// What the load itself cannot say about the file at `path`: its stored size;
// for a key it did not find, whether the key is there with its value running
// to the end, or was passed over, and the bytes where the search began; and
// whether a 0x1A byte cut the file short. `stream_end` is where the load's
// stream ended (0-based). Plain passes over the bytes: the scanner and its
// trace run only once, in the load.
RefusalFacts refusal_facts(GameFile file, const std::string& path, const LoadRefusal& refusal,
                           std::uint64_t stream_end);

// A stored byte as messages show it: printable ASCII as it is, "\\", "\r",
// "\n", "\t", and "\xHH" for the others.
std::string shown_byte(unsigned char c);

// `count` stored bytes as messages show a piece of a file: ASCII as
// shown_byte shows it, and the other bytes as the names among them read
// (name_to_utf8): valid UTF-8 as text, else Windows-1252, a character a byte.
// Bytes that stand for no character (Windows-1252's undefined ones, a
// character cut by either end of the piece, or one that `mark` falls inside)
// stay "\xHH". `mark_column`, when not null, gets the column (text_width of
// what comes before) where the byte at the 0-based `mark` is shown.
std::string shown_text(const unsigned char* bytes, std::size_t count, std::size_t mark = 0,
                       std::size_t* mark_column = nullptr);

// The size of the file at `path` as stored; -1 when it does not open.
long long stored_size(const std::string& path);

// Up to `capacity` stored bytes of `path` from the 0-based `first`; their
// count (0 when it does not open).
std::size_t stored_bytes(const std::string& path, std::uint64_t first, unsigned char* bytes,
                         std::size_t capacity);

// "not found", "not a regular file" or "cannot be opened for reading", in
// `language`.
const char* open_failure_text(Language language, OpenFailure failure);

// Why `file` (at `path`) of the game directory `dir` did not open, in the
// words that follow its label, in `language`: "not found in DIR; ranking-tool
// init makes an empty one", "not found: there is no directory DIR", "not
// found: DIR is a file, not a directory; ...", "a directory, not a file (in
// DIR)", ...
std::string open_failure_words(Language language, const DirectoryName& dir, GameFile file,
                               const std::string& path, OpenFailure failure);
