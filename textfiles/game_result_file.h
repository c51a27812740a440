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

// A result a game hands over in memory, kept as read_game_result keeps the
// values of a file the game would have written with these texts: CR bytes
// dropped and a 0x1A ending the text (text mode), each text cut at its first
// "&" after its first byte, the winner and category cut to their fields with
// their separators replaced, the kind Standard for a game type that is
// names_equal to "estandar". False when the winner or the category is empty
// once so kept (`refusal`: ValueEmpty, position 0); `result` may then hold
// part of the values.
bool make_game_result(const char* winner, std::int32_t score, const char* game_type,
                      const char* category, GameResult& result, LoadRefusal& refusal);

// The category make_game_result keeps of `text`, into `category`; false when
// that is empty.
bool make_game_category(const char* text, char (&category)[kCategoryNameSize]);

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
