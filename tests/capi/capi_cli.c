/* The C API from the command line, for the scripts of the tests:
 *
 *   capi_cli open DIR            both tables, one entry a line
 *   capi_cli record DIR WINNER SCORE GAME_TYPE CATEGORY [WAIT_MS]
 *   capi_cli record_dump DIR     records DIR/data/dump.s's result
 *   capi_cli remove_entry DIR TABLE CATEGORY RANK
 *   capi_cli remove_player DIR TABLE CATEGORY PLAYER
 *   capi_cli rename DIR TABLE CATEGORY NEW_NAME
 *   capi_cli reset DIR TABLE [CATEGORY]
 *
 * TABLE is standard, non-standard or (for remove_player) both; an empty
 * CATEGORY is none (every category). A failure prints
 * "status S FILE:BYTE: MESSAGE" and exits 1; a record prints where the
 * result went, a line each: "outcome O", "table T", "category C [NAME]",
 * "rank R", "dropped D [SCORE PLAYER]". Names are printed as stored, but
 * for control bytes, which read \u00XX as the tool shows them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ranking/ranking.h"

static const char* table_word(int table) {
    return table == RANKING_NON_STANDARD ? "non-standard" : "standard";
}

/* The table a word names; -1 for none. */
static int table_of(const char* word) {
    if (strcmp(word, "standard") == 0) return RANKING_STANDARD;
    if (strcmp(word, "non-standard") == 0) return RANKING_NON_STANDARD;
    if (strcmp(word, "both") == 0) return RANKING_BOTH_TABLES;
    return -1;
}

static int failed(const ranking* handle) {
    printf("status %d %s:%lu: %s\n", ranking_error_status(handle), ranking_error_file(handle),
           (unsigned long)ranking_error_byte(handle), ranking_error_message(handle));
    return 1;
}

/* A handle on DIR, whatever the load said; null (told) without memory. */
static ranking* open_any(const char* dir) {
    ranking* handle = NULL;
    if (ranking_open(dir, &handle) == RANKING_OUT_OF_MEMORY && handle == NULL) failed(NULL);
    return handle;
}

/* A name on one line: each control byte as \u00XX, as the tool shows it. */
static void print_name(const char* name) {
    for (; *name != '\0'; ++name) {
        unsigned char c = (unsigned char)*name;
        if (c < 0x20 || c == 0x7F)
            printf("\\u%04X", (unsigned)c);
        else
            putchar(c);
    }
}

static void print_table(const ranking* handle, int table) {
    int category;
    int rank;
    for (category = 0; category < ranking_category_count(handle, table); ++category) {
        for (rank = 1; rank <= ranking_entry_count(handle, table, category); ++rank) {
            const char* player = NULL;
            int32_t score = 0;
            ranking_entry(handle, table, category, rank, &player, &score);
            printf("%s\t", table_word(table));
            print_name(ranking_category_name(handle, table, category));
            printf("\t%d\t", rank);
            print_name(player);
            printf("\t%ld\n", (long)score);
        }
    }
}

static int open_command(const char* dir) {
    ranking* handle = open_any(dir);
    int status = 1;
    if (handle == NULL) return 1;
    if (ranking_error_status(handle) == RANKING_OK) {
        print_table(handle, RANKING_STANDARD);
        print_table(handle, RANKING_NON_STANDARD);
        status = 0;
    } else {
        failed(handle);
    }
    ranking_close(handle);
    return status;
}

static const char* outcome_word(int outcome) {
    switch (outcome) {
        case RANKING_ENTERED:
            return "entered";
        case RANKING_NEW_CATEGORY:
            return "new_category";
        case RANKING_BELOW_TEN:
            return "below_ten";
        case RANKING_NO_ROOM:
            return "no_room";
    }
    return "none";
}

static void print_placement(const ranking* handle) {
    int table = ranking_placement_table(handle);
    int category = ranking_placement_category(handle);
    const char* name = ranking_category_name(handle, table, category);
    const char* player = NULL;
    int32_t score = 0;
    printf("outcome %s\n", outcome_word(ranking_placement_outcome(handle)));
    printf("table %s\n", table_word(table));
    printf("category %d", category);
    if (name != NULL) {
        putchar(' ');
        print_name(name);
    }
    printf("\nrank %d\n", ranking_placement_rank(handle));
    if (ranking_placement_dropped(handle, &player, &score)) {
        printf("dropped 1 %ld ", (long)score);
        print_name(player);
        putchar('\n');
    } else {
        printf("dropped 0\n");
    }
}

static int record_command(const char* dir, const char* winner, int32_t score, const char* game_type,
                          const char* category, const char* wait) {
    ranking* handle = open_any(dir);
    int status = 1;
    if (handle == NULL) return 1;
    if (wait != NULL && ranking_set_lock_wait(handle, (int32_t)atol(wait)) != RANKING_OK) {
        fprintf(stderr, "capi_cli: the wait %s is refused\n", wait);
    } else if (ranking_record(handle, winner, score, game_type, category) != RANKING_OK) {
        failed(handle);
    } else {
        print_placement(handle);
        status = 0;
    }
    ranking_close(handle);
    return status;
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
    char* winner;
    char* game_type;
    char* category;
    int status = 2;
    sprintf(path, "%.4000s/data/dump.s", dir);
    text = read_text_file(path);
    if (text == NULL) return 2;
    at = text;
    score = value_after(&at, "__ultimaPuntuacion=");
    winner = value_after(&at, "__ultimoGanador=");
    game_type = value_after(&at, "__tipoJuego=");
    category = value_after(&at, "__categoriaJuego=");
    if (score != NULL && winner != NULL && game_type != NULL && category != NULL)
        status = record_command(dir, winner, score_of(score), game_type, category, NULL);
    free(text);
    return status;
}

/* An edit, argv as the usage says from the command on. */
static int edit_command(int argc, char** argv) {
    const char* command = argv[0];
    int table = table_of(argv[2]);
    const char* category = argc > 3 && argv[3][0] != '\0' ? argv[3] : NULL;
    ranking* handle = open_any(argv[1]);
    int status;
    if (handle == NULL) return 1;
    if (strcmp(command, "remove_entry") == 0)
        status = ranking_remove_entry(handle, table, category, atoi(argv[4]));
    else if (strcmp(command, "remove_player") == 0)
        status = ranking_remove_player(handle, table, category, argv[4]);
    else if (strcmp(command, "rename") == 0)
        status = ranking_rename_category(handle, table, category, argv[4]);
    else if (category != NULL)
        status = ranking_reset_category(handle, table, category);
    else
        status = ranking_reset_table(handle, table);
    if (status != RANKING_OK) failed(handle);
    ranking_close(handle);
    return status == RANKING_OK ? 0 : 1;
}

static int is_edit(int argc, char** argv) {
    const char* command = argv[1];
    if (strcmp(command, "reset") == 0) return argc == 4 || argc == 5;
    return argc == 6 && (strcmp(command, "remove_entry") == 0 ||
                         strcmp(command, "remove_player") == 0 || strcmp(command, "rename") == 0);
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "open") == 0) return open_command(argv[2]);
    if (argc == 3 && strcmp(argv[1], "record_dump") == 0) return record_dump_command(argv[2]);
    if ((argc == 7 || argc == 8) && strcmp(argv[1], "record") == 0)
        return record_command(argv[2], argv[3], (int32_t)atol(argv[4]), argv[5], argv[6],
                              argc == 8 ? argv[7] : NULL);
    if (argc > 1 && is_edit(argc, argv)) return edit_command(argc - 1, argv + 1);
    fprintf(stderr,
            "usage: capi_cli open DIR | record DIR WINNER SCORE TYPE CATEGORY [WAIT_MS] | "
            "record_dump DIR | remove_entry DIR TABLE CATEGORY RANK | "
            "remove_player DIR TABLE CATEGORY PLAYER | rename DIR TABLE CATEGORY NEW_NAME | "
            "reset DIR TABLE [CATEGORY]\n");
    return 2;
}
