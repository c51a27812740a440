// An exclusive lock that lets one process at a time work on a file. The
// operating system releases it when its holder ends, however it ends, so a
// crash never leaves a stale lock.
//
// Two things are locked. The lock file beside the file (see
// path_beside_target), which the save never replaces, is taken exclusively;
// the file itself is then taken shared, at one byte far past the end of any
// ranking, so that reading it is never barred. A holder that cannot open the
// lock file (a directory stands at its name, another user made it private)
// takes the file itself exclusively instead. Every holder thus needs the
// file itself, and those that can, the lock file too: whatever stands at the
// lock file's name, two holders never both proceed. A file that the save
// replaces is a new file with no lock on it, so a lock on the file itself
// counts only once it is checked to be on the file that the name still
// names; otherwise it is let go and tried again.
//
// POSIX: open file description locks (F_OFD_SETLK), which meet the locks
// that Wine takes for a Windows program's LockFileEx, so that a native run
// and a Windows run under Wine exclude each other; flock where the kernel
// has no such locks, and, with a read lock, on a lock file that opens only
// for reading (an exclusive record lock needs write access).
// Windows: LockFileEx. Renaming over a file that any process holds open
// fails, so the save lets go of the file itself just before its move (see
// file_lock_ready_to_move), and a holder of the file itself alone makes the
// save rewrite in place (file_lock_keeps_file).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system_calls.h"
#include "platform/target_path.h"
#include "platform/text_stream.h"

constexpr const char* kLockSuffix = ".lock";

// The locked byte, far past the end of any ranking.
constexpr std::int64_t kLockOffset = std::int64_t{1} << 62;

// Where a lock stands: what is open and what is taken.
enum class LockState {
    Closed,                // nothing open
    FileAlone,             // opened where no lock file opens: the file itself, exclusively
    LockFileOpen,          // opened on the lock file, nothing taken yet
    LockFileOpenReadOnly,  // the same, open for reading alone (POSIX: flock and a read lock)
    LockFileTaken,         // the lock file taken, the file itself not yet
    HeldWithLockFile,      // the lock file and the file itself taken
    HeldFileAlone,         // the file itself taken exclusively, no lock file
};

struct FileLock {
    std::intptr_t handle;       // the lock file: a descriptor or a HANDLE; -1 when none
    std::intptr_t file_handle;  // the file itself while locked; -1 when not
    LockState state;
    const SystemCalls* calls;
    char path[kPathCapacity];  // the file, as the caller named it
};

enum class LockTry {
    Taken,
    Busy,    // another holder has it
    Failed,  // the system refused to lock at all
};

// Opens what the lock on the file at `path` is taken on, without taking it:
// the lock file beside the file, opened for reading and writing where the
// user may, else for reading only. It is created when missing, with the
// permission bits of the file and, where the user may, its group, so that
// every user of a shared file can open it; it is never removed, since
// removing it would race with the next holder. Where it can be neither
// created nor opened, only the file itself is locked (LockState::FileAlone).
// Never blocks. False, with nothing created, when `path` names no regular
// file (missing, a directory, a FIFO, a device...) or nothing opens;
// `failure` then says why.
bool file_lock_open(FileLock& lock, const char* path, OpenFailure& failure);
bool file_lock_open(const SystemCalls& calls, FileLock& lock, const char* path,
                    OpenFailure& failure);

// Opens the lock of a file that is about to be created, for the one who
// creates it: always the lock file beside `path` (as file_lock_open names
// it), created when missing, since a file that is not there cannot be locked
// itself. `path` need not exist. Never blocks. False when the lock file can
// be neither created nor opened; `failure` then says why.
bool file_lock_open_for_new(FileLock& lock, const char* path, OpenFailure& failure);
bool file_lock_open_for_new(const SystemCalls& calls, FileLock& lock, const char* path,
                            OpenFailure& failure);

// Takes the lock if nobody holds it, without waiting. Two FileLocks exclude
// each other even within one process.
LockTry file_lock_try(FileLock& lock);

// True when the file itself, as locked, is still the file at the lock's path,
// or when the lock holds no file itself (a file about to be created). False
// means that someone replaced the file without taking this lock: a save over
// it would lose what they wrote.
bool file_lock_still_on_file(FileLock& lock);

// Lets go of the file itself, keeping the lock file (Windows, before a
// move over the file). Safe when it is not held.
void file_lock_release_file(FileLock& lock);

// The lock's part in a save that moves a new file over the locked one, last
// thing before the move: file_lock_still_on_file, and on Windows, where a
// handle on the file bars the move, file_lock_release_file.
bool file_lock_ready_to_move(FileLock& lock);

// True when a save must rewrite the file in place, through file_handle,
// rather than move a new file there: on Windows, where the lock holds the
// file itself alone, that file is what the others wait for.
bool file_lock_keeps_file(const FileLock& lock);

// Releases the lock, if held, and closes it. Safe on a closed lock.
void file_lock_close(FileLock& lock);

// A closed lock.
FileLock closed_file_lock();

// The holder's note in the lock file: one short line saying who holds it
// (app/run_lock.h writes and reads it). It is only advice for people: the
// lock alone says who may write, and a note is believed only while its lock
// is held.
constexpr std::size_t kLockNoteCapacity = 256;

// Writes `note` at the start of the lock file of a held lock, in one write,
// and cuts the file to what was written; never synced. Nothing is written
// where the lock holds no lock file (it locks the file itself alone), and a
// write that fails (the lock file opened for reading alone) changes nothing
// else: the lock stays held.
void file_lock_write_note(FileLock& lock, const char* note, std::size_t length);

// Reads the start of the lock file into `out`, at most `capacity` bytes:
// how many were read; 0 when no lock file is open or it does not read.
std::size_t file_lock_read_note(FileLock& lock, char* out, std::size_t capacity);

constexpr std::size_t kHostNameCapacity = 256;
constexpr std::size_t kProgramNameCapacity = 128;

// What a holder says of itself.
struct ProcessFacts {
    std::int64_t process_id;
    char host[kHostNameCapacity];  // the host name; empty when unknown
    char
        program[kProgramNameCapacity];  // the executable's base name, no ".exe"; empty when unknown
};

ProcessFacts this_process_facts();
