// Directories as a user names them, and a console that shows UTF-8: what
// ranking-tool needs of the system beyond the streams.
#pragma once

#include <string>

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

// Lets the console show UTF-8 while the tool runs (Windows); console_end puts
// back what it found. Nothing elsewhere.
void console_begin();
void console_end();

// Makes standard output write its bytes as they are: no LF turned into CR LF
// (Windows). Nothing elsewhere.
void standard_output_binary();
