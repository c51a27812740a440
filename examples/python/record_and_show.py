"""A game's end: record the winner into the game directory's ranking, then
show from the same handle the category's table, the rank won or why the
result was not entered, and the entry that dropped out.

    python3 record_and_show.py GAME_DIR WINNER SCORE GAME_TYPE CATEGORY

ranking.py must be importable (PYTHONPATH); it finds libranking as its
load_library() says (RANKING_LIBRARY names it anywhere).
Exit code: 0 recorded (in the top ten or not), 1 failed, 2 usage.
"""
import sys

import ranking

KEPT_IN_PENDING = (ranking.Refused, ranking.Busy, ranking.SaveFailed)


def show_table(game, placement):
    category = game.category(placement.table, placement.category)
    print(category.name)
    for entry in category.entries:
        print(f"{entry.rank:2d}. {entry.player:<20} {entry.score}")


def main(argv):
    try:
        game_dir, winner, score, game_type, category = argv[1:]
        score = int(score)
    except ValueError:
        print(f"usage: {argv[0]} GAME_DIR WINNER SCORE GAME_TYPE CATEGORY", file=sys.stderr)
        return 2
    try:
        # A load that fails still gives a handle (strict=False): the record
        # reads rkg.s afresh, and keeps the result in rkg.s.pending where a
        # run would.
        with ranking.open(game_dir, strict=False) as game:
            placement = game.record(winner, score, game_type, category)
            if placement.category is not None:
                show_table(game, placement)
    except ranking.Error as e:
        print(f"{e} ({e.status_text})", file=sys.stderr)
        if isinstance(e, KEPT_IN_PENDING):
            print("the result waits in rkg.s.pending for ranking-tool repair", file=sys.stderr)
        return 1
    except ranking.LibraryError as e:
        print(e, file=sys.stderr)
        return 1
    if placement.outcome == ranking.BELOW_TEN:
        print(f"{winner} did not make the top ten")
    elif placement.outcome == ranking.NO_ROOM:
        print(f"the table holds 1024 categories: {winner} was not entered")
    else:
        dropped = ""
        if placement.dropped_player is not None:
            dropped = f"; {placement.dropped_player} ({placement.dropped_score}) dropped out"
        print(f"{winner} is number {placement.rank}{dropped}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
