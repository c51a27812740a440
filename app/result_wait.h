// Waiting for the game's result file: the game may still be writing it when
// the run starts.
#pragma once

#include "core/ranking_state.h"
#include "platform/clock.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"

constexpr int kOpenRetries = 2;
constexpr int kRetryPauseSeconds = 2;

// Opens `path`, trying again after each of up to kOpenRetries pauses. A pause
// polls `clock` until it reads kRetryPauseSeconds more than at its start:
// between one and two seconds of the real clock. False when the last attempt
// failed too.
bool open_with_retries(TextReader& stream, const char* path, ClockSource clock);

// open_with_retries, then read_game_result into `result`. A file that never
// opens is refused as Field::File.
bool load_game_result(const char* path, GameResult& result, TextWriter& trace, LoadRefusal& refusal,
                      ClockSource clock);
