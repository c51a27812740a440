// Directories as a user names them: what ranking-tool needs of the file
// system beyond the streams.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// A directory as the messages name it.
struct DirectoryName {
    std::string shown;  // absolute, in the system's form; as given when it is no directory
    bool exists;        // there, and a directory
};

// Describes `dir`; an empty `dir` is the current directory.
DirectoryName describe_directory(const std::string& dir);

// `name` inside `dir`, or `name` alone for an empty `dir`.
std::string join_path(const std::string& dir, const char* name);

// True when anything is at `path`: a file, a directory, even a dangling link.
bool path_exists(const std::string& path);

// True when `path` is a directory (or a link to one).
bool is_directory(const std::string& path);

// Creates the directory `path`, whose parent must exist. False when it
// cannot; `reason` then says why, in the system's words.
bool make_directory(const std::string& path, std::string& reason);

// False when the directory `dir` refuses a new file: a file is made in it
// and removed at once (Windows; POSIX asks for the right). True also when
// the test itself fails for another reason.
bool directory_takes_new_files(const std::string& dir);

// The folders Windows keeps programs in, "Program Files" and its 32-bit twin,
// absolute, as the environment names them. None elsewhere.
std::vector<std::string> program_files_folders();
