// A crash layer for tests, over the system-call table: the real calls run on
// real files in a test folder, and the layer records what a power cut could
// undo (each file's writes and truncations, its syncs, and the folder's
// creations, renames, removals and syncs). From the recording it builds the
// disk states that a power cut may leave after each event, as the rules
// below allow, for a scenario's checks to judge.
//
// The rules taken, from what the file systems promise (conservative: no
// ordering of metadata is assumed, as ext4 without data=ordered or xfs may
// leave it):
// - A write or truncation of a file not yet followed by a sync of that file
//   may be kept, dropped or garbled (replaced by as many other bytes: zeros
//   or junk), each independently; a write that crosses a 512-byte sector
//   boundary may also keep only its first sector's part. A sync of the file
//   makes every earlier write and truncation of it durable.
// - A creation, rename or removal of a name is durable only once the folder
//   was synced after it (ext4 also makes a file's own creation durable with
//   the file's sync: not relied on). Each name change not yet durable is
//   kept or undone on its own, applied in order; one whose source name is
//   not there in the state (its creation undone) does not happen.
// - Windows (NTFS): the same, except that there is no folder sync: a move
//   with MOVEFILE_WRITE_THROUGH is durable when it returns, and with it every
//   name change before it (NTFS logs metadata in one sequential journal);
//   FlushFileBuffers makes the file's data durable, not its name. A file
//   marked for deletion loses its name at its close, durable as any other
//   name change.
// States: every combination while they number at most kEveryState, else a
// fixed sample of kSampledStates and the corners (all kept; all dropped or
// undone; all zeroed, all garbled, with names undone).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system_calls.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#endif

namespace crash {

constexpr std::uint64_t kSector = 512;
constexpr std::uint64_t kEveryState = 4096;
constexpr std::uint64_t kSampledStates = 300;
constexpr std::uint64_t kCorners = 4;  // all kept, all dropped, all zeroed, all garbled

enum class EventKind { Create, Write, Truncate, FileSync, Rename, Unlink, FolderSync };

struct Event {
    EventKind kind;
    int file;              // Create, Write, Truncate, FileSync: the file's own number
    std::string name;      // Create, Rename (from), Unlink
    std::string to;        // Rename
    std::uint64_t offset;  // Write; Truncate: the new size
    std::string bytes;     // Write
};

// What a scenario did, from the folder as it was when recording began.
struct Recording {
    std::map<std::string, int> start_names;  // name in the folder -> file
    std::vector<std::string> start_bytes;    // by file number; new files start empty
    std::vector<Event> events;
};

// A disk state: each name in the folder and the bytes of its file.
using DiskState = std::map<std::string, std::string>;

// The reason a state breaks a scenario's promise; empty when it keeps it.
using StateCheck = std::function<std::string(const DiskState&)>;

struct CrashRun {
    std::uint64_t states;  // states tried, over every point
    std::string failure;   // the first state that broke the promise, told
};

inline int add_file(Recording& recording, const std::string& bytes) {
    recording.start_bytes.push_back(bytes);
    return static_cast<int>(recording.start_bytes.size()) - 1;
}

inline bool is_name_event(EventKind kind) {
    return kind == EventKind::Create || kind == EventKind::Rename || kind == EventKind::Unlink;
}

inline bool is_file_event(EventKind kind) {
    return kind == EventKind::Write || kind == EventKind::Truncate;
}

inline bool crosses_sector(const Event& event) {
    return event.bytes.size() > kSector - event.offset % kSector;
}

// How a not yet durable event may come out: 0 is always "as made".
inline int choices_of(const Event& event) {
    if (event.kind == EventKind::Write) return crosses_sector(event) ? 5 : 4;
    return 2;
}

inline const char* choice_word(const Event& event, int choice) {
    static const char* const kWrite[] = {"kept", "dropped", "zeroed", "garbled",
                                         "first sector only"};
    static const char* const kTruncate[] = {"kept", "dropped"};
    static const char* const kName[] = {"kept", "undone"};
    if (event.kind == EventKind::Write) return kWrite[choice];
    return event.kind == EventKind::Truncate ? kTruncate[choice] : kName[choice];
}

inline std::string describe(const Event& event) {
    char text[96];
    switch (event.kind) {
        case EventKind::Create:
            return "create " + event.name;
        case EventKind::Write:
            std::snprintf(text, sizeof text, "write file %d at %llu, %zu bytes", event.file,
                          static_cast<unsigned long long>(event.offset), event.bytes.size());
            return text;
        case EventKind::Truncate:
            std::snprintf(text, sizeof text, "truncate file %d to %llu", event.file,
                          static_cast<unsigned long long>(event.offset));
            return text;
        case EventKind::FileSync:
            std::snprintf(text, sizeof text, "sync file %d", event.file);
            return text;
        case EventKind::Rename:
            return "rename " + event.name + " -> " + event.to;
        case EventKind::Unlink:
            return "unlink " + event.name;
        case EventKind::FolderSync:
            return "sync folder";
    }
    return "?";
}

inline void put_bytes(std::string& content, std::uint64_t offset, const std::string& bytes) {
    std::size_t at = static_cast<std::size_t>(offset);
    if (content.size() < at + bytes.size()) content.resize(at + bytes.size(), '\0');
    content.replace(at, bytes.size(), bytes);
}

inline void apply_file_event(std::string& content, const Event& event, int choice) {
    if (event.kind == EventKind::Truncate) {
        if (choice == 0) content.resize(static_cast<std::size_t>(event.offset), '\0');
        return;
    }
    if (choice == 0) put_bytes(content, event.offset, event.bytes);
    if (choice == 2 || choice == 3)
        put_bytes(content, event.offset, std::string(event.bytes.size(), choice == 3 ? 'Z' : '\0'));
    if (choice == 4) {
        std::size_t first = static_cast<std::size_t>(kSector - event.offset % kSector);
        put_bytes(content, event.offset, event.bytes.substr(0, first));
    }
}

inline void apply_name_event(std::map<std::string, int>& names, const Event& event) {
    if (event.kind == EventKind::Create) {
        names[event.name] = event.file;
    } else if (event.kind == EventKind::Unlink) {
        names.erase(event.name);
    } else {
        auto from = names.find(event.name);
        if (from == names.end()) return;
        int file = from->second;
        names.erase(from);
        names[event.to] = file;
    }
}

// Where durability stands after the first `point` events: for each event,
// whether it is already durable.
inline std::vector<bool> durable_events(const Recording& recording, std::size_t point) {
    std::vector<bool> durable(point, false);
    std::size_t folder_synced = 0;  // events before this index are durable names
    std::map<int, std::size_t> file_synced;
    for (std::size_t i = 0; i < point; ++i) {
        const Event& event = recording.events[i];
        if (event.kind == EventKind::FolderSync) folder_synced = i;
        if (event.kind == EventKind::FileSync) file_synced[event.file] = i;
    }
    for (std::size_t i = 0; i < point; ++i) {
        const Event& event = recording.events[i];
        if (is_name_event(event.kind)) durable[i] = i < folder_synced;
        if (is_file_event(event.kind)) {
            auto synced = file_synced.find(event.file);
            durable[i] = synced != file_synced.end() && i < synced->second;
        }
        if (!is_name_event(event.kind) && !is_file_event(event.kind)) durable[i] = true;
    }
    return durable;
}

// The state after the first `point` events, with `choice` for each event
// (0 for durable ones).
inline DiskState state_of(const Recording& recording, std::size_t point,
                          const std::vector<int>& choice) {
    std::map<std::string, int> names = recording.start_names;
    std::vector<std::string> contents = recording.start_bytes;
    for (std::size_t i = 0; i < point; ++i) {
        const Event& event = recording.events[i];
        if (is_name_event(event.kind) && choice[i] == 0) apply_name_event(names, event);
        if (is_file_event(event.kind))
            apply_file_event(contents[static_cast<std::size_t>(event.file)], event, choice[i]);
    }
    DiskState state;
    for (const auto& named : names)
        state[named.first] = contents[static_cast<std::size_t>(named.second)];
    return state;
}

inline std::string tell_state(const Recording& recording, std::size_t point,
                              const std::vector<int>& choice, const std::vector<bool>& durable) {
    std::string text = "after event " + std::to_string(point) + " of " +
                       std::to_string(recording.events.size()) + ":\n";
    for (std::size_t i = 0; i < point; ++i) {
        const Event& event = recording.events[i];
        text += "  " + std::to_string(i + 1) + ". " + describe(event);
        if (!durable[i]) text += std::string(" [") + choice_word(event, choice[i]) + "]";
        text += "\n";
    }
    return text;
}

// The choices of state number `index` among `total` over the `open`
// events: every one in turn, or a sample past kEveryState.
inline void choose(const Recording& recording, const std::vector<std::size_t>& open,
                   std::uint64_t index, bool every, std::vector<int>& choice) {
    std::uint64_t seed = index * 6364136223846793005ull + 1442695040888963407ull;
    for (std::size_t slot = 0; slot < open.size(); ++slot) {
        int count = choices_of(recording.events[open[slot]]);
        int picked = 0;
        if (every) {
            picked = static_cast<int>(index % static_cast<std::uint64_t>(count));
            index /= static_cast<std::uint64_t>(count);
        } else if (index < kCorners) {
            picked = static_cast<int>(index) < count ? static_cast<int>(index) : count - 1;
        } else {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            picked = static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(count));
        }
        choice[open[slot]] = picked;
    }
}

// Every state after every event (and before the first) through `check`.
inline CrashRun run_crash_states(const Recording& recording, const StateCheck& check) {
    CrashRun run = {0, ""};
    for (std::size_t point = 0; point <= recording.events.size(); ++point) {
        std::vector<bool> durable = durable_events(recording, point);
        std::vector<std::size_t> open;
        std::uint64_t total = 1;
        for (std::size_t i = 0; i < point; ++i) {
            if (durable[i]) continue;
            open.push_back(i);
            if (total <= kEveryState)
                total *= static_cast<std::uint64_t>(choices_of(recording.events[i]));
        }
        bool every = total <= kEveryState;
        std::uint64_t count = every ? total : kCorners + kSampledStates;
        std::vector<int> choice(point, 0);
        for (std::uint64_t index = 0; index < count; ++index) {
            choose(recording, open, index, every, choice);
            DiskState state = state_of(recording, point, choice);
            ++run.states;
            std::string broken = check(state);
            if (!broken.empty() && run.failure.empty())
                run.failure = broken + "\n" + tell_state(recording, point, choice, durable);
        }
    }
    return run;
}

// The state with every event kept: what the folder holds once the scenario
// is over, if the recording missed nothing.
inline DiskState final_state(const Recording& recording) {
    std::vector<int> kept(recording.events.size(), 0);
    return state_of(recording, recording.events.size(), kept);
}

}  // namespace crash

// The recorder: a table of the real calls that also notes, while a
// recording is on, each event of the folder and of the files in it.
namespace crash {

#ifdef _WIN32
using FileKey = std::uint64_t;  // the volume's file index
using Handle = HANDLE;
constexpr char kSeparator = '\\';
#else
using FileKey = ino_t;
using Handle = int;
constexpr char kSeparator = '/';
#endif

struct Recorder {
    std::string folder;  // its full path
    Recording recording;
    std::map<FileKey, int> files;         // the file each key holds now
    std::map<Handle, int> open;           // -> file, -1 for the folder
    std::map<Handle, std::string> names;  // (Windows) the name each was opened by
    std::map<Handle, bool> doomed;        // (Windows) deleted at its close
};

// The recording in progress: the table's calls carry no context of their own.
inline Recorder*& active_recorder() {
    static Recorder* recorder = nullptr;
    return recorder;
}

inline std::string real_path_of(const std::string& path) {
#ifdef _WIN32
    char resolved[MAX_PATH];
    return ::_fullpath(resolved, path.c_str(), sizeof resolved) != nullptr ? std::string(resolved)
                                                                           : path;
#else
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
#endif
}

// Windows names compare as its file systems compare them: without case,
// either slash.
inline std::string comparable(std::string path) {
#ifdef _WIN32
    if (path.compare(0, 4, "\\\\?\\") == 0) path.erase(0, 4);
    for (char& c : path) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    return path;
}

inline bool name_in_folder(const Recorder& recorder, const std::string& path, std::string& name) {
    std::string whole = comparable(path);
    std::string prefix = comparable(recorder.folder) + kSeparator;
    if (whole.compare(0, prefix.size(), prefix) != 0) return false;
    name = path.substr(path.size() - (whole.size() - prefix.size()));
    return !name.empty() && name.find(kSeparator) == std::string::npos &&
           name.find('/') == std::string::npos;
}

inline bool read_whole(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, n);
    std::fclose(file);
    return true;
}

inline void note(Recorder& recorder, EventKind kind, int file, const std::string& name,
                 const std::string& to, std::uint64_t offset, const std::string& bytes) {
    recorder.recording.events.push_back(Event{kind, file, name, to, offset, bytes});
}

// The file open as `handle`, or -2 when it is none of the folder's.
inline int file_of(Handle handle) {
    Recorder* recorder = active_recorder();
    if (recorder == nullptr) return -2;
    auto found = recorder->open.find(handle);
    return found == recorder->open.end() ? -2 : found->second;
}

// A file opened while recording: made now (`created`) or known already.
inline void note_open(Recorder& recorder, Handle handle, FileKey key, const std::string& path,
                      bool created, bool truncated) {
    std::string name;
    bool named = name_in_folder(recorder, path, name);
    if (created && named) {
        int file = add_file(recorder.recording, "");
        recorder.files[key] = file;
        note(recorder, EventKind::Create, file, name, "", 0, "");
    }
    auto found = recorder.files.find(key);
    if (found == recorder.files.end()) return;
    recorder.open[handle] = found->second;
    if (named) recorder.names[handle] = name;
    if (truncated && !created) note(recorder, EventKind::Truncate, found->second, "", "", 0, "");
}

inline void note_rename(const std::string& from, const std::string& to) {
    Recorder* recorder = active_recorder();
    std::string from_name;
    std::string to_name;
    if (recorder != nullptr && name_in_folder(*recorder, from, from_name) &&
        name_in_folder(*recorder, to, to_name))
        note(*recorder, EventKind::Rename, -1, from_name, to_name, 0, "");
}

inline void note_removal(const std::string& path) {
    Recorder* recorder = active_recorder();
    std::string name;
    if (recorder != nullptr && name_in_folder(*recorder, path, name))
        note(*recorder, EventKind::Unlink, -1, name, "", 0, "");
}

inline void note_sync(Handle handle) {
    int file = file_of(handle);
    if (file != -2)
        note(*active_recorder(), file == -1 ? EventKind::FolderSync : EventKind::FileSync, file, "",
             "", 0, "");
}

// A write of `size` bytes that ended at `end`.
inline void note_write(Handle handle, const void* data, std::size_t size, std::uint64_t end) {
    int file = file_of(handle);
    if (size == 0 || file < 0) return;
    std::string bytes(static_cast<const char*>(data), size);
    note(*active_recorder(), EventKind::Write, file, "", "", end - size, bytes);
}

inline void note_truncation(Handle handle, std::uint64_t size) {
    int file = file_of(handle);
    if (file >= 0) note(*active_recorder(), EventKind::Truncate, file, "", "", size, "");
}

#ifdef _WIN32

inline std::string narrow(const wchar_t* wide) {
    char out[MAX_PATH * 4];
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
    return length > 0 ? std::string(out) : std::string();
}

inline bool key_of(HANDLE handle, FileKey& key) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    key = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

inline bool key_of_path(const std::string& path, FileKey& key) {
    HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = key_of(handle, key);
    CloseHandle(handle);
    return known;
}

inline std::uint64_t position_of(HANDLE handle) {
    LARGE_INTEGER zero = {};
    LARGE_INTEGER at = {};
    SetFilePointerEx(handle, zero, &at, FILE_CURRENT);
    return static_cast<std::uint64_t>(at.QuadPart);
}

inline HANDLE recorded_create_file(const wchar_t* path, DWORD access, DWORD share,
                                   DWORD disposition, DWORD attributes) {
    bool existed = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    HANDLE handle = system_calls().create_file(path, access, share, disposition, attributes);
    Recorder* recorder = active_recorder();
    if (handle == INVALID_HANDLE_VALUE || recorder == nullptr) return handle;
    DWORD error = GetLastError();
    FileKey key = 0;
    if (key_of(handle, key)) {
        bool creating =
            disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
        bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        note_open(*recorder, handle, key, narrow(path), creating && !existed,
                  truncating && existed);
    }
    SetLastError(error);
    return handle;
}

// A file marked for deletion goes at its last close: ours, in these tests.
inline BOOL recorded_close_handle(HANDLE handle) {
    Recorder* recorder = active_recorder();
    bool doomed = recorder != nullptr && recorder->doomed[handle];
    std::string name = recorder != nullptr ? recorder->names[handle] : std::string();
    BOOL closed = system_calls().close_handle(handle);
    if (recorder == nullptr) return closed;
    recorder->open.erase(handle);
    recorder->names.erase(handle);
    recorder->doomed.erase(handle);
    if (doomed && !name.empty()) note_removal(recorder->folder + kSeparator + name);
    return closed;
}

inline BOOL recorded_write_file(HANDLE handle, const void* data, DWORD size, DWORD* written) {
    BOOL ok = system_calls().write_file(handle, data, size, written);
    if (ok && file_of(handle) >= 0) note_write(handle, data, *written, position_of(handle));
    return ok;
}

inline BOOL recorded_set_end_of_file(HANDLE handle) {
    BOOL ok = system_calls().set_end_of_file(handle);
    if (ok && file_of(handle) >= 0) note_truncation(handle, position_of(handle));
    return ok;
}

inline BOOL recorded_flush_file_buffers(HANDLE handle) {
    BOOL ok = system_calls().flush_file_buffers(handle);
    if (ok) note_sync(handle);
    return ok;
}

inline BOOL recorded_set_file_information(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                                          void* information, DWORD size) {
    BOOL ok = system_calls().set_file_information(handle, kind, information, size);
    Recorder* recorder = active_recorder();
    if (ok && recorder != nullptr && kind == FileDispositionInfo)
        recorder->doomed[handle] =
            static_cast<FILE_DISPOSITION_INFO*>(information)->DeleteFile != 0;
    return ok;
}

// A move made with MOVEFILE_WRITE_THROUGH is durable, with every name
// change before it, once it returns.
inline BOOL recorded_move_file(const wchar_t* from, const wchar_t* to, DWORD flags) {
    BOOL ok = system_calls().move_file(from, to, flags);
    Recorder* recorder = active_recorder();
    if (!ok || recorder == nullptr) return ok;
    note_rename(narrow(from), narrow(to));
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0)
        note(*recorder, EventKind::FolderSync, -1, "", "", 0, "");
    return ok;
}

inline BOOL recorded_delete_file(const wchar_t* path) {
    BOOL ok = system_calls().delete_file(path);
    if (ok) note_removal(narrow(path));
    return ok;
}

inline const SystemCalls& recording_calls() {
    static const SystemCalls calls = [] {
        SystemCalls table = system_calls();
        table.create_file = recorded_create_file;
        table.close_handle = recorded_close_handle;
        table.write_file = recorded_write_file;
        table.set_end_of_file = recorded_set_end_of_file;
        table.flush_file_buffers = recorded_flush_file_buffers;
        table.set_file_information = recorded_set_file_information;
        table.move_file = recorded_move_file;
        table.delete_file = recorded_delete_file;
        return table;
    }();
    return calls;
}

#else

inline bool key_of_path(const std::string& path, FileKey& key) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return false;
    key = info.st_ino;
    return true;
}

inline int recorded_open(const char* path, int flags, mode_t mode) {
    struct stat before;
    bool existed = ::lstat(path, &before) == 0;
    int fd = system_calls().open(path, flags, mode);
    Recorder* recorder = active_recorder();
    if (fd < 0 || recorder == nullptr) return fd;
    int error = errno;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (real_path_of(path) == recorder->folder) recorder->open[fd] = -1;
    } else if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        note_open(*recorder, fd, info.st_ino, path, !existed && (flags & O_CREAT) != 0,
                  existed && (flags & O_TRUNC) != 0);
    }
    errno = error;
    return fd;
}

inline int recorded_close(int fd) {
    if (Recorder* recorder = active_recorder()) {
        recorder->open.erase(fd);
        recorder->names.erase(fd);
    }
    return system_calls().close(fd);
}

inline ssize_t recorded_write(int fd, const void* data, size_t size) {
    ssize_t written = system_calls().write(fd, data, size);
    if (written <= 0 || file_of(fd) < 0) return written;
    int error = errno;
    note_write(fd, data, static_cast<std::size_t>(written),
               static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_CUR)));
    errno = error;
    return written;
}

inline int recorded_ftruncate(int fd, off_t size) {
    int status = system_calls().ftruncate(fd, size);
    if (status == 0) note_truncation(fd, static_cast<std::uint64_t>(size));
    return status;
}

inline int recorded_fsync(int fd) {
    int status = system_calls().fsync(fd);
    if (status == 0) note_sync(fd);
    return status;
}

inline int recorded_rename(const char* from, const char* to) {
    int status = system_calls().rename(from, to);
    if (status == 0) note_rename(from, to);
    return status;
}

inline int recorded_unlink(const char* path) {
    int status = system_calls().unlink(path);
    if (status == 0) note_removal(path);
    return status;
}

// The real calls, recorded. A reservation of room (fallocate) changes no
// byte the file holds, and is made only by the rewrite in place, which no
// scenario takes.
inline const SystemCalls& recording_calls() {
    static const SystemCalls calls = [] {
        SystemCalls table = system_calls();
        table.open = recorded_open;
        table.close = recorded_close;
        table.write = recorded_write;
        table.ftruncate = recorded_ftruncate;
        table.fsync = recorded_fsync;
        table.rename = recorded_rename;
        table.unlink = recorded_unlink;
        return table;
    }();
    return calls;
}

#endif

// Each regular file in the folder and its bytes, as the disk holds them now;
// `keys`, when given, gets each one's key.
inline DiskState folder_state(const std::string& folder, std::map<std::string, FileKey>* keys) {
    DiskState state;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return state;
    for (struct dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
        std::string path = folder + kSeparator + entry->d_name;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        std::string bytes;
        FileKey key = 0;
        if (!read_whole(path, bytes) || !key_of_path(path, key)) continue;
        state[entry->d_name] = bytes;
        if (keys != nullptr) (*keys)[entry->d_name] = key;
    }
    ::closedir(listing);
    return state;
}

// Starts recording the folder, from what it holds now.
inline void start_recording(Recorder& recorder, const std::string& folder) {
    recorder = Recorder{};
    recorder.folder = real_path_of(folder);
    std::map<std::string, FileKey> keys;
    DiskState now = folder_state(recorder.folder, &keys);
    for (const auto& named : now) {
        int file = add_file(recorder.recording, named.second);
        recorder.recording.start_names[named.first] = file;
        recorder.files[keys[named.first]] = file;
    }
    active_recorder() = &recorder;
}

inline void stop_recording() {
    active_recorder() = nullptr;
}

}  // namespace crash
