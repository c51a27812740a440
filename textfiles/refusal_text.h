// What a user reads about a refused file: which field, what is wrong with it,
// and where.
#pragma once

#include <cstdint>
#include <string>

#include "core/ranking_state.h"
#include "platform/message_catalog.h"
#include "textfiles/field_patterns.h"
#include "textfiles/load_refusal.h"

enum class GameFile {
    Ranking,     // rkg.s
    GameResult,  // data/dump.s
};

// How messages name the file: "rkg.s" or "data/dump.s", on every system.
const char* game_file_label(GameFile file);

// What a second look at a refused file found, for the messages about a key
// that was not found. Positions are 1-based bytes of the stored file; 0 when
// there is no such thing.
struct RefusalFacts {
    std::uint64_t unended_value = 0;  // the missing key is there, but its value runs to the end
    std::uint64_t passed_value = 0;   // a value of the key before the search began (result file)
    std::uint64_t end_mark = 0;       // a 0x1A byte that ends the file before its last byte
    long long stored_size = -1;       // the file's size, -1 when unknown
    std::string found;                // the bytes where a missing key was looked for, as shown
};

const RefusalFacts kNoFacts = {};

// The message that follows "FILE:BYTE: " for `refusal`, a refusal of a file
// that opened, in `language`. `state` holds what the load read before it
// stopped: the category names and counts, the result's winner. Names are
// shown as text (name_for_line).
std::string refusal_message(Language language, const LoadRefusal& refusal,
                            const RankingState& state, const RefusalFacts& facts);

// The last line of a refusal's report: what follows from it, and what to do.
std::string refusal_closing(Language language, GameFile file);

// The pattern the loaders read `field` by; null for a score, which has none.
const FieldPattern* field_pattern(Field field);

// The name of `table` as the CSV output and the English messages give it:
// "standard" or "non-standard"; never translated.
const char* table_name(TableKind table);
