/* One call of the library on a game directory, for its instruction count:
 *
 *   library_calls open DIR     ranking_open
 *   library_calls record DIR   ranking_open, then ranking_record of one result
 *
 * The benchmark script counts each call alone (callgrind --toggle-collect). */
#include <stdio.h>
#include <string.h>

#include "ranking/ranking.h"

int main(int argc, char** argv) {
    ranking* handle = NULL;
    int status;
    if (argc != 3) {
        fprintf(stderr, "usage: %s open|record DIR\n", argv[0]);
        return 2;
    }
    status = ranking_open(argv[2], &handle);
    if (strcmp(argv[1], "record") == 0)
        status = ranking_record(handle, "Zoe", 130, "estandar", "Nivel 1");
    if (status != RANKING_OK) fprintf(stderr, "%s\n", ranking_error_message(handle));
    ranking_close(handle);
    return status == RANKING_OK ? 0 : 1;
}
