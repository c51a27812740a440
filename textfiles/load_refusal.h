// Why a file was refused, and where.
#pragma once

#include <cstdint>

#include "core/ranking_state.h"
#include "platform/text_stream.h"
#include "textfiles/field_patterns.h"

enum class RefusalReason {
    None,
    FileMissing,        // no such file
    FileNotOpened,      // there, but not a plain file, or not readable
    KeyNotFound,        // the key (or a name's end) not found before the end of the file
    ValueEmpty,         // the value's first byte is a NUL
    ValueTooLong,       // `value` bytes, more than `limit`
    CountOutOfRange,    // `value` below 0 or above `limit`
    ScoreWithoutDigit,  // no number after a player's "~"
    ReadError,          // the file could not be read to its end
};

// The first refusal of a load. `position` is the 1-based byte in the file as
// stored (CR bytes counted): where the faulty value begins, where the search
// for a missing key began, or where reading failed; 0 when the file did not
// open. `table`, `category` and `entry` say where in the ranking file it
// happened (Unset and -1 where they do not apply).
struct LoadRefusal {
    Field field;
    RefusalReason reason;
    std::uint64_t position;
    std::int64_t value;
    std::int64_t limit;
    TableKind table;
    int category;
    int entry;
};

// No refusal: what a load starts from.
constexpr LoadRefusal kNoRefusal = {Field::File, RefusalReason::None, 0,  0,
                                    0,           TableKind::Unset,    -1, -1};

// The refusal of a file that did not open, for the reason the reader gives.
inline LoadRefusal open_refusal(OpenFailure failure) {
    LoadRefusal refusal = kNoRefusal;
    refusal.reason =
        failure == OpenFailure::Missing ? RefusalReason::FileMissing : RefusalReason::FileNotOpened;
    return refusal;
}
