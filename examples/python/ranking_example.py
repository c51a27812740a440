"""The ranking library from Python, through ctypes: show both tables of a
game directory's rkg.s, then record a result and say the rank it won.

    python3 ranking_example.py LIBRARY GAME_DIR [WINNER SCORE GAME_TYPE CATEGORY]

LIBRARY is libranking.so.1 (ranking.dll on Windows). Names are bytes in the
game's code page; they are shown here as Latin-1."""
import ctypes
import sys

STANDARD, NON_STANDARD = 0, 1
OK = 0


class Diagnostic(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int),
                ("file", ctypes.c_char * 8),
                ("byte", ctypes.c_uint64),
                ("message", ctypes.c_char * 512)]


class Result(ctypes.Structure):
    _fields_ = [("winner", ctypes.c_char_p),
                ("score", ctypes.c_int32),
                ("game_type", ctypes.c_char_p),
                ("category", ctypes.c_char_p)]


class Placement(ctypes.Structure):
    _fields_ = [("table", ctypes.c_int),
                ("category", ctypes.c_int),
                ("rank", ctypes.c_int),
                ("new_category", ctypes.c_int),
                ("dropped", ctypes.c_int),
                ("dropped_player", ctypes.c_char * 40),
                ("dropped_score", ctypes.c_int32)]


def load(path):
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    lib.ranking_version_number.restype = ctypes.c_int
    lib.ranking_status_text.restype = ctypes.c_char_p
    lib.ranking_open.argtypes = [ctypes.c_char_p, ctypes.POINTER(handle),
                                 ctypes.POINTER(Diagnostic)]
    lib.ranking_close.argtypes = [handle]
    lib.ranking_close.restype = None
    lib.ranking_category_count.argtypes = [handle, ctypes.c_int]
    lib.ranking_category_name.argtypes = [handle, ctypes.c_int, ctypes.c_int]
    lib.ranking_category_name.restype = ctypes.c_char_p
    lib.ranking_find_category.argtypes = [handle, ctypes.c_int, ctypes.c_char_p]
    lib.ranking_entry_count.argtypes = [handle, ctypes.c_int, ctypes.c_int]
    lib.ranking_entry_player.argtypes = [handle, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.ranking_entry_player.restype = ctypes.c_char_p
    lib.ranking_entry_score.argtypes = [handle, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.ranking_entry_score.restype = ctypes.c_int32
    lib.ranking_record.argtypes = [ctypes.c_char_p, ctypes.POINTER(Result),
                                   ctypes.POINTER(Placement), ctypes.POINTER(Diagnostic)]
    return lib


def text(name):
    return name.decode("latin-1")


def failure(lib, diag):
    status = text(lib.ranking_status_text(diag.status))
    return f"{text(diag.file)}:{diag.byte}: {text(diag.message)} ({status})"


def tables(lib, game_dir):
    """Both tables as {table: [(category, [(player, score), ...]), ...]}."""
    handle = ctypes.c_void_p()
    diag = Diagnostic()
    if lib.ranking_open(game_dir.encode(), ctypes.byref(handle), ctypes.byref(diag)) != OK:
        raise RuntimeError(failure(lib, diag))
    try:
        shown = {}
        for table, name in ((STANDARD, "standard"), (NON_STANDARD, "non-standard")):
            shown[name] = []
            for c in range(lib.ranking_category_count(handle, table)):
                entries = [(text(lib.ranking_entry_player(handle, table, c, rank)),
                            lib.ranking_entry_score(handle, table, c, rank))
                           for rank in range(1, lib.ranking_entry_count(handle, table, c) + 1)]
                shown[name].append((text(lib.ranking_category_name(handle, table, c)), entries))
        return shown
    finally:
        lib.ranking_close(handle)


def record(lib, game_dir, winner, score, game_type, category):
    result = Result(winner.encode("latin-1"), score, game_type.encode("latin-1"),
                    category.encode("latin-1"))
    placement = Placement()
    diag = Diagnostic()
    if lib.ranking_record(game_dir.encode(), ctypes.byref(result), ctypes.byref(placement),
                          ctypes.byref(diag)) != OK:
        raise RuntimeError(failure(lib, diag))
    return placement


def main(argv):
    if len(argv) not in (3, 7):
        print(__doc__, file=sys.stderr)
        return 2
    lib = load(argv[1])
    game_dir = argv[2]
    version = lib.ranking_version_number()
    print(f"libranking {version // 10000}.{version // 100 % 100}.{version % 100}")
    for table, categories in tables(lib, game_dir).items():
        for category, entries in categories:
            for rank, (player, score) in enumerate(entries, 1):
                print(f"{table}\t{category}\t{rank}\t{player}\t{score}")
    if len(argv) == 7:
        winner, score, game_type, category = argv[3], int(argv[4]), argv[5], argv[6]
        placement = record(lib, game_dir, winner, score, game_type, category)
        if placement.rank == 0:
            print(f"{winner} did not make the top ten")
        else:
            print(f"{winner} is number {placement.rank}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
