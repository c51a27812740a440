/* libranking 2: a game's high-score ranking (rkg.s), read, entered into and
 * edited from inside the game.
 *
 * C89. Everything goes through one opaque handle, `ranking`: it holds a game
 * directory's two tables as last loaded or saved, where the last result went,
 * the last error and the lock wait. No structure is shared with the caller,
 * so the library can grow without changing what a program was built with.
 *
 * Paths are UTF-8 on every system, Windows included (where ranking_open_w
 * takes UTF-16 too). Names are the stored bytes, NUL-terminated, in whatever
 * code page the game writes (UTF-8 is what the tool shows best).
 *
 * No global state: two handles are independent and may be used by two
 * threads at once; one handle is used by one thread at a time. The library
 * keeps no buffer of its own: a handle (about 1 MB), a record's work
 * (about 3 MB, for the call) and the history ranking_entry_date reads (at
 * most about 17 MB, for the call) are the heap's. ranking_predict,
 * ranking_record and the edits need about 80 KiB of the calling thread's
 * stack, the other functions under 16 KiB.
 *
 * Every call that can fail returns a status (RANKING_OK or one of the codes
 * below); counts and names, which no failure can be mistaken for, return -1
 * or a null pointer instead. A status other than RANKING_OK leaves the
 * handle's tables as they were.
 *
 * Windows: link the import library of ranking.dll and ship ranking.dll
 * beside the game's .exe; with the static archive, define RANKING_STATIC
 * before including this header. */
#ifndef RANKING_RANKING_H
#define RANKING_RANKING_H

#include <stdint.h>
#ifdef _WIN32
#include <stddef.h> /* wchar_t */
#endif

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

/* ---- statuses --------------------------------------------------------- */

#define RANKING_OK 0
#define RANKING_FILE_MISSING 1 /* DIR holds no rkg.s (`ranking-tool init` makes one), or no DIR */
#define RANKING_NOT_READABLE 2 /* rkg.s is not a regular file, or cannot be read */
#define RANKING_REFUSED 3      /* rkg.s is one the program refuses */
#define RANKING_BUSY 4         /* another run held rkg.s.lock for the whole wait: try again */
#define RANKING_SAVE_FAILED 5  /* rkg.s could not be rewritten: it holds what it held */
#define RANKING_BAD_ARGUMENT 6 /* a null pointer, a table, index or text out of range */
#define RANKING_OUT_OF_MEMORY 7
#define RANKING_NOT_KEPT 8      /* not entered, and rkg.s.pending could not keep it: lost */
#define RANKING_NOT_FOUND 9     /* no such category or rank, or the player has no entry */
#define RANKING_EDIT_REFUSED 10 /* an edit the ranking cannot take (a name it cannot hold) */

/* A short English text for `status`, never null: "ok", "rkg.s not found",
 * ...; "unknown status" for a value that is none of them. */
RANKING_API const char* ranking_status_text(int status);

/* RANKING_VERSION_NUMBER of the library that is loaded, which may be newer
 * than the header a program was built with: same major version, same
 * interface or a larger one. */
RANKING_API int ranking_version_number(void);

/* ---- the handle ------------------------------------------------------- */

typedef struct ranking ranking;

/* Opens the game directory DIR (UTF-8; "" for the current directory) and
 * loads its rkg.s as the program does, without the trace and without the
 * lock, so that a menu never waits: a save replaces rkg.s whole, and a load
 * sees the old file or the new one.
 *
 * *out is a handle in every case but a null `out` and out of memory (then
 * *out is null and the status RANKING_OUT_OF_MEMORY): when the load fails,
 * the handle holds two empty tables and the error, and ranking_record on it
 * still enters the result, or keeps it where a run would. Close it with
 * ranking_close either way. */
RANKING_API int ranking_open(const char* dir, ranking** out);

#ifdef _WIN32
/* ranking_open for a directory given in UTF-16, as Windows' own ...W
 * functions take it. */
RANKING_API int ranking_open_w(const wchar_t* dir, ranking** out);
#endif

/* Frees the handle and every string it gave out. Null is ignored. */
RANKING_API void ranking_close(ranking* handle);

/* The longest time ranking_record and the edits wait for the run's lock
 * (rkg.s.lock) while another run holds it, in milliseconds: 0 does not wait.
 * The default is the program's own, RANKING_DEFAULT_LOCK_WAIT.
 * RANKING_BAD_ARGUMENT for a null handle or a wait below 0. */
#define RANKING_DEFAULT_LOCK_WAIT 30000
RANKING_API int ranking_set_lock_wait(ranking* handle, int32_t milliseconds);

/* ---- the last error --------------------------------------------------- */

/* Why the last call that does work on the handle (ranking_open,
 * ranking_predict, ranking_record, an edit) failed: its status, or RANKING_OK
 * with empty texts after one that succeeded. The texts stay valid until the
 * next such call. For a null handle (an open without memory):
 * RANKING_OUT_OF_MEMORY and "out of memory". */
RANKING_API int ranking_error_status(const ranking* handle);

/* In the words of `ranking-tool check`, UTF-8: for a refused rkg.s, check
 * prints "rkg.s:BYTE: MESSAGE" with the same byte and message. */
RANKING_API const char* ranking_error_message(const ranking* handle);

/* The file concerned: "rkg.s", "result" (the result given), "rkg.s.bak" (an
 * edit's copy of the old file), or "". For RANKING_NOT_KEPT, the file of the
 * first failure. */
RANKING_API const char* ranking_error_file(const ranking* handle);

/* The 1-based byte of rkg.s as stored; 0 when the failure is not tied to one. */
RANKING_API uint64_t ranking_error_byte(const ranking* handle);

/* The path concerned, UTF-8: DIR's rkg.s, DIR itself when it does not open,
 * rkg.s.pending for RANKING_NOT_KEPT; "" when none. */
RANKING_API const char* ranking_error_path(const ranking* handle);

/* ---- the tables ------------------------------------------------------- */

#define RANKING_STANDARD 0     /* games whose type is "estandar" */
#define RANKING_NON_STANDARD 1 /* every other game type */
#define RANKING_BOTH_TABLES 2  /* for ranking_remove_player only */

/* Categories of `table`, in file order: 0 to 1024; -1 for a null handle or
 * a bad table. */
RANKING_API int ranking_category_count(const ranking* handle, int table);

/* The name of category `category` (from 0) as stored; null when out of range. */
RANKING_API const char* ranking_category_name(const ranking* handle, int table, int category);

/* The index of the category a result with category `name` goes to: the first
 * whose name equals `name` (kept as a result's category is) ignoring the case
 * of A-Z. RANKING_OK with *category set, RANKING_NOT_FOUND when there is
 * none, RANKING_BAD_ARGUMENT. */
RANKING_API int ranking_find_category(const ranking* handle, int table, const char* name,
                                      int* category);

/* Entries of a category, best first: 1 to 10; -1 when out of range. */
RANKING_API int ranking_entry_count(const ranking* handle, int table, int category);

/* The entry at `rank` (1 to the entry count): its player as stored and its
 * score, through whichever of `player` and `score` is not null. RANKING_OK,
 * RANKING_NOT_FOUND when the category or rank is out of range, or
 * RANKING_BAD_ARGUMENT (a null handle, a bad table). */
RANKING_API int ranking_entry(const ranking* handle, int table, int category, int rank,
                              const char** player, int32_t* score);

/* Since 2.1: when the entry at `rank` was entered, as the history beside
 * rkg.s ("rkg.s.history", kept once `ranking-tool history --start` made it)
 * tells it: the time of the line that entered the entry and that no later
 * change undid, in UTC, "2026-12-21T10:15:00Z". RANKING_OK with *date that
 * text, or RANKING_OK with *date null where the history does not know it
 * (none is kept, or no line entered that entry); RANKING_NOT_FOUND when the
 * category or rank is out of range, or RANKING_BAD_ARGUMENT (a null handle,
 * a bad table, a null `date`); RANKING_OUT_OF_MEMORY. The last error stays
 * as it is.
 *
 * The first date asked after the tables change (an open, a ranking_record
 * or an edit that returns RANKING_OK) reads the history, both files, at
 * most about 17 MB, and replays it once; the dates are then kept in the
 * handle (about 430 KB), and later calls only look them up. The text stays
 * valid until the tables change or the handle is closed, as names do. */
RANKING_API int ranking_entry_date(const ranking* handle, int table, int category, int rank,
                                   const char** date);

/* ---- a game's result -------------------------------------------------- */

/* A finished game is its winner, score, game type and category, as the game
 * would write them into data/dump.s. The texts are kept as the program keeps
 * that file's values: CR bytes dropped, a 0x1A ending the text, each cut at
 * its first "&" after its first byte; the winner cut to 39 bytes, every "~"
 * after its first byte made "_"; the category cut to 31 bytes, every "$"
 * after its first byte made "_"; the standard table when the game type is
 * "estandar" in any letter case, the non-standard one otherwise. The
 * category is found ignoring the case of A-Z; a new one keeps this case. An
 * empty winner or category is RANKING_BAD_ARGUMENT, told as "result". */

/* Enters the result into the handle's rkg.s as a run of the program enters
 * data/dump.s: the run's lock (rkg.s.lock) held throughout, rkg.s loaded
 * afresh, the same insertion, the same crash-safe save, byte for byte what
 * the program writes; no trace, and data/dump.s is not read. On RANKING_OK
 * the handle holds the tables as saved, and the placement calls below say
 * where the result went (not entered: rkg.s is rewritten all the same, as
 * the program does).
 *
 * Where a run would keep its result in rkg.s.pending (RANKING_REFUSED,
 * RANKING_BUSY, RANKING_SAVE_FAILED), so does this, with the game type
 * written as "estandar" or "otro" for its table; `ranking-tool repair`
 * enters it later. When rkg.s.pending cannot keep it either (full at 1 MiB,
 * or not writable), the status is RANKING_NOT_KEPT instead, and the message
 * tells the first failure, then why the result is lost. */
RANKING_API int ranking_record(ranking* handle, const char* winner, int32_t score,
                               const char* game_type, const char* category);

/* Where the result would go in the handle's tables; nothing is read or
 * written, and the tables do not change. The placement calls say where. */
RANKING_API int ranking_predict(ranking* handle, const char* winner, int32_t score,
                                const char* game_type, const char* category);

/* ---- where the last result went --------------------------------------- */

/* What became of the result of the last ranking_record or ranking_predict,
 * when it returned RANKING_OK and no other call that does work on the handle
 * came after it; -1 otherwise. */
#define RANKING_ENTERED 0      /* into a category that was there */
#define RANKING_NEW_CATEGORY 1 /* as the only entry of a category appended to the table */
#define RANKING_BELOW_TEN 2    /* not entered: below a full ten */
#define RANKING_NO_ROOM 3      /* not entered: a new category, and the table holds 1024 */
RANKING_API int ranking_placement_outcome(const ranking* handle);

/* Its table; -1 when there is no placement. */
RANKING_API int ranking_placement_table(const ranking* handle);

/* Its category's index whenever the category exists (entered or below a
 * full ten); -1 for RANKING_NO_ROOM or no placement. */
RANKING_API int ranking_placement_category(const ranking* handle);

/* The rank won, 1 to 10; 0 when not entered or no placement. */
RANKING_API int ranking_placement_rank(const ranking* handle);

/* 1 when the tenth entry of a full ten dropped out, its player and score
 * through whichever of `player` and `score` is not null (valid until the
 * next call that does work on the handle); 0 when none did. */
RANKING_API int ranking_placement_dropped(const ranking* handle, const char** player,
                                          int32_t* score);

/* ---- edits ------------------------------------------------------------ */

/* The edits of `ranking-tool`, with its guarantees: under the run's lock,
 * rkg.s read afresh, kept byte for byte as rkg.s.bak (`ranking-tool undo`
 * puts it back), changed and saved crash-safe; on RANKING_OK the handle
 * holds the tables as saved. A category is named as a result names it (A-Z
 * in any case). A category left without entries goes too: rkg.s cannot
 * hold an empty one. An edit that does not apply is RANKING_NOT_FOUND or
 * RANKING_EDIT_REFUSED, in the words of the tool, with nothing written. */

/* Removes the entry at `rank` (from 1); the entries below it move up. */
RANKING_API int ranking_remove_entry(ranking* handle, int table, const char* category, int rank);

/* Removes every entry whose player is `player` (exact bytes) from
 * `category`, or from every category when it is null, of `table`, or of
 * both tables with RANKING_BOTH_TABLES. */
RANKING_API int ranking_remove_player(ranking* handle, int table, const char* category,
                                      const char* player);

/* Renames a category to `new_name`: 1 to 31 bytes, no "$", CR or 0x1A, and
 * no other category's name in any case of A-Z. */
RANKING_API int ranking_rename_category(ranking* handle, int table, const char* category,
                                        const char* new_name);

/* Removes a category with its entries; the categories behind it move up. */
RANKING_API int ranking_reset_category(ranking* handle, int table, const char* category);

/* Removes every category of a table. */
RANKING_API int ranking_reset_table(ranking* handle, int table);

#ifdef __cplusplus
}
#endif

#endif
