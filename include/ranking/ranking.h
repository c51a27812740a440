/* libranking: a game's high-score ranking (rkg.s), read and entered into
 * from inside the game.
 *
 * C89. No global state: every function is reentrant, and two handles are
 * independent. Strings are NUL-terminated bytes, copied as they come, in
 * whatever code page the game writes. A ranking is a game directory's
 * rkg.s; DIR is that directory, "" for the current one.
 *
 * The library keeps no buffer of its own: a loaded ranking and a record's
 * work are the heap's. ranking_predict and ranking_record need about 80 KiB
 * of the calling thread's stack, the other functions under 16 KiB.
 *
 * Windows: link the import library of ranking.dll; with the static archive,
 * define RANKING_STATIC before including this header. */
#ifndef RANKING_RANKING_H
#define RANKING_RANKING_H

#include <stdint.h>

#include "ranking/version.h"

#if defined(RANKING_STATIC)
#define RANKING_API
#elif defined(_WIN32)
#ifdef RANKING_BUILDING
#define RANKING_API __declspec(dllexport)
#else
#define RANKING_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(RANKING_BUILDING)
#define RANKING_API __attribute__((visibility("default")))
#else
#define RANKING_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* RANKING_VERSION_NUMBER of the library that is loaded, which may be newer
 * than the header a program was built with: same major version, same
 * interface. */
RANKING_API int ranking_version_number(void);

typedef enum ranking_table {
    RANKING_STANDARD = 0,    /* games whose type is "estandar" */
    RANKING_NON_STANDARD = 1 /* every other game type */
} ranking_table;

typedef enum ranking_status {
    RANKING_OK = 0,
    RANKING_FILE_MISSING = 1, /* DIR holds no rkg.s */
    RANKING_NOT_READABLE = 2, /* rkg.s is not a regular file, or cannot be read */
    RANKING_REFUSED = 3,      /* rkg.s is one the program refuses */
    RANKING_LOCK_NOT_HAD = 4, /* another run kept rkg.s.lock for 30 s */
    RANKING_SAVE_FAILED = 5,  /* rkg.s could not be rewritten: it holds what it held */
    RANKING_BAD_ARGUMENT = 6, /* a null pointer, a table, index or result out of range */
    RANKING_OUT_OF_MEMORY = 7,
    RANKING_NOT_KEPT = 8 /* not entered, and rkg.s.pending could not keep it: the result is lost */
} ranking_status;

/* A short English text for `status`, never null: "ok", "rkg.s not found", ...;
 * "unknown status" for a value that is none of them. */
RANKING_API const char* ranking_status_text(ranking_status status);

#define RANKING_FILE_SIZE 8
#define RANKING_MESSAGE_SIZE 512

/* Why a call failed, filled by the calls that take one (which may be null).
 * On RANKING_OK the status is RANKING_OK and the rest empty. */
typedef struct ranking_diagnostic {
    ranking_status status;
    char file[RANKING_FILE_SIZE];       /* "rkg.s", "result" (the ranking_result), or "" */
    uint64_t byte;                      /* 1-based byte of rkg.s as stored; 0 for none */
    char message[RANKING_MESSAGE_SIZE]; /* in the words of `ranking-tool check`, UTF-8 */
} ranking_diagnostic;

/* A ranking as loaded: both tables. */
typedef struct ranking ranking;

/* Loads DIR's rkg.s as the program does, without its trace and without the
 * lock, so that a menu never waits: a save replaces rkg.s whole, and a load
 * sees the old file or the new one (only where DIR takes no new file is
 * rkg.s rewritten in place, and a load at that moment may be refused).
 * On RANKING_OK, *out is a handle for ranking_close; otherwise *out is null. */
RANKING_API ranking_status ranking_open(const char* dir, ranking** out, ranking_diagnostic* diag);

/* Frees the handle and every string it gave out. Null is ignored. */
RANKING_API void ranking_close(ranking* handle);

/* Categories of `table`, in file order: 0 to 1024; -1 for a null handle or
 * a bad table. */
RANKING_API int ranking_category_count(const ranking* handle, ranking_table table);

/* The name of a category (from 0) as stored; null when out of range. */
RANKING_API const char* ranking_category_name(const ranking* handle, ranking_table table,
                                              int category);

/* The index of the category a result with this category would go to: the
 * first whose name equals `name` (kept as a result's category is) ignoring
 * the case of A-Z; -1 when there is none, or for a bad argument. */
RANKING_API int ranking_find_category(const ranking* handle, ranking_table table, const char* name);

/* Entries of a category, best first: 1 to 10; -1 when out of range. */
RANKING_API int ranking_entry_count(const ranking* handle, ranking_table table, int category);

/* The player at `rank` (1 to the entry count) as stored; null when out of
 * range. */
RANKING_API const char* ranking_entry_player(const ranking* handle, ranking_table table,
                                             int category, int rank);

/* The score at `rank`; 0 when out of range. */
RANKING_API int32_t ranking_entry_score(const ranking* handle, ranking_table table, int category,
                                        int rank);

/* A finished game, as the game would write it into data/dump.s. The texts
 * are kept as the program keeps that file's values: CR bytes dropped, a
 * 0x1A ending the text, each cut at its first "&" after its first byte; the
 * winner cut to 39 bytes, every "~" after its first byte made "_"; the
 * category cut to 31 bytes, every "$" after its first byte made "_"; the
 * standard table when the game type is "estandar" in any letter case, the
 * non-standard one otherwise. An empty winner or category is a bad
 * argument. */
typedef struct ranking_result {
    const char* winner;
    int32_t score;
    const char* game_type;
    const char* category; /* found ignoring the case of A-Z; a new one keeps this case */
} ranking_result;

#define RANKING_PLAYER_SIZE 40

/* Where a result goes. */
typedef struct ranking_placement {
    ranking_table table;
    int category;     /* its index from 0; -1 when the result is not entered */
    int rank;         /* 1 to 10; 0 when not entered (below a full ten, or no
                         room for a new category) */
    int new_category; /* 1 when the category is appended at the table's end */
    int dropped;      /* 1 when the tenth entry of a full ten drops out */
    char dropped_player[RANKING_PLAYER_SIZE];
    int32_t dropped_score;
} ranking_placement;

/* Where `result` would go in the loaded ranking; nothing is written, and
 * the handle does not change. */
RANKING_API ranking_status ranking_predict(const ranking* handle, const ranking_result* result,
                                           ranking_placement* placement);

/* Enters `result` into DIR's rkg.s as a run of the program enters
 * data/dump.s: the run's lock (rkg.s.lock) held throughout, rkg.s loaded,
 * the same insertion, the same crash-safe save, byte for byte what the
 * program writes; no trace, and data/dump.s is not read. On RANKING_OK,
 * *placement says where the result went (rank 0: below a full ten or no
 * room, rkg.s rewritten all the same, as the program does). Where a run
 * would keep its result in rkg.s.pending (RANKING_REFUSED,
 * RANKING_LOCK_NOT_HAD, RANKING_SAVE_FAILED), so does this, with the game
 * type written as "estandar" or "otro" for its table; `ranking-tool repair`
 * enters it later. When rkg.s.pending cannot keep it either (full at
 * 1 MiB, or not writable), the status is RANKING_NOT_KEPT instead, and the
 * message tells the first failure, then why the result is lost. */
RANKING_API ranking_status ranking_record(const char* dir, const ranking_result* result,
                                          ranking_placement* placement, ranking_diagnostic* diag);

#ifdef __cplusplus
}
#endif

#endif
