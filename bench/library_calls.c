/* One call of the library on a game directory, for its instruction count:
 *
 *   library_calls open DIR                  ranking_open
 *   library_calls predict DIR [RESULT...]   ranking_open, then ranking_predict of one result
 *   library_calls record DIR [RESULT...]    ranking_open, then ranking_record of one result
 *
 * RESULT is WINNER SCORE GAME_TYPE CATEGORY; without it the result is
 * Zoe 130 in "Nivel 1" of the standard table, as 1.1.0 was counted. The
 * benchmark script counts each call alone (callgrind --toggle-collect). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ranking/ranking.h"

typedef struct Result {
    const char* winner;
    int32_t score;
    const char* game_type;
    const char* category;
} Result;

static int read_result(int argc, char** argv, Result* result) {
    char* end = NULL;
    long score;
    if (argc == 3) return 1;
    if (argc != 7) return 0;
    score = strtol(argv[4], &end, 10);
    if (*argv[4] == '\0' || *end != '\0' || score < INT32_MIN || score > INT32_MAX) return 0;
    result->winner = argv[3];
    result->score = (int32_t)score;
    result->game_type = argv[5];
    result->category = argv[6];
    return 1;
}

int main(int argc, char** argv) {
    ranking* handle = NULL;
    Result result = {"Zoe", 130, "estandar", "Nivel 1"};
    int status;
    if (argc < 3 || !read_result(argc, argv, &result)) {
        fprintf(stderr, "usage: %s open|predict|record DIR [WINNER SCORE GAME_TYPE CATEGORY]\n",
                argv[0]);
        return 2;
    }
    status = ranking_open(argv[2], &handle);
    if (status == RANKING_OK && strcmp(argv[1], "predict") == 0)
        status =
            ranking_predict(handle, result.winner, result.score, result.game_type, result.category);
    if (strcmp(argv[1], "record") == 0)
        status =
            ranking_record(handle, result.winner, result.score, result.game_type, result.category);
    if (status != RANKING_OK) fprintf(stderr, "%s\n", ranking_error_message(handle));
    ranking_close(handle);
    return status == RANKING_OK ? 0 : 1;
}
