// Game results that a run could not enter, kept for `ranking-tool repair`.
//
// "rkg.s.pending", beside rkg.s (beside its target when rkg.s is a link),
// holds one record a line, in the result file's own form:
//
//   __ultimaPuntuacion=340&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=Nivel 1&
//
// with the values as the run read them: the score in decimal, the game type
// as the file had it, the winner and category already cut and with "~" and
// "$" replaced, so that reading a record back gives the same result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ranking_state.h"
#include "platform/target_path.h"
#include "textfiles/load_refusal.h"

constexpr const char* kPendingSuffix = ".pending";
constexpr std::uint64_t kMaxPendingSize = 1024 * 1024;
constexpr unsigned char kRecordEnd = '\n';
constexpr std::size_t kGameTypeSize = 256;  // the result reader's value buffer
// The four keys, the widest score, the names and the game type, the "&"s
// and the line feed.
constexpr std::size_t kMaxRecordSize = 19 + 11 + 1 + 16 + (kPlayerNameSize - 1) + 1 + 12 +
                                       (kGameTypeSize - 1) + 1 + 17 + (kCategoryNameSize - 1) + 1 +
                                       1;

// The path of the pending file of the ranking at `ranking_path`.
bool pending_path(const char* ranking_path, char (&out)[kPathCapacity]);

// Writes the record of `result` (with `game_type` as read) to `out` and
// returns its length, line feed included; 0 when it does not fit.
std::size_t format_pending_record(const GameResult& result, const char* game_type,
                                  unsigned char* out, std::size_t capacity);

// Reads the result file at `result_path` once, with no trace and no wait, by
// the rules of read_game_result. False when it is not there or is refused.
// `game_type` (kGameTypeSize bytes) gets the game type as read; an empty one
// (its first byte a NUL) is written as a word for the non-standard table.
bool read_result_quietly(const char* result_path, GameResult& result, char* game_type);

// The game type a record carries for a result whose own type is not known:
// "estandar" for the standard table, a word for the other one.
const char* game_type_word(TableKind kind);

// What became of a result offered to the pending file.
enum class PendingOutcome {
    None,    // nothing was offered: the state of a caller that had nothing to keep
    Kept,    // appended and synced
    Full,    // the file has no room for it below kMaxPendingSize: the result is lost
    Failed,  // not written: the file is refused (a link, no regular file, another
             // hard link) or the write failed; the file is as it was
};

// Whether a result that rkg.s refused is kept in the pending file: only
// when rkg.s was read and refused for what it holds. A missing rkg.s, or
// one that did not open, has no ranking the result could wait for.
bool keeps_refused_result(const LoadRefusal& refusal);

// Appends the record of `result` to the pending file of `ranking_path`,
// synced, unless the file would pass kMaxPendingSize. `game_type` null: the
// game type is read again from `result_path` when it names the same kind,
// else written as the word for the kind. Kept, Full or Failed.
PendingOutcome record_pending_result(const char* ranking_path, const GameResult& result,
                                     const char* game_type, const char* result_path);

// One record of a pending file, as next_pending_record finds it.
struct PendingRecord {
    std::uint64_t start;   // 0-based offset of its first byte
    std::uint64_t length;  // its bytes, the line feed included
    bool whole;            // read back as a result, and ended by its line feed
    GameResult result;     // when whole
};

// Finds the record at `offset` in the `size` bytes at `data` and moves
// `offset` past it. A name may hold a line feed, but no value holds an "&"
// past its first byte, so a record ends at the first line feed at which the
// bytes since its start read as a whole record (all four keys, nothing after
// the category's "&"); failing that, at the next line feed that the key of a
// score follows, or at the end. A record cut short by a crash thus never
// takes the whole one before it along. False at the end of the data.
bool next_pending_record(const unsigned char* data, std::size_t size, std::size_t& offset,
                         PendingRecord& record);
