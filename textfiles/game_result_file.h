// The game's result file: the last score, winner, game type and category.
//
//   __ultimaPuntuacion=340&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=Nivel 1&
#pragma once

#include "platform/text_stream.h"

constexpr int kOpenRetries = 2;
constexpr int kRetryPauseSeconds = 2;

// Opens `path`, trying again after each of up to kOpenRetries pauses. A pause
// polls clock_seconds until it reads kRetryPauseSeconds more than at its
// start. False when the last attempt failed too.
bool open_with_retries(TextReader& stream, const char* path);

// Reads the four keys, in order, into the ranking state's result. The winner
// keeps its first 39 bytes, the category its first 31; after their first
// byte, every "~" in the winner and every "$" in the category becomes "_" so
// that the ranking file reads them back whole. False, at once, when a key is
// missing, the winner or category is empty, or the stream met a read error.
bool read_game_result(TextReader& stream);

// open_with_retries, then read_game_result.
bool load_game_result(const char* path);
