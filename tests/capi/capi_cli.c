/* The C API from the command line, for the scripts of the tests:
 *
 *   capi_cli open DIR            both tables, one entry a line, or the failure
 *   capi_cli record DIR WINNER SCORE GAME_TYPE CATEGORY
 *   capi_cli record_dump DIR     records DIR/data/dump.s's result
 *
 * A failure prints "status S FILE:BYTE: MESSAGE" and exits 1; a record
 * prints its placement as "rank R table T new N dropped D [SCORE]". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ranking/ranking.h"

static const char* table_word(ranking_table table) {
    return table == RANKING_NON_STANDARD ? "non-standard" : "standard";
}

static int failed(const ranking_diagnostic* diag) {
    printf("status %d %s:%lu: %s\n", (int)diag->status, diag->file, (unsigned long)diag->byte,
           diag->message);
    return 1;
}

static void print_table(const ranking* handle, ranking_table table) {
    int category;
    int rank;
    for (category = 0; category < ranking_category_count(handle, table); ++category) {
        for (rank = 1; rank <= ranking_entry_count(handle, table, category); ++rank) {
            printf("%s\t%s\t%d\t%s\t%ld\n", table_word(table),
                   ranking_category_name(handle, table, category), rank,
                   ranking_entry_player(handle, table, category, rank),
                   (long)ranking_entry_score(handle, table, category, rank));
        }
    }
}

static int open_command(const char* dir) {
    ranking* handle = NULL;
    ranking_diagnostic diag;
    if (ranking_open(dir, &handle, &diag) != RANKING_OK) return failed(&diag);
    print_table(handle, RANKING_STANDARD);
    print_table(handle, RANKING_NON_STANDARD);
    ranking_close(handle);
    return 0;
}

static int record_command(const char* dir, const ranking_result* result) {
    ranking_placement placement;
    ranking_diagnostic diag;
    if (ranking_record(dir, result, &placement, &diag) != RANKING_OK) return failed(&diag);
    printf("rank %d table %s new %d dropped %d", placement.rank, table_word(placement.table),
           placement.new_category, placement.dropped);
    if (placement.dropped) printf(" %ld", (long)placement.dropped_score);
    printf("\n");
    return 0;
}

/* The whole file as the program's text mode reads it: CR bytes dropped, the
 * first 0x1A ending it. */
static char* read_text_file(const char* path) {
    FILE* file = fopen(path, "rb");
    char* text;
    size_t length = 0;
    int c;
    if (file == NULL) return NULL;
    text = (char*)malloc(1 << 20);
    while (text != NULL && length < (1 << 20) - 1 && (c = getc(file)) != EOF && c != 0x1A) {
        if (c != '\r') text[length++] = (char)c;
    }
    if (text != NULL) text[length] = '\0';
    fclose(file);
    return text;
}

/* The value after the first `key` at or after *at, up to the "&" after its
 * first byte; *at moves past it. The simple reading, which agrees with the
 * program's on the results it enters. */
static char* value_after(char** at, const char* key) {
    char* value = strstr(*at, key);
    char* end;
    if (value == NULL) return NULL;
    value += strlen(key);
    end = *value != '\0' ? strchr(value + 1, '&') : NULL;
    if (end == NULL) end = value + strlen(value);
    *at = *end != '\0' ? end + 1 : end;
    *end = '\0';
    return value;
}

/* atoi's rules, saturated at the int32_t range; the value ends at the first
 * byte after its first that is no letter or digit. */
static int32_t score_of(const char* text) {
    double magnitude = 0;
    int negative;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    for (; *text >= '0' && *text <= '9' && magnitude < 1e10; ++text)
        magnitude = magnitude * 10 + (*text - '0');
    if (negative) return magnitude >= 2147483648.0 ? INT32_MIN : (int32_t)-magnitude;
    return magnitude > 2147483647.0 ? INT32_MAX : (int32_t)magnitude;
}

static int record_dump_command(const char* dir) {
    char path[4096];
    char* text;
    char* at;
    char* score;
    ranking_result result;
    int status;
    sprintf(path, "%.4000s/data/dump.s", dir);
    text = read_text_file(path);
    if (text == NULL) return 2;
    at = text;
    score = value_after(&at, "__ultimaPuntuacion=");
    result.winner = value_after(&at, "__ultimoGanador=");
    result.game_type = value_after(&at, "__tipoJuego=");
    result.category = value_after(&at, "__categoriaJuego=");
    if (score == NULL || result.winner == NULL || result.game_type == NULL ||
        result.category == NULL) {
        free(text);
        return 2;
    }
    result.score = score_of(score);
    status = record_command(dir, &result);
    free(text);
    return status;
}

int main(int argc, char** argv) {
    ranking_result result;
    if (argc == 3 && strcmp(argv[1], "open") == 0) return open_command(argv[2]);
    if (argc == 3 && strcmp(argv[1], "record_dump") == 0) return record_dump_command(argv[2]);
    if (argc == 7 && strcmp(argv[1], "record") == 0) {
        result.winner = argv[3];
        result.score = (int32_t)atol(argv[4]);
        result.game_type = argv[5];
        result.category = argv[6];
        return record_command(argv[2], &result);
    }
    fprintf(stderr,
            "usage: capi_cli open DIR | record DIR WINNER SCORE TYPE CATEGORY | "
            "record_dump DIR\n");
    return 2;
}
