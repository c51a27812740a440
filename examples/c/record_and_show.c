/* A game's end: record the winner into the game directory's ranking, then
 * show from the same handle the category's table, the rank won or why the
 * result was not entered, and the entry that dropped out.
 *
 *   record_and_show GAME_DIR WINNER SCORE GAME_TYPE CATEGORY
 *
 * Exit code: 0 recorded (in the top ten or not), 1 failed, 2 usage. */
#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h> /* needs windows.h first */
#endif

#include <ranking/ranking.h>

#ifdef _WIN32
static char* utf8_of(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = size > 0 ? (char*)malloc((size_t)size) : NULL;
    if (utf8 != NULL) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL);
    return utf8;
}

/* main's argv is in the ANSI code page, which may not hold the folder's
 * name; the wide command line holds it as typed. GAME_DIR opens from it,
 * and the other arguments replace argv's in UTF-8 (kept until the exit). */
static void open_game(char** argv, ranking** handle) {
    int count, i;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL || count != 6) {
        LocalFree(wide);
        return;
    }
    for (i = 2; i < 6; ++i) {
        if ((argv[i] = utf8_of(wide[i])) == NULL) {
            LocalFree(wide);
            return;
        }
    }
    ranking_open_w(wide[1], handle);
    LocalFree(wide);
}
#else
static void open_game(char** argv, ranking** handle) {
    ranking_open(argv[1], handle);
}
#endif

static void show_error(const ranking* handle, int status) {
    fprintf(stderr, "%s", ranking_error_file(handle));
    if (ranking_error_byte(handle) > 0)
        fprintf(stderr, ":%lu", (unsigned long)ranking_error_byte(handle));
    fprintf(stderr, ": %s (%s)\n", ranking_error_message(handle), ranking_status_text(status));
    if (status == RANKING_REFUSED || status == RANKING_BUSY || status == RANKING_SAVE_FAILED)
        fprintf(stderr, "the result waits in rkg.s.pending for ranking-tool repair\n");
}

static void show_table(const ranking* handle, int table, int category) {
    const char* player;
    int32_t score;
    int rank;

    printf("%s\n", ranking_category_name(handle, table, category));
    for (rank = 1; ranking_entry(handle, table, category, rank, &player, &score) == RANKING_OK;
         ++rank)
        printf("%2d. %-20s %ld\n", rank, player, (long)score);
}

int main(int argc, char** argv) {
    ranking* handle = NULL;
    const char* dropped_player;
    int32_t dropped_score;
    int status;

    if (argc != 6) {
        fprintf(stderr, "usage: %s GAME_DIR WINNER SCORE GAME_TYPE CATEGORY\n", argv[0]);
        return 2;
    }
    if (ranking_version_number() / 10000 != RANKING_VERSION_MAJOR) {
        fprintf(stderr, "libranking %d does not match its header\n", ranking_version_number());
        return 1;
    }
    /* A load that fails still gives a handle: the record reads rkg.s afresh,
     * and keeps the result in rkg.s.pending where a run would. */
    open_game(argv, &handle);
    if (handle == NULL) {
        fprintf(stderr, "%s\n", ranking_status_text(RANKING_OUT_OF_MEMORY));
        return 1;
    }
    status = ranking_record(handle, argv[2], (int32_t)atol(argv[3]), argv[4], argv[5]);
    if (status != RANKING_OK) {
        show_error(handle, status);
        ranking_close(handle);
        return 1;
    }
    if (ranking_placement_category(handle) >= 0)
        show_table(handle, ranking_placement_table(handle), ranking_placement_category(handle));
    if (ranking_placement_outcome(handle) == RANKING_BELOW_TEN) {
        printf("%s did not make the top ten\n", argv[2]);
    } else if (ranking_placement_outcome(handle) == RANKING_NO_ROOM) {
        printf("the table holds 1024 categories: %s was not entered\n", argv[2]);
    } else {
        printf("%s is number %d", argv[2], ranking_placement_rank(handle));
        if (ranking_placement_dropped(handle, &dropped_player, &dropped_score))
            printf("; %s (%ld) dropped out", dropped_player, (long)dropped_score);
        printf("\n");
    }
    ranking_close(handle);
    return 0;
}
