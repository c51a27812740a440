// The game's result file: the last score, winner, game type and category.
//
//   __ultimaPuntuacion=340&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=Nivel 1&
#pragma once

#include "core/ranking_state.h"
#include "platform/clock.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"

// Reads the four keys, in order, into `result`, tracing every field to
// `trace`. The winner keeps its first 39 bytes, the category its first 31;
// after their first byte, every "~" in the winner and every "$" in the
// category becomes "_" so that the ranking file reads them back whole.
// False, at once, when a key is missing, the winner or category is empty, or
// the stream met a read error; `refusal` then says which and where. On true,
// `refusal` is kNoRefusal.
bool read_game_result(TextReader& stream, GameResult& result, TextWriter& trace,
                      LoadRefusal& refusal);

// The game may still be writing its result file when the run starts.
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
