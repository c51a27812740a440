"""libranking 2 from Python: a game's high-score ranking (rkg.s), read,
entered into and edited, through ctypes over the shared library
(libranking.so.2; ranking.dll on Windows). Standard library only, Python 3.9+.
From the source tree, whose examples/game is a game directory:

    import ranking

    with ranking.open("examples/game") as game:
        for category in game.categories(ranking.STANDARD):
            for entry in category.entries:
                print(category.name, entry.rank, entry.player, entry.score)
        placement = game.predict("Zoe", 130, "estandar", "facil")
        print("Zoe would be number", placement.rank)
        print("Luis entered", game.entry_date(ranking.STANDARD, 0, 1))

open() without a Library loads one through load_library(), once: the
library the environment variable RANKING_LIBRARY names, else the one beside
this file, else the system's own search.

Texts given (names, categories, game types, paths) are str, sent as UTF-8
(surrogate escapes, as os.fsdecode leaves them, as their bytes), or bytes,
sent as they are. Names read back come twice: `player` and `name` as text,
the way `ranking-tool show --json` shows them, and `player_bytes` and
`name_bytes` as stored. The text is the name's UTF-8 when it is UTF-8, with
U+FFFD for a last character the program's cut to its field (39 bytes for a
player, 31 for a category) left short; any other name reads as Windows-1252,
its five undefined bytes as the code points of Latin-1.

Where the history beside rkg.s is kept (rkg.s.history, which `ranking-tool
history --start` begins), entry_date() says when an entry was entered, as a
datetime in UTC; None where the history does not know. It needs a 2.1 library
or later; everything else works with any 2.x.

Every failure the library reports is a ranking.Error, or one of its
subclasses by status: FileMissing, NotReadable, Refused, Busy (retryable),
SaveFailed, BadArgument, OutOfMemory, NotKept, NotFound, EditRefused.

A handle is used by one thread at a time; this module's Ranking takes a lock
around each call, so that threads may share one. Two handles are independent.
"""

import ctypes
import ctypes.util
import dataclasses
import datetime
import enum
import operator
import os
import sys
import threading
from typing import List, Optional, Tuple, Union

__all__ = [
    "Table", "STANDARD", "NON_STANDARD", "BOTH_TABLES",
    "Outcome", "ENTERED", "NEW_CATEGORY", "BELOW_TEN", "NO_ROOM",
    "Status", "DEFAULT_LOCK_WAIT",
    "Entry", "Category", "Placement", "Ranking", "Library",
    "open", "load_library", "status_text", "version", "version_number",
    "Error", "FileMissing", "NotReadable", "Refused", "Busy", "SaveFailed",
    "BadArgument", "OutOfMemory", "NotKept", "NotFound", "EditRefused", "LibraryError",
]

_REQUIRED_MAJOR = 2

# The bytes a name field holds, its NUL included (the program's cuts).
_PLAYER_FIELD = 40
_CATEGORY_FIELD = 32

_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1

Text = Union[str, bytes]


class Table(enum.IntEnum):
    """The two tables of rkg.s, and both for remove_player."""

    STANDARD = 0  # games whose type is "estandar"
    NON_STANDARD = 1  # every other game type
    BOTH_TABLES = 2  # remove_player only


STANDARD = Table.STANDARD
NON_STANDARD = Table.NON_STANDARD
BOTH_TABLES = Table.BOTH_TABLES


class Outcome(enum.IntEnum):
    """What became of a result (Placement.outcome)."""

    ENTERED = 0  # into a category that was there
    NEW_CATEGORY = 1  # as the only entry of a category appended to the table
    BELOW_TEN = 2  # not entered: below a full ten
    NO_ROOM = 3  # not entered: a new category, and the table holds 1024


ENTERED = Outcome.ENTERED
NEW_CATEGORY = Outcome.NEW_CATEGORY
BELOW_TEN = Outcome.BELOW_TEN
NO_ROOM = Outcome.NO_ROOM


class Status(enum.IntEnum):
    """The library's statuses (RANKING_OK and the RANKING_... codes)."""

    OK = 0
    FILE_MISSING = 1
    NOT_READABLE = 2
    REFUSED = 3
    BUSY = 4
    SAVE_FAILED = 5
    BAD_ARGUMENT = 6
    OUT_OF_MEMORY = 7
    NOT_KEPT = 8
    NOT_FOUND = 9
    EDIT_REFUSED = 10


DEFAULT_LOCK_WAIT = 30000  # milliseconds, the program's own wait

# ---- errors ---------------------------------------------------------------


class Error(Exception):
    """A failure the library reported.

    status: the status (a Status, or a plain int the module does not know)
    status_text: the library's short English text for it
    message: why, in the words of `ranking-tool check` ("" when the library
        gave none)
    file: "rkg.s", "result" (the result given), "rkg.s.bak", or ""
    byte: the 1-based byte of rkg.s as stored; 0 when not tied to one
    path: the path concerned (DIR's rkg.s, DIR, rkg.s.pending), or ""

    str(e) is "FILE:BYTE: MESSAGE" ("rkg.s:1: ..."), "FILE: MESSAGE" when
    no byte is concerned, and MESSAGE alone when no file is; the status text
    stands for an empty message.
    """

    def __init__(self, status: int, status_text: str, message: str = "", file: str = "",
                 byte: int = 0, path: str = ""):
        super().__init__(status, status_text, message, file, byte, path)
        self.status = _status_value(status)
        self.status_text = status_text
        self.message = message
        self.file = file
        self.byte = byte
        self.path = path

    def __str__(self) -> str:
        said = self.message or self.status_text
        if not self.file:
            return said
        if self.byte:
            return f"{self.file}:{self.byte}: {said}"
        return f"{self.file}: {said}"

    def __repr__(self) -> str:
        return f"{type(self).__name__}({int(self.status)}, {str(self)!r})"


class FileMissing(Error):
    """The directory holds no rkg.s (`ranking-tool init` makes one), or there
    is no such directory."""


class NotReadable(Error):
    """rkg.s is not a regular file, or cannot be read."""


class Refused(Error):
    """rkg.s is one the program refuses; `byte` says where. A result given
    to record() waits in rkg.s.pending for `ranking-tool repair`."""


class Busy(Error):
    """Another run held rkg.s.lock for the whole lock wait: try again. A
    result given to record() waits in rkg.s.pending meanwhile."""


class SaveFailed(Error):
    """rkg.s could not be rewritten: it holds what it held. A result given to
    record() waits in rkg.s.pending."""


class BadArgument(Error, ValueError):
    """A table, index or text out of range (an empty winner or category, a
    score outside 32 bits, a text holding a NUL), as given by the caller."""


class OutOfMemory(Error, MemoryError):
    """The library ran out of memory."""


class NotKept(Error):
    """The result was not entered, and rkg.s.pending could not keep it: lost."""


class NotFound(Error, LookupError):
    """No such category or rank, or the player has no entry."""


class EditRefused(Error):
    """An edit the ranking cannot take (a name it cannot hold, a name another
    category has); nothing was written."""


class LibraryError(OSError):
    """The shared library could not be found or loaded, or is not of major
    version 2."""


_ERROR_CLASSES = {
    Status.FILE_MISSING: FileMissing,
    Status.NOT_READABLE: NotReadable,
    Status.REFUSED: Refused,
    Status.BUSY: Busy,
    Status.SAVE_FAILED: SaveFailed,
    Status.BAD_ARGUMENT: BadArgument,
    Status.OUT_OF_MEMORY: OutOfMemory,
    Status.NOT_KEPT: NotKept,
    Status.NOT_FOUND: NotFound,
    Status.EDIT_REFUSED: EditRefused,
}


def _known(kind, value: int) -> int:
    """`value` as a member of the IntEnum `kind`; a newer library's value
    that it does not know stays a plain int."""
    try:
        return kind(value)
    except ValueError:
        return value


def _status_value(status: int) -> int:
    return _known(Status, status)


def _error(status: int, status_text: str, message: str = "", file: str = "", byte: int = 0,
           path: str = "") -> Error:
    cls = _ERROR_CLASSES.get(_status_value(status), Error)
    return cls(status, status_text, message, file, byte, path)


# ---- names ----------------------------------------------------------------

# Windows-1252 from 0x80 to 0x9F; its five undefined bytes keep their code
# points, as in Latin-1, and the rest of its upper half is Latin-1.
_WINDOWS_1252_HIGH = (
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
)
_FROM_LATIN_1 = {0x80 + i: c for i, c in enumerate(_WINDOWS_1252_HIGH)}

# Lead byte range, the range of the byte after it, the sequence's length:
# the well-formed sequences of the Unicode standard.
_LEAD_BYTES = (
    (0xC2, 0xDF, 0x80, 0xBF, 2), (0xE0, 0xE0, 0xA0, 0xBF, 3), (0xE1, 0xEC, 0x80, 0xBF, 3),
    (0xED, 0xED, 0x80, 0x9F, 3), (0xEE, 0xEF, 0x80, 0xBF, 3), (0xF0, 0xF0, 0x90, 0xBF, 4),
    (0xF1, 0xF3, 0x80, 0xBF, 4), (0xF4, 0xF4, 0x80, 0x8F, 4),
)


def _is_cut_sequence(rest: bytes) -> bool:
    """True when `rest` begins a valid sequence that needs more bytes than
    there are."""
    for first, last, low, high, length in _LEAD_BYTES:
        if first <= rest[0] <= last:
            if len(rest) >= length:
                return False
            if len(rest) >= 2 and not low <= rest[1] <= high:
                return False
            return all(0x80 <= b <= 0xBF for b in rest[2:])
    return False


def _name_text(raw: bytes, field_size: int = _PLAYER_FIELD) -> str:
    """A stored name as `ranking-tool show --json` shows it: the UTF-8 it is;
    a name as long as its field (40 bytes with the NUL for a player, 32 for a
    category) that is UTF-8 but for a last character the program's cut left
    short, with U+FFFD for that character; any other byte by byte as
    Windows-1252."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError as e:
        valid = e.start
    if len(raw) == field_size - 1 and _is_cut_sequence(raw[valid:]):
        return raw[:valid].decode("utf-8") + "\ufffd"
    return raw.decode("latin-1").translate(_FROM_LATIN_1)


def _to_bytes(what: str, text: Text) -> bytes:
    if isinstance(text, str):
        raw = text.encode("utf-8", "surrogateescape")
    elif isinstance(text, (bytes, bytearray, memoryview)):
        raw = bytes(text)
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(text).__name__}")
    if b"\0" in raw:
        raise _python_error(what + " holds a NUL")
    return raw


def _path_bytes(path: Union[Text, "os.PathLike"]) -> bytes:
    path = os.fspath(path)
    return _to_bytes("directory", path)


def _int32(what: str, value: int) -> int:
    """An int argument, which ctypes would cut to 32 bits without a word."""
    value = operator.index(value)
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise _python_error(f"{what} {value} is out of the 32-bit range")
    return value


def _python_error(message: str) -> "BadArgument":
    """A bad argument caught before the library sees it."""
    return BadArgument(Status.BAD_ARGUMENT, "bad argument", message)


# ---- the library ----------------------------------------------------------

_c_int, _c_int32, _c_uint64 = ctypes.c_int, ctypes.c_int32, ctypes.c_uint64
_c_text, _c_handle = ctypes.c_char_p, ctypes.c_void_p
_c_text_out, _c_int32_out = ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_int32)

# name: (restype, argtypes)
_PROTOTYPES = {
    "ranking_version_number": (_c_int, []),  # first: checked before the others
    "ranking_status_text": (_c_text, [_c_int]),
    "ranking_open": (_c_int, [_c_text, ctypes.POINTER(_c_handle)]),
    "ranking_close": (None, [_c_handle]),
    "ranking_set_lock_wait": (_c_int, [_c_handle, _c_int32]),
    "ranking_error_status": (_c_int, [_c_handle]),
    "ranking_error_message": (_c_text, [_c_handle]),
    "ranking_error_file": (_c_text, [_c_handle]),
    "ranking_error_byte": (_c_uint64, [_c_handle]),
    "ranking_error_path": (_c_text, [_c_handle]),
    "ranking_category_count": (_c_int, [_c_handle, _c_int]),
    "ranking_category_name": (_c_text, [_c_handle, _c_int, _c_int]),
    "ranking_find_category": (_c_int, [_c_handle, _c_int, _c_text, ctypes.POINTER(_c_int)]),
    "ranking_entry_count": (_c_int, [_c_handle, _c_int, _c_int]),
    "ranking_entry": (_c_int, [_c_handle, _c_int, _c_int, _c_int, _c_text_out, _c_int32_out]),
    "ranking_record": (_c_int, [_c_handle, _c_text, _c_int32, _c_text, _c_text]),
    "ranking_predict": (_c_int, [_c_handle, _c_text, _c_int32, _c_text, _c_text]),
    "ranking_placement_outcome": (_c_int, [_c_handle]),
    "ranking_placement_table": (_c_int, [_c_handle]),
    "ranking_placement_category": (_c_int, [_c_handle]),
    "ranking_placement_rank": (_c_int, [_c_handle]),
    "ranking_placement_dropped": (_c_int, [_c_handle, _c_text_out, _c_int32_out]),
    "ranking_remove_entry": (_c_int, [_c_handle, _c_int, _c_text, _c_int]),
    "ranking_remove_player": (_c_int, [_c_handle, _c_int, _c_text, _c_text]),
    "ranking_rename_category": (_c_int, [_c_handle, _c_int, _c_text, _c_text]),
    "ranking_reset_category": (_c_int, [_c_handle, _c_int, _c_text]),
    "ranking_reset_table": (_c_int, [_c_handle, _c_int]),
}

# The functions a minor version added, which an older 2.x library lacks:
# name: (the version that added it, restype, argtypes).
_ADDED_PROTOTYPES = {
    "ranking_entry_date": (20100, _c_int, [_c_handle, _c_int, _c_int, _c_int, _c_text_out]),
}

# As the history writes a line's time: UTC, to the second.
_DATE_FORMAT = "%Y-%m-%dT%H:%M:%SZ"


def _library_file_name() -> str:
    if sys.platform == "win32":
        return "ranking.dll"
    if sys.platform == "darwin":
        return f"libranking.{_REQUIRED_MAJOR}.dylib"
    return f"libranking.so.{_REQUIRED_MAJOR}"


class Library:
    """The loaded shared library, its functions declared. `path` is what it
    was loaded from; `c` is the ctypes.CDLL, for the C functions themselves."""

    def __init__(self, path: str):
        try:
            self.c = ctypes.CDLL(path)
        except OSError as e:
            raise LibraryError(f"cannot load libranking from {path}: {e}") from None
        self.path = path
        for name, (restype, argtypes) in _PROTOTYPES.items():
            try:
                function = getattr(self.c, name)
            except AttributeError:
                raise LibraryError(f"{path} has no {name}: not libranking "
                                   f"{_REQUIRED_MAJOR}") from None
            function.restype = restype
            function.argtypes = argtypes
            if name == "ranking_version_number":
                self._check_version()
        for name, (_, restype, argtypes) in _ADDED_PROTOTYPES.items():
            function = getattr(self.c, name, None)
            if function is not None:
                function.restype = restype
                function.argtypes = argtypes

    def _check_version(self) -> None:
        number = self.c.ranking_version_number()
        if number // 10000 != _REQUIRED_MAJOR:
            raise LibraryError(f"{self.path} is libranking {_version_text(number)}, "
                               f"not {_REQUIRED_MAJOR}")

    def status_text(self, status: int) -> str:
        return self.c.ranking_status_text(status).decode("utf-8", "replace")

    def added_function(self, name: str):
        """The C function `name` of a minor version; LibraryError when this
        library is older."""
        function = getattr(self.c, name, None)
        if function is None:
            raise LibraryError(f"{self.path} is libranking {_version_text(self.version_number())}"
                               f", and {name} needs "
                               f"{_version_text(_ADDED_PROTOTYPES[name][0])} or later")
        return function

    def version_number(self) -> int:
        return self.c.ranking_version_number()


_loaded = {}
_loading = threading.Lock()


def load_library(path: Union[str, "os.PathLike", None] = None) -> Library:
    """The library at `path`; without one, the one the environment variable
    RANKING_LIBRARY names, else libranking.so.2 (ranking.dll on Windows)
    beside this file, else the system's search for that name, else for
    ctypes.util.find_library("ranking"). A library is loaded once per path.
    Raises LibraryError."""
    if path is None:
        path = os.environ.get("RANKING_LIBRARY") or None
    if path is not None:
        return _load(os.fspath(path))
    name = _library_file_name()
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    if os.path.exists(beside):
        return _load(beside)
    try:
        return _load(name)
    except LibraryError:
        found = ctypes.util.find_library("ranking")
        if found is None:
            raise
        return _load(found)


def _load(path: str) -> Library:
    with _loading:
        library = _loaded.get(path)
        if library is None:
            library = _loaded[path] = Library(path)
        return library


def _version_text(number: int) -> str:
    return f"{number // 10000}.{number // 100 % 100}.{number % 100}"


def version(library: Optional[Library] = None) -> str:
    """The loaded library's version, "2.1.0"."""
    return _version_text(version_number(library))


def version_number(library: Optional[Library] = None) -> int:
    """The loaded library's version as major * 10000 + minor * 100 + patch."""
    return (library or load_library()).version_number()


def status_text(status: int, library: Optional[Library] = None) -> str:
    """The library's short English text for a status ("ok", "rkg.s not
    found", ...)."""
    return (library or load_library()).status_text(status)


# ---- what the handle gives -------------------------------------------------


@dataclasses.dataclass(frozen=True)
class Entry:
    """An entry of a category: its rank (from 1), player and score."""

    rank: int
    player: str
    player_bytes: bytes
    score: int


@dataclasses.dataclass(frozen=True)
class Category:
    """A category of a table as loaded: its index in the table (from 0), its
    name, and its entries best first (1 to 10)."""

    table: Table
    index: int
    name: str
    name_bytes: bytes
    entries: Tuple[Entry, ...]


@dataclasses.dataclass(frozen=True)
class Placement:
    """Where a result went (record) or would go (predict).

    outcome: an Outcome
    table: the Table of its game type
    category: the category's index, None for NO_ROOM
    rank: the rank won, 1 to 10; None when not entered
    dropped_player, dropped_player_bytes, dropped_score: the tenth entry of a
        full ten that dropped out; None when none did
    """

    outcome: Outcome
    table: Table
    category: Optional[int]
    rank: Optional[int]
    dropped_player: Optional[str]
    dropped_player_bytes: Optional[bytes]
    dropped_score: Optional[int]

    @property
    def entered(self) -> bool:
        """True when the result is (or would be) in the table."""
        return self.outcome in (Outcome.ENTERED, Outcome.NEW_CATEGORY)


# ---- the handle ------------------------------------------------------------


def open(directory: Union[Text, "os.PathLike"], library: Optional[Library] = None, *,
         strict: bool = True) -> "Ranking":
    """Ranking(directory, library, strict=strict): opens a game directory."""
    return Ranking(directory, library, strict=strict)


class Ranking:
    """A game directory's ranking, as a handle of the library; a context
    manager that closes it on exit.

    Ranking(directory, library=None, *, strict=True) opens `directory` (""
    for the current one) and loads its rkg.s without the lock, so that it
    never waits. A load that fails raises its Error after closing the handle;
    with strict=False the handle is kept instead, with empty tables and the
    Error in `load_error` (None after a load that worked), and record() on it
    still enters the result, or keeps it in rkg.s.pending where a run of the
    program would. `library` is a Library; by default load_library()'s.
    """

    def __init__(self, directory: Union[Text, "os.PathLike"],
                 library: Optional[Library] = None, *, strict: bool = True):
        self._handle = None
        self._lock = threading.Lock()
        self.library = library or load_library()
        self.directory = directory
        self.load_error: Optional[Error] = None
        handle = _c_handle()
        status = self.library.c.ranking_open(_path_bytes(directory), ctypes.byref(handle))
        self._handle = handle
        if status != Status.OK:
            self.load_error = self._last_error()
            if strict or not handle:
                self.close()
                raise self.load_error

    # -- life

    def close(self) -> None:
        """Frees the handle; again is nothing."""
        with self._lock:
            if self._handle:
                self.library.c.ranking_close(self._handle)
            self._handle = None

    @property
    def closed(self) -> bool:
        """True once closed."""
        return not self._handle

    def __enter__(self) -> "Ranking":
        return self

    def __exit__(self, *exc_info) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None):
            self.close()

    def __repr__(self) -> str:
        state = "closed" if self.closed else "open"
        return f"<ranking.Ranking {self.directory!r} {state}>"

    def set_lock_wait(self, milliseconds: int) -> None:
        """The longest time record() and the edits wait for rkg.s.lock while
        another run holds it, in milliseconds: 0 does not wait. The default is
        DEFAULT_LOCK_WAIT, the program's own."""
        milliseconds = _int32("lock wait", milliseconds)
        with self._lock:
            status = self._c.ranking_set_lock_wait(self._live(), milliseconds)
            if status != Status.OK:
                raise _error(status, self.library.status_text(status))

    # -- the tables

    def category_count(self, table: int) -> int:
        """The categories of `table` (STANDARD or NON_STANDARD): 0 to 1024."""
        table = _int32("table", table)
        with self._lock:
            count = self._c.ranking_category_count(self._live(), table)
        if count < 0:
            raise self._status_error(Status.BAD_ARGUMENT, f"no table {table}")
        return count

    def categories(self, table: int) -> List[Category]:
        """The categories of `table`, in file order, with their entries."""
        table = _int32("table", table)
        with self._lock:
            handle = self._live()
            count = self._c.ranking_category_count(handle, table)
            if count < 0:
                raise self._status_error(Status.BAD_ARGUMENT, f"no table {table}")
            return [self._category(handle, table, index) for index in range(count)]

    def category(self, table: int, index: int) -> Category:
        """Category `index` (from 0) of `table`; NotFound when there is none."""
        table, index = _int32("table", table), _int32("index", index)
        with self._lock:
            handle = self._live()
            if self._c.ranking_category_count(handle, table) < 0:
                raise self._status_error(Status.BAD_ARGUMENT, f"no table {table}")
            if self._c.ranking_category_name(handle, table, index) is None:
                raise self._status_error(Status.NOT_FOUND, f"no category {index}")
            return self._category(handle, table, index)

    def find_category(self, table: int, name: Text) -> Optional[int]:
        """The index of the category a result with category `name` goes to
        (its name ignoring the case of A-Z, as the result keeps it); None
        when there is none."""
        table, raw = _int32("table", table), _to_bytes("category", name)
        found = _c_int(-1)
        with self._lock:
            status = self._c.ranking_find_category(self._live(), table, raw, ctypes.byref(found))
        if status == Status.NOT_FOUND:
            return None
        if status != Status.OK:
            raise self._status_error(status)
        return found.value

    def entry(self, table: int, category: int, rank: int) -> Entry:
        """The entry at `rank` (from 1) of category `category` (from 0);
        NotFound when the category or rank is out of range."""
        table, category = _int32("table", table), _int32("category", category)
        rank = _int32("rank", rank)
        with self._lock:
            status, entry = self._entry(self._live(), table, category, rank)
        if status == Status.NOT_FOUND:
            raise self._status_error(status, f"no rank {rank} in category {category}")
        if status != Status.OK:
            raise self._status_error(status, f"no table {table}")
        return entry

    def entry_date(self, table: int, category: int, rank: int) -> Optional[datetime.datetime]:
        """When the entry at `rank` (from 1) of category `category` (from 0)
        was entered, as the history beside rkg.s tells it: an aware datetime
        in UTC, to the second; None where the history does not know (none is
        kept, or no line of it entered this entry). NotFound when the
        category or rank is out of range; LibraryError before libranking 2.1.

        The first date asked after the tables change (the open, a record, an
        edit) reads the history (at most about 17 MB) and replays it once;
        the others are lookups."""
        table, category = _int32("table", table), _int32("category", category)
        rank = _int32("rank", rank)
        function = self.library.added_function("ranking_entry_date")
        date = _c_text()
        with self._lock:
            status = function(self._live(), table, category, rank, ctypes.byref(date))
        if status == Status.NOT_FOUND:
            raise self._status_error(status, f"no rank {rank} in category {category}")
        if status == Status.BAD_ARGUMENT:
            raise self._status_error(status, f"no table {table}")
        if status != Status.OK:
            raise self._status_error(status)
        if date.value is None:
            return None
        return datetime.datetime.strptime(date.value.decode("ascii"), _DATE_FORMAT).replace(
            tzinfo=datetime.timezone.utc)

    # -- a game's result

    def record(self, winner: Text, score: int, game_type: Text, category: Text) -> Placement:
        """Enters a finished game's result into rkg.s as a run of the program
        enters data/dump.s (the lock held, rkg.s loaded afresh, the same
        insertion, the same crash-safe save, the same bytes), and says where
        it went. Not entered (below a full ten, no room), rkg.s is rewritten
        all the same, as the program does. The handle then holds the tables
        as saved.

        The texts are kept as the program keeps dump.s's values (the winner
        cut to 39 bytes, the category to 31, ...); game type "estandar" in
        any case is the standard table. Raises Refused, Busy or SaveFailed
        with the result kept in rkg.s.pending, NotKept when that could not
        keep it either, BadArgument for an empty winner or category."""
        return self._place(self._c.ranking_record, winner, score, game_type, category)

    def predict(self, winner: Text, score: int, game_type: Text, category: Text) -> Placement:
        """Where record() would put the result in the handle's tables;
        nothing is read or written, and the tables do not change."""
        return self._place(self._c.ranking_predict, winner, score, game_type, category)

    # -- edits: as `ranking-tool`'s, under the lock, rkg.s read afresh and
    # kept as rkg.s.bak (`ranking-tool undo`), saved crash-safe; the handle
    # then holds the tables as saved. A category is named as a result names
    # it (A-Z in any case); one left without entries goes too. NotFound or
    # EditRefused when the edit does not apply, with nothing written.

    def remove_entry(self, table: int, category: Text, rank: int) -> None:
        """Removes the entry at `rank` (from 1); those below it move up."""
        raw = _to_bytes("category", category)
        self._edit(self._c.ranking_remove_entry, table, raw, _int32("rank", rank))

    def remove_player(self, table: int, player: Text, category: Optional[Text] = None) -> None:
        """Removes every entry whose player is `player` (exact bytes) from
        `category`, or from every category when it is None, of `table`, or
        of both tables with BOTH_TABLES."""
        raw_player = _to_bytes("player", player)
        raw_category = None if category is None else _to_bytes("category", category)
        self._edit(self._c.ranking_remove_player, table, raw_category, raw_player)

    def rename_category(self, table: int, category: Text, new_name: Text) -> None:
        """Renames a category to `new_name`: 1 to 31 bytes, no "$", CR or
        0x1A, and no other category's name in any case of A-Z."""
        self._edit(self._c.ranking_rename_category, table, _to_bytes("category", category),
                   _to_bytes("new name", new_name))

    def reset_category(self, table: int, category: Text) -> None:
        """Removes a category with its entries; those behind it move up."""
        self._edit(self._c.ranking_reset_category, table, _to_bytes("category", category))

    def reset_table(self, table: int) -> None:
        """Removes every category of a table."""
        self._edit(self._c.ranking_reset_table, table)

    # -- inside

    @property
    def _c(self):
        return self.library.c

    def _live(self):
        if not self._handle:
            raise ValueError("the ranking is closed")
        return self._handle

    def _last_error(self) -> Error:
        c, handle = self._c, self._handle
        return _error(c.ranking_error_status(handle),
                      self.library.status_text(c.ranking_error_status(handle)),
                      _utf8(c.ranking_error_message(handle)),
                      _utf8(c.ranking_error_file(handle)),
                      c.ranking_error_byte(handle),
                      _utf8(c.ranking_error_path(handle), "surrogateescape"))

    def _status_error(self, status: int, message: str = "") -> Error:
        """The error of a call that leaves the handle's last error as it was."""
        return _error(status, self.library.status_text(status), message)

    def _category(self, handle, table: int, index: int) -> Category:
        raw = self._c.ranking_category_name(handle, table, index)
        entries = []
        for rank in range(1, self._c.ranking_entry_count(handle, table, index) + 1):
            status, entry = self._entry(handle, table, index, rank)
            if status != Status.OK:
                raise self._status_error(status)
            entries.append(entry)
        return Category(Table(table), index, _name_text(raw, _CATEGORY_FIELD), raw,
                        tuple(entries))

    def _entry(self, handle, table: int, category: int, rank: int):
        player, score = _c_text(), _c_int32()
        status = self._c.ranking_entry(handle, table, category, rank, ctypes.byref(player),
                                       ctypes.byref(score))
        if status != Status.OK:
            return status, None
        raw = player.value
        return status, Entry(rank, _name_text(raw, _PLAYER_FIELD), raw, score.value)

    def _place(self, function, winner: Text, score: int, game_type: Text,
               category: Text) -> Placement:
        args = (_to_bytes("winner", winner), _int32("score", score),
                _to_bytes("game type", game_type), _to_bytes("category", category))
        with self._lock:
            handle = self._live()
            if function(handle, *args) != Status.OK:
                raise self._last_error()
            return self._placement(handle)

    def _placement(self, handle) -> Placement:
        c = self._c
        category = c.ranking_placement_category(handle)
        rank = c.ranking_placement_rank(handle)
        player, score = _c_text(), _c_int32()
        dropped = c.ranking_placement_dropped(handle, ctypes.byref(player), ctypes.byref(score))
        raw = player.value if dropped else None
        return Placement(_known(Outcome, c.ranking_placement_outcome(handle)),
                         _known(Table, c.ranking_placement_table(handle)),
                         category if category >= 0 else None,
                         rank if rank > 0 else None,
                         _name_text(raw, _PLAYER_FIELD) if dropped else None,
                         raw,
                         score.value if dropped else None)

    def _edit(self, function, table: int, *args) -> None:
        table = _int32("table", table)
        with self._lock:
            if function(self._live(), table, *args) != Status.OK:
                raise self._last_error()


def _utf8(raw: Optional[bytes], errors: str = "replace") -> str:
    return raw.decode("utf-8", errors) if raw else ""
