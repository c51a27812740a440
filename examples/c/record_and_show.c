/* A game's end: record the winner into the game directory's ranking, then
 * show the category's table and the rank won.
 *
 *   record_and_show GAME_DIR WINNER SCORE GAME_TYPE CATEGORY */
#include <stdio.h>
#include <stdlib.h>

#include <ranking/ranking.h>

int main(int argc, char** argv) {
    ranking_result result;
    ranking_placement placement;
    ranking_diagnostic diag;
    ranking* table = NULL;
    int rank;

    if (argc != 6) {
        fprintf(stderr, "usage: %s GAME_DIR WINNER SCORE GAME_TYPE CATEGORY\n", argv[0]);
        return 2;
    }
    if (ranking_version_number() / 10000 != RANKING_VERSION_MAJOR) {
        fprintf(stderr, "libranking %d does not match its header\n", ranking_version_number());
        return 1;
    }
    result.winner = argv[2];
    result.score = (int32_t)atol(argv[3]);
    result.game_type = argv[4];
    result.category = argv[5];

    if (ranking_record(argv[1], &result, &placement, &diag) != RANKING_OK) {
        fprintf(stderr, "%s:%lu: %s (%s)\n", diag.file, (unsigned long)diag.byte, diag.message,
                ranking_status_text(diag.status));
        return 1;
    }
    if (placement.rank == 0) {
        printf("%s did not make the top ten\n", result.winner);
        return 0;
    }
    if (ranking_open(argv[1], &table, &diag) != RANKING_OK) {
        fprintf(stderr, "%s: %s\n", diag.file, diag.message);
        return 1;
    }
    printf("%s\n", ranking_category_name(table, placement.table, placement.category));
    for (rank = 1; rank <= ranking_entry_count(table, placement.table, placement.category);
         ++rank) {
        printf("%2d. %-20s %ld\n", rank,
               ranking_entry_player(table, placement.table, placement.category, rank),
               (long)ranking_entry_score(table, placement.table, placement.category, rank));
    }
    printf("%s is number %d", result.winner, placement.rank);
    if (placement.dropped)
        printf("; %s (%ld) dropped out", placement.dropped_player, (long)placement.dropped_score);
    printf("\n");
    ranking_close(table);
    return 0;
}
